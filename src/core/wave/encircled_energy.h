#pragma once
// Encircled energy: the fraction of the light of one object point that falls within a circle of
// radius r on the image plane, against r.  Geometric, from a dense spot of real rays over the
// pupil; by diffraction, from the point spread function.  Both are measured about their own
// centroid (the centre of the light, where a detector would be centred), and both give the
// radius that holds 80 %, the figure lenses for detectors are usually specified by.  The
// aberration-free pupil's curve, 1 - J0(v)^2 - J1(v)^2, stands beside them.
//
// Radii and centres are in lens units in the frame of the image surface (the paraxial image
// plane); fractions run from 0 to 1.

#include <cmath>
#include <numbers>
#include <vector>

#include "core/wave/mtf.h"
#include "core/wave/psf.h"
#include "core/wave/wavefront_map.h"

namespace lumivane {

// The fraction of the energy of an aberration-free circular pupil's image (the Airy pattern)
// within radius r, for v = pi r / (lambda N): 1 - J0(v)^2 - J1(v)^2.  Its first dark ring,
// v = 3.8317, holds 83.8 %.
double AiryEncircledEnergy(double v);
// The v at which the Airy pattern holds `fraction` (0 <= fraction < 1), by bisection: the
// closed form rises everywhere (its derivative is 2 J1(v)^2 / v), only more slowly across the
// dark rings.
double AiryRadiusHolding(double fraction);

// The fraction whose radius the tables and pictures give.
inline constexpr double kEncircledFraction = 0.8;

// Which point the circles are centred on.
enum class SpotCentre : int8_t {
  kCentroid,  // the centroid of the light
  kChiefRay,  // the chief ray's image point (of the middle wavelength when polychromatic)
};

// One ray of a spot on the image plane, with the share of light it carries.
struct SpotPoint {
  double x = 0;
  double y = 0;
  double weight = 1;
};

// The weighted centroid of `points` (0, 0 for no weight).
void SpotCentroid(const std::vector<SpotPoint>& points, double& x, double& y);

// The encircled energy of a spot about (centreX, centreY): the distances of its rays from the
// centre, ascending, and the fraction of the spot's weight within each distance (inclusive).
struct SpotEncircledEnergy {
  double centreX = 0;
  double centreY = 0;
  std::vector<double> distance;
  std::vector<double> cumulative;

  // The fraction of the weight within radius r (a step at each ray).
  double FractionWithin(double r) const;
  // The radius at which the fraction reaches `fraction`, straight between the rays' steps (from
  // (0, 0) to the first ray): NaN for an empty spot.
  double RadiusHolding(double fraction) const;
  // The radius that holds every ray.
  double RadiusOfAll() const { return distance.empty() ? 0 : distance.back(); }
};
SpotEncircledEnergy EncircleSpot(const std::vector<SpotPoint>& points, double centreX,
                                 double centreY);

// The geometric encircled energy of one object point: a ray through every point of the
// wavefront grid inside the entrance pupil (settings.gridSize across, as the wavefront map
// samples it) to the image plane.  The rays that fail (miss a surface, or are totally
// reflected) bring no light and are left out of the fractions, and counted.
struct GeometricEncircledEnergy {
  WaveReference reference;  // of settings.band (of the middle band when polychromatic)
  RayCount rays;            // over every band traced
  SpotCentre centreKind = SpotCentre::kCentroid;
  SpotEncircledEnergy spot;
  double radius80 = NAN;
};

// At settings.fieldFraction and settings.band.
GeometricEncircledEnergy ComputeGeometricEncircledEnergy(const ImagedSystem& imaged,
                                                         const WaveSettings& settings,
                                                         SpotCentre centre = SpotCentre::kCentroid);
// Over the three bands, each ray of band b carrying weights[b] (equal weights: each wavelength
// brings the same light into the pupil), or the system's own weights; settings.band is not
// read.
GeometricEncircledEnergy ComputePolychromaticGeometricEncircledEnergy(
    const ImagedSystem& imaged, const WaveSettings& settings, const BandWeights& weights,
    SpotCentre centre = SpotCentre::kCentroid);
GeometricEncircledEnergy ComputePolychromaticGeometricEncircledEnergy(
    const ImagedSystem& imaged, const WaveSettings& settings,
    SpotCentre centre = SpotCentre::kCentroid);

// The encircled energy of a point spread function about its centroid.  Each sample stands for
// the square cell of one sample spacing round it, evenly lit; a circle takes of a cell it cuts
// the exact area it covers, so that the curve is smooth down to radii below a cell.  The
// fractions are of the energy of the whole sampled image.
struct DiffractionEncircledEnergy {
  WaveReference reference;
  RayCount rays;
  double sampleSpacing = 0;  // the coarser of the PSF's two spacings
  // The centroid from the chief ray's image point (the PSF's centre), along the PSF's own
  // columns and rows.
  double centreX = 0;
  double centreY = 0;
  // The largest radius whose circle lies within the sampled image about the centroid: the
  // curve ends there.
  double reach = 0;
  // From 0 to reach at even steps.
  std::vector<double> radius;
  std::vector<double> fraction;
  double radius80 = NAN;

  // Straight between the computed radii; NaN beyond reach.
  double FractionWithin(double r) const;
};

// The padding the encircled energy asks of ComputePsf for a pupil grid of gridSize: 8 (a sample
// every eighth of lambda N, ten across the Airy radius: evenly lit cells then follow the
// pattern's core to a few thousandths of the energy), fewer for the largest grids so that the
// transform stays within 1024 points across (4 for 256).
int EncircledEnergyPadding(int gridSize);

DiffractionEncircledEnergy ComputeDiffractionEncircledEnergy(const PointSpreadFunction& psf);
// The PSF's energy within radius r of (centreX, centreY) (from the chief ray's image point),
// over the energy of the whole sampled image, with the cells weighted by the area the circle
// covers.
double PsfEnergyWithin(const PointSpreadFunction& psf, double centreX, double centreY, double r);

// Traces the wavefront of `settings`, takes its PSF (at EncircledEnergyPadding) and its
// encircled energy.
DiffractionEncircledEnergy ComputeDiffractionEncircledEnergy(const ImagedSystem& imaged,
                                                             const WaveSettings& settings);

// Both curves of one object point at one wavelength, and the aberration-free one's scale.
struct EncircledEnergy {
  WaveSettings settings;
  GeometricEncircledEnergy geometric;
  DiffractionEncircledEnergy diffraction;
  // lambda N of settings.band: v = pi r / lambdaN for the Airy curve.
  double lambdaN = 0;
  double AiryWithin(double r) const {
    return lambdaN > 0 ? AiryEncircledEnergy(std::numbers::pi * r / lambdaN) : NAN;
  }
  double AiryRadius80() const {
    return AiryRadiusHolding(kEncircledFraction) * lambdaN / std::numbers::pi;
  }
};
EncircledEnergy ComputeEncircledEnergy(const ImagedSystem& imaged, const WaveSettings& settings);

// The radius the table and the picture run to: the spot's every ray, twice the diffraction
// 80 % radius and three Airy radii, whichever is largest (1 when there is nothing).
double EncircledEnergyExtent(const EncircledEnergy& ee);

}  // namespace lumivane
