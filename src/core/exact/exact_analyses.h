#pragma once
// The analyses built on the exact trace: longitudinal spherical aberration, the tangential and
// sagittal ray fans, astigmatism, distortion and the spot diagram.  Each traces its rays from
// the entrance pupil of the imaged system through a copy of its lens (LensForTrace) to the
// paraxial image plane, and returns what the rays gave: numbers, and for each failed ray how
// and where it failed.

#include <array>

#include "core/exact/exact_trace.h"
#include "core/paraxial/imaged_system.h"

namespace lumivane {

// A number worked out from the rays of one zone or field, or how the ray that spoilt it failed
// (then `value` is 0 and `surface` the surface that stopped the ray).
struct ZoneValue {
  RayOutcome outcome = RayOutcome::kReached;
  int surface = 0;
  double value = 0;
};
// The value, or the failure marker of a failed ray, as the tables show it.
inline double MarkedValue(const ZoneValue& zone) { return MarkedValue(zone.outcome, zone.value); }

// The eleven-row tables: row k stands for the relative aperture or field k/10.
using ZoneTable = std::array<ZoneValue, 11>;

// The three lines of the tables, in the order they are traced and shown: the middle, long and
// short wavelengths (d, C and F at the Fraunhofer lines).
enum TableLine { kLineD, kLineC, kLineF, kTableLines };
// The band of each table line.
inline constexpr WavelengthBand kLineBands[kTableLines] = {
    WavelengthBand::kMiddle, WavelengthBand::kLong, WavelengthBand::kShort};

// Longitudinal spherical aberration: for each pupil zone the axial crossing, measured from the
// image plane, of the meridional ray from the axial object point, at the lines d, C and F.
// Zone 0 is a near-axis ray at 0.0001 of the pupil radius.  A ray leaving parallel to the
// axis gives the infinite distance.
struct LsaTable {
  std::array<ZoneTable, kTableLines> lsa{};  // lsa[line][zone]
};
LsaTable ComputeLsa(const ImagedSystem& imaged);

// A tangential or sagittal ray fan of one object point at d, C and F.  hits[line][k] is the
// ray of relative pupil height (k - 10)/10: the tangential fan runs from -1.0 to 1.0 in the
// meridional plane, the sagittal fan from 0.0 to 1.0 across it (k = 10..20; the others stay
// unset).  Height 0 is the reference (chief) ray.
inline constexpr int kFanRays = 21;
inline constexpr int kFanCentre = 10;
struct RayFan {
  bool tangential = true;
  std::array<std::array<RayHit, kFanRays>, kTableLines> hits{};
};
// The fan of the object point of relative size f.
RayFan ComputeRayFan(const ImagedSystem& imaged, double f, bool tangential);

// Tangential and sagittal focus of each field (axial distances from the image plane), from the
// chief ray and two close rays at 0.0001 of the pupil radius, at the line d.
struct AstigmatismTable {
  ZoneTable tangentialFocus{};
  ZoneTable sagittalFocus{};
};
AstigmatismTable ComputeAstigmatism(const ImagedSystem& imaged);

// Distortion of each field in percent: the real chief-ray height against the paraxial image
// height clrad[N+1]*f.  Where the paraxial height is 0 the percentage has no value (NaN,
// shown as UNDEFINED) unless the real height is 0 too (then 0).
ZoneTable ComputeDistortion(const ImagedSystem& imaged);

// The most rings a spot diagram can have: R rings trace R^2 rays.
inline constexpr int kMaxRings = 10;
inline constexpr int kMaxSpotRays = kMaxRings * kMaxRings;

// The pupil point of ray j (1..2i-1) on ring i (1..R) of an R-ring spot diagram.
struct PupilPoint {
  double px;
  double py;
};
PupilPoint SpotPupilPoint(double entrancePupilRadius, int ringCount, int ring, int ray);

// The spot diagram of one object point: R^2 rays in rings over the half pupil x >= 0, ray n
// (1..R^2) in hits[n - 1], and the centre and rms size of the rays that arrived (both divided
// by R^2, the number of rays launched).
struct SpotDiagram {
  int rayCount = 0;
  std::array<RayHit, kMaxSpotRays> hits{};
  double spotSumY = 0;
  double spotSumY2 = 0;
  double spotSumX2 = 0;
  double spotCentreY = 0;
  double spotRms = 0;
};
// The object point of relative size f at the line `band`; ringCount is taken within
// 1..kMaxRings.
SpotDiagram ComputeSpotDiagram(const ImagedSystem& imaged, double f, int ringCount,
                               WavelengthBand band);

}  // namespace lumivane
