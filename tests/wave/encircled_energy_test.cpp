// Encircled energy against what optics says it must be: the Airy pattern's closed form
// 1 - J0(v)^2 - J1(v)^2 for an aberration-free pupil, (r / R)^2 for a spot evenly filling a
// disc (a pure defocus), and the rays that fail left out and counted.

#include "core/wave/encircled_energy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/lens/lens_builder.h"
#include "exact/exact_lenses.h"
#include "wave/wave_lenses.h"

namespace lumivane {
namespace {

constexpr double kPi = std::numbers::pi;
// The first and second zeros of J1: the Airy pattern's first two dark rings.
constexpr double kFirstDarkRing = 3.831706;
constexpr double kSecondDarkRing = 7.015587;

using wave_testing::PerfectPupil;

// A plano-convex crown singlet of focal length 100 seen from infinity, its first surface the
// stop of radius 1: f/50, whose wavefront on the axis is flat to a thousandth of a wave.
LensSystem SlowSinglet() {
  return MakeLens(kInfiniteDistance, 0.05, {{1 / 51.68, 4, 1, 1.5168, 64.17}, {0, 0, 20}});
}

// The closed form at the dark rings, where J1 vanishes and the fraction is 1 - J0^2: J0 is
// -0.402759 at the first and 0.300116 at the second (Abramowitz and Stegun, table 9.5), 83.8 %
// and 91.0 %.
TEST(AiryEncircledEnergy, HoldsTheKnownFractionsAtTheDarkRings) {
  EXPECT_NEAR(AiryEncircledEnergy(kFirstDarkRing), 1 - 0.402759 * 0.402759, 1e-6);
  EXPECT_NEAR(AiryEncircledEnergy(kSecondDarkRing), 1 - 0.300116 * 0.300116, 1e-6);
  // Near the centre the pattern is its peak over an area: v^2 / 4.
  EXPECT_NEAR(AiryEncircledEnergy(0.01), 0.01 * 0.01 / 4, 1e-9);
  EXPECT_EQ(AiryEncircledEnergy(0), 0);
  // Far out the fraction left outside falls as 2 / (pi v).
  EXPECT_NEAR(1 - AiryEncircledEnergy(1000.3), 2 / (kPi * 1000.3), 1e-5);
  // The radius holding a fraction gives that fraction back, on either side of a dark ring.
  for (const double fraction : {0.1, 0.5, 0.8, 0.837, 0.9, 0.95}) {
    const double v = AiryRadiusHolding(fraction);
    EXPECT_NEAR(AiryEncircledEnergy(v), fraction, 1e-9) << fraction;
  }
  EXPECT_LT(AiryRadiusHolding(0.8), kFirstDarkRing);
  EXPECT_GT(AiryRadiusHolding(0.9), kFirstDarkRing);
}

// The PSF of the perfect pupil, sampled with the padding the encircled energy takes, follows
// the Airy closed form.  Two things part them: the pupil's rim is a staircase of grid cells,
// and each PSF sample is spread evenly over its cell, which misses the pattern's curvature by
// about s^2 / 24 times its slope round the circle (s = lambda N / 8: a few thousandths where
// the core falls fastest, near v = 2, and almost nothing at the dark rings, where the slope is
// 0).  The tail beyond the sampled image (4 / (pi^2 gridSize) of the light) comes back into the
// image as the periodic transform folds it, so the curve's far end is off by that much.
TEST(DiffractionEncircledEnergy, APerfectPupilFollowsTheAiryPattern) {
  for (const int size : {32, 64, 128}) {
    SCOPED_TRACE(size);
    const int padding = EncircledEnergyPadding(size);
    EXPECT_EQ(padding, 8);
    const PointSpreadFunction psf = ComputePsf(PerfectPupil(size), padding);
    const DiffractionEncircledEnergy ee = ComputeDiffractionEncircledEnergy(psf);
    const double lambdaN = 0.002;
    EXPECT_NEAR(ee.centreX, 0, 1e-12);
    EXPECT_NEAR(ee.centreY, 0, 1e-12);
    // The curve ends at the nearest edge of the sampled image, half a cell inside it.
    EXPECT_NEAR(ee.reach, (psf.size / 2 - 0.5) * psf.sampleSpacingX, 1e-12);
    ASSERT_GT(ee.radius.size(), 100u);
    EXPECT_EQ(ee.radius.front(), 0);
    EXPECT_DOUBLE_EQ(ee.radius.back(), ee.reach);
    const double tail = 4 / (kPi * kPi * size);
    for (size_t k = 0; k < ee.radius.size(); ++k) {
      const double v = kPi * ee.radius[k] / lambdaN;
      EXPECT_NEAR(ee.fraction[k], AiryEncircledEnergy(v), 0.004 + tail) << "at v " << v;
      if (k > 0) {
        EXPECT_GE(ee.fraction[k], ee.fraction[k - 1] - 1e-12) << "at v " << v;
      }
    }
    // 83.8 % within the first dark ring, 91.0 % within the second.
    EXPECT_NEAR(ee.FractionWithin(kFirstDarkRing * lambdaN / kPi), 0.8378, 0.001);
    EXPECT_NEAR(ee.FractionWithin(kSecondDarkRing * lambdaN / kPi), 0.9099, 0.001 + tail);
    // The curve read between its radii is the cells' own sum there.
    const double r = 1.3 * lambdaN;
    EXPECT_NEAR(ee.FractionWithin(r), PsfEnergyWithin(psf, 0, 0, r), 1e-4);
    // Within a quarter of a cell the circle takes its share of the central cell's light:
    // the curve is smooth down to 0 instead of a step at the first cell.
    const double small = psf.sampleSpacingX / 4;
    EXPECT_NEAR(PsfEnergyWithin(psf, 0, 0, small) / AiryEncircledEnergy(kPi * small / lambdaN), 1,
                0.02);
    // The radius holding 80 %, within a hundredth of the closed form's (a slope error of
    // 0.003 at a slope of 0.1 per unit v, at v = 2.82).
    const double airy80 = AiryRadiusHolding(0.8) * lambdaN / kPi;
    EXPECT_NEAR(ee.radius80, airy80, 0.01 * airy80);
    EXPECT_NEAR(PsfEnergyWithin(psf, 0, 0, ee.radius80), 0.8, 1e-6);
  }
}

// A real lens stopped down to f/50 is diffraction-limited on the axis: its encircled energy is
// the Airy pattern's at its own lambda N, and so are its geometric spot's centroid and the PSF's.
TEST(EncircledEnergy, ASlowSingletOnTheAxisIsTheAiryPattern) {
  WaveSettings settings;
  settings.gridSize = 64;
  const ImagedSystem imaged = ImageSystem(SlowSinglet());
  const WavefrontMap map = ComputeWavefrontMap(imaged, settings);
  ASSERT_EQ(map.reference.status, WaveStatus::kOk);
  ASSERT_LT(map.peakToValleyWaves, 0.001);
  const EncircledEnergy ee = ComputeEncircledEnergy(imaged, settings);
  const double lambdaN = map.reference.wavelength * map.reference.workingFNumber;
  EXPECT_NEAR(ee.lambdaN, lambdaN, 1e-15);
  const DiffractionEncircledEnergy& d = ee.diffraction;
  EXPECT_NEAR(d.FractionWithin(kFirstDarkRing * lambdaN / kPi), 0.8378, 0.001);
  EXPECT_NEAR(d.radius80, ee.AiryRadius80(), 0.01 * ee.AiryRadius80());
  for (double v = 0.5; v < 20; v += 0.5)
    EXPECT_NEAR(d.FractionWithin(v * lambdaN / kPi), ee.AiryWithin(v * lambdaN / kPi), 0.005) << v;
  EXPECT_NEAR(d.centreX, 0, 1e-3 * lambdaN);
  EXPECT_NEAR(d.centreY, 0, 1e-3 * lambdaN);
  // The rays meet within a small part of the Airy radius.
  EXPECT_EQ(ee.geometric.reference.status, WaveStatus::kOk);
  EXPECT_LT(ee.geometric.spot.RadiusOfAll(), 0.05 * lambdaN);
  EXPECT_EQ(ee.geometric.rays.failed, 0);
  EXPECT_EQ(ee.geometric.rays.traced, map.rays.traced);
}

// Points on a square grid inside a disc of radius R, as the pupil grid's rays land under a pure
// defocus: the fraction within r is the area's, (r / R)^2, to the lattice's accuracy.  The
// number of grid points in a circle of c cells' radius differs from pi c^2 by a small part of
// its rim's 2 pi c cells (the Gauss circle problem), here some tens of the disc's 12868 points:
// a few thousandths.
std::vector<SpotPoint> DiscSpot(int size, double radius, double x0, double y0) {
  std::vector<SpotPoint> points;
  for (int j = 0; j < size; ++j) {
    for (int i = 0; i < size; ++i) {
      const double x = GridPupilCoordinate(i, size), y = GridPupilCoordinate(j, size);
      if (x * x + y * y <= 1) points.push_back({x0 + radius * x, y0 + radius * y, 1});
    }
  }
  return points;
}

TEST(SpotEncircledEnergy, AnEvenlyFilledDiscGivesTheAreasFraction) {
  const double R = 0.03;
  const std::vector<SpotPoint> points = DiscSpot(128, R, 0.2, -0.1);
  double x = 0, y = 0;
  SpotCentroid(points, x, y);
  EXPECT_NEAR(x, 0.2, 1e-12);
  EXPECT_NEAR(y, -0.1, 1e-12);
  const SpotEncircledEnergy spot = EncircleSpot(points, x, y);
  ASSERT_EQ(spot.distance.size(), points.size());
  for (double rho = 0.1; rho <= 1.0; rho += 0.05)
    EXPECT_NEAR(spot.FractionWithin(rho * R), rho * rho, 0.004) << rho;
  EXPECT_EQ(spot.FractionWithin(R), 1);
  EXPECT_EQ(spot.FractionWithin(0), 0);
  // The outermost grid points lie within a cell of the rim.
  EXPECT_LE(spot.RadiusOfAll(), R);
  EXPECT_GT(spot.RadiusOfAll(), R * (1 - 1 / 64.0));
  EXPECT_NEAR(spot.RadiusHolding(0.8), R * std::sqrt(0.8), 0.001 * R);
  EXPECT_NEAR(spot.RadiusHolding(0.5), R * std::sqrt(0.5), 0.001 * R);
  // About another centre the fractions are less: a circle about the rim holds under half.
  const SpotEncircledEnergy offCentre = EncircleSpot(points, 0.2 + R, -0.1);
  EXPECT_LT(offCentre.FractionWithin(R), 0.5);
  // Weights count: the outer half of the radius doubled holds 2 * 3/4 of 1 + 3/4.
  std::vector<SpotPoint> weighted = points;
  for (SpotPoint& p : weighted)
    if (std::hypot(p.x - 0.2, p.y + 0.1) > R / 2) p.weight = 2;
  EXPECT_NEAR(EncircleSpot(weighted, 0.2, -0.1).FractionWithin(R / 2), 0.25 / 1.75, 0.002);
  // An empty spot holds nothing.
  const SpotEncircledEnergy empty = EncircleSpot({}, 0, 0);
  EXPECT_EQ(empty.FractionWithin(1), 0);
  EXPECT_TRUE(std::isnan(empty.RadiusHolding(0.8)));
}

// The slow singlet with its image plane moved by dz: every ray lands dz tan U' from the
// centre, sin U' growing in proportion to the pupil radius up to 1 / (2N), and the spot is an
// evenly filled disc of radius dz tan U'max.  Its spherical aberration, a thousandth of a wave
// (2N lambda dW/drho = 2.4e-4 at the rim), moves the rays by a thousandth of that radius, which
// shifts a fraction by 2 rho^2 times as much: the lattice's few thousandths stay the larger part,
// and against the same lattice scaled to the disc (the spot a perfect lens would give) the
// fractions agree to 0.002.
// The plane moved the system's way, by its focus shift (F5), gives the same disc.
TEST(GeometricEncircledEnergy, ADefocusedSlowSingletFillsADisc) {
  const double dz = 25;
  ImagedSystem moved = ImageSystem(SlowSinglet());
  moved.lens.separation[moved.lens.lastSurface] += dz;
  LensSystem shifted = SlowSinglet();
  shifted.focusShift = dz;
  WaveSettings settings;
  settings.gridSize = 128;
  for (const ImagedSystem& imaged : {moved, ImageSystem(shifted)})
    for (const SpotCentre centre : {SpotCentre::kCentroid, SpotCentre::kChiefRay}) {
      const GeometricEncircledEnergy ee = ComputeGeometricEncircledEnergy(imaged, settings, centre);
      ASSERT_EQ(ee.reference.status, WaveStatus::kOk);
      EXPECT_EQ(ee.centreKind, centre);
      EXPECT_NEAR(ee.spot.centreX, 0, 1e-9);
      EXPECT_NEAR(ee.spot.centreY, 0, 1e-9);
      const double sinU = 1 / (2 * ee.reference.workingFNumber);
      const double R = dz * sinU / std::sqrt(1 - sinU * sinU);
      // The outermost rays are the outermost grid points inside the pupil's rim.
      const SpotEncircledEnergy lattice = EncircleSpot(DiscSpot(128, R, 0, 0), 0, 0);
      EXPECT_NEAR(ee.spot.RadiusOfAll(), lattice.RadiusOfAll(), 0.002 * R);
      for (double rho = 0.1; rho <= 1.0; rho += 0.1) {
        EXPECT_NEAR(ee.spot.FractionWithin(rho * R), rho * rho, 0.004) << rho;
        EXPECT_NEAR(ee.spot.FractionWithin(rho * R), lattice.FractionWithin(rho * R), 0.002) << rho;
      }
      EXPECT_NEAR(ee.radius80, R * std::sqrt(0.8), 0.003 * R);
    }
  // Off the axis the circles are centred on the spot's centroid or on the chief ray's point.
  settings.fieldFraction = 1;
  const GeometricEncircledEnergy centroid = ComputeGeometricEncircledEnergy(moved, settings);
  const GeometricEncircledEnergy chief =
      ComputeGeometricEncircledEnergy(moved, settings, SpotCentre::kChiefRay);
  EXPECT_EQ(chief.spot.centreY, chief.reference.chiefY);
  EXPECT_NE(centroid.spot.centreY, chief.reference.chiefY);
  EXPECT_EQ(centroid.spot.distance.size(), chief.spot.distance.size());
}

// Rays that miss a surface or are totally reflected bring no light: they are counted and left
// out, and the fractions are of the rays that arrived.  The grid is the wavefront's, so the
// counts are the wavefront map's.
TEST(GeometricEncircledEnergy, FailedRaysAreLeftOutAndCounted) {
  WaveSettings settings;
  settings.gridSize = 32;
  const ImagedSystem imaged = ImageSystem(wave_testing::OverfilledSinglet());
  const WavefrontMap map = ComputeWavefrontMap(imaged, settings);
  const GeometricEncircledEnergy ee = ComputeGeometricEncircledEnergy(imaged, settings);
  ASSERT_EQ(ee.reference.status, WaveStatus::kOk);
  EXPECT_EQ(ee.rays.traced, map.rays.traced);
  EXPECT_EQ(ee.rays.failed, map.rays.failed);
  EXPECT_GT(ee.rays.failed, 0);
  ASSERT_EQ(ee.spot.distance.size(), static_cast<size_t>(ee.rays.traced - ee.rays.failed));
  EXPECT_EQ(ee.spot.cumulative.back(), 1);
  EXPECT_EQ(ee.spot.FractionWithin(ee.spot.RadiusOfAll()), 1);
  for (const double d : ee.spot.distance) EXPECT_TRUE(std::isfinite(d));
  // The diffraction curve is made from the same lit points.
  const DiffractionEncircledEnergy diffraction =
      ComputeDiffractionEncircledEnergy(imaged, settings);
  EXPECT_EQ(diffraction.rays.failed, map.rays.failed);

  // Polychromatic: each band's rays, counted over the three; one band's weight alone gives that
  // band's spot.
  const GeometricEncircledEnergy poly =
      ComputePolychromaticGeometricEncircledEnergy(imaged, settings);
  EXPECT_EQ(poly.rays.traced, 3 * map.rays.traced);
  EXPECT_GT(poly.rays.failed, 2 * map.rays.failed);
  const GeometricEncircledEnergy onlyD =
      ComputePolychromaticGeometricEncircledEnergy(imaged, settings, {0, 1, 0});
  EXPECT_EQ(onlyD.rays.traced, ee.rays.traced);
  EXPECT_EQ(onlyD.spot.distance, ee.spot.distance);
  EXPECT_EQ(onlyD.radius80, ee.radius80);
}

// Equal weights over the three wavelengths: the axial colour of a fast singlet spreads the
// mixture beyond any one wavelength's spot at the middle band's focus.
TEST(GeometricEncircledEnergy, ThePolychromaticSpotHoldsEveryBand) {
  WaveSettings settings;
  settings.gridSize = 32;
  const ImagedSystem imaged = ImageSystem(exact_testing::SingletAtInfinity());
  const GeometricEncircledEnergy d = ComputeGeometricEncircledEnergy(imaged, settings);
  const GeometricEncircledEnergy poly =
      ComputePolychromaticGeometricEncircledEnergy(imaged, settings);
  EXPECT_EQ(poly.spot.distance.size(), 3 * d.spot.distance.size());
  EXPECT_GT(poly.spot.RadiusOfAll(), d.spot.RadiusOfAll());
  // A third of the light is d's: at d's all-ray radius the mixture holds at least that.
  EXPECT_GE(poly.spot.FractionWithin(d.spot.RadiusOfAll()), 1 / 3.0 - 1e-12);
  EXPECT_LT(poly.spot.FractionWithin(d.spot.RadiusOfAll()), 1);
}

// A chief ray that fails leaves nothing to refer to: no spot, no PSF, no radii.
TEST(EncircledEnergy, AFailedChiefRayLeavesNothing) {
  WaveSettings settings;
  settings.gridSize = 16;
  settings.fieldFraction = 1;
  const EncircledEnergy ee =
      ComputeEncircledEnergy(ImageSystem(exact_testing::StopBehindABall()), settings);
  EXPECT_EQ(ee.geometric.reference.status, WaveStatus::kChiefRayFailed);
  EXPECT_EQ(ee.diffraction.reference.status, WaveStatus::kChiefRayFailed);
  EXPECT_TRUE(ee.geometric.spot.distance.empty());
  EXPECT_TRUE(ee.diffraction.radius.empty());
  EXPECT_TRUE(std::isnan(ee.geometric.radius80));
  EXPECT_TRUE(std::isnan(ee.diffraction.radius80));
  EXPECT_TRUE(std::isnan(ee.diffraction.FractionWithin(0)));
}

}  // namespace
}  // namespace lumivane
