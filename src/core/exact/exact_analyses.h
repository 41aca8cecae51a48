#pragma once
// The analyses built on the exact trace: longitudinal spherical aberration, the tangential and
// sagittal ray fans, astigmatism, distortion and the spot diagram.  Each traces its rays from
// the entrance pupil data of the paraxial core and fills a result; for an object at infinity
// it moves the object surface onto the pupil plane for its rays and always puts it back.

#include <array>

#include "core/exact/exact_trace.h"

namespace lumivane {

// The program's value of pi, for pupil angles and typed degrees.
inline constexpr double kPi = 3.14159265359;

// Where the entrance pupil lies (from surface 1, positive to the right) and its radius.
struct EntrancePupil {
  double entrancePupilPos = 0;
  double entrancePupilRadius = 0;
};

// The eleven-row tables: row k stands for the relative aperture or field k/10.
using ZoneTable = std::array<double, 11>;

// Longitudinal spherical aberration: for each pupil zone the axial crossing, measured from the
// image plane, of the meridional ray from the axial object point, at the lines d, C and F.
// Zone 0 is a near-axis ray at 0.0001 of the pupil radius.  A failed ray gives its marker; a
// ray leaving parallel to the axis the infinite distance.
struct LsaTable {
  ZoneTable lsaD{};
  ZoneTable lsaC{};
  ZoneTable lsaF{};
};
LsaTable ComputeLsa(LensSystem& lens, const EntrancePupil& pupil, ExactRay& ray);

// The index-set blocks of a ray fan in the image-point store: slot b + 11 + 10h holds the ray
// of relative pupil height h at the line of block start b.
inline constexpr int kFanBlockD = 0;
inline constexpr int kFanBlockC = 30;
inline constexpr int kFanBlockF = 60;
// The offset of height 0, the reference ray; height h = k/10 is at offset 11 + k.
inline constexpr int kFanReferenceSlot = 11;

// Traces the reference (chief) ray and a tangential ('t') or sagittal (any other letter) fan
// for the object point of relative size f at d, C and F, into the image-point store.
void ComputeRayFan(LensSystem& lens, const EntrancePupil& pupil, double f, char fanDirection,
                   ExactRay& ray, ImagePoints& points);

// Tangential and sagittal focus of each field (axial distances from the image plane), from the
// chief ray and two close rays at 0.0001 of the pupil radius, at the line d.
struct AstigmatismTable {
  ZoneTable tangentialFocus{};
  ZoneTable sagittalFocus{};
};
AstigmatismTable ComputeAstigmatism(LensSystem& lens, const EntrancePupil& pupil, ExactRay& ray);

// Distortion of each field in percent: the real chief-ray height against the paraxial image
// height clrad[N+1]*f.  Where the paraxial height is 0 the percentage has no value (NaN,
// shown as UNDEFINED) unless the real height is 0 too (then 0).
ZoneTable ComputeDistortion(LensSystem& lens, const EntrancePupil& pupil, ExactRay& ray);

// The most rings a spot diagram can have: R rings trace R^2 rays into the 100-slot store.
inline constexpr int kMaxRings = 10;

// The pupil point of ray j (1..2i-1) on ring i (1..R) of an R-ring spot diagram.
struct PupilPoint {
  double px;
  double py;
};
PupilPoint SpotPupilPoint(double entrancePupilRadius, int ringCount, int ring, int ray);

// The spot diagram of the object point of relative size f: R^2 rays in rings over the half
// pupil x >= 0, their image points in the store, slots 1..R^2, and the centre and rms size of
// the rays that arrived (both divided by R^2, the number of rays launched).
struct SpotStatistics {
  double spotSumY = 0;
  double spotSumY2 = 0;
  double spotSumX2 = 0;
  double spotCentreY = 0;
  double spotRms = 0;
  int rayCount = 0;
};
// ringCount is taken within 1..kMaxRings.
SpotStatistics ComputeSpotDiagram(LensSystem& lens, const EntrancePupil& pupil, double f,
                                  int ringCount, WavelengthBand band, ExactRay& ray,
                                  ImagePoints& points);

}  // namespace lumivane
