#pragma once
// The rays of a spot: a square grid of points across the entrance pupil traced in one batch to
// the image surface, summed so that the spot's rms radius about its centroid follows at that
// plane or at any plane beyond it (a ray's crossing moves linearly with the plane).

#include <array>

#include "core/exact/batch_trace.h"
#include "core/paraxial/imaged_system.h"
#include "core/wave/optical_path.h"

namespace lumivane {

// Sums over the arrived rays of their crossing of the image surface and the crossing's change
// per unit shift of the plane (the ray's slopes).
struct SpotSums {
  double count = 0;
  std::array<double, 2> p{}, s{};  // sums of position and slope, x and y
  double pp = 0, ps = 0, ss = 0;   // sums of p.p, p.s, s.s
  void Add(double x, double y, double sx, double sy) {
    count += 1;
    p[0] += x, p[1] += y, s[0] += sx, s[1] += sy;
    pp += x * x + y * y;
    ps += x * sx + y * sy;
    ss += sx * sx + sy * sy;
  }
  // The rays of `other` too (another wavelength's spot, as one spot), each counting `weight`
  // times as much as one of these.
  void Merge(const SpotSums& other, double weight = 1) {
    count += weight * other.count;
    for (int i = 0; i < 2; ++i) p[i] += weight * other.p[i], s[i] += weight * other.s[i];
    pp += weight * other.pp, ps += weight * other.ps, ss += weight * other.ss;
  }
  // The mean squared distance from the centroid at the plane `shift` beyond the traced one:
  // A + 2 B shift + C shift^2.
  double A() const { return pp / count - (p[0] * p[0] + p[1] * p[1]) / (count * count); }
  double B() const { return ps / count - (p[0] * s[0] + p[1] * s[1]) / (count * count); }
  double C() const { return ss / count - (s[0] * s[0] + s[1] * s[1]) / (count * count); }
};

// The start rays through the points of a gridSize x gridSize grid that lie inside the pupil's
// circle (at GridPupilCoordinate, scaled to the entrance pupil's radius), from the object
// point at `relativeField`, row by row, for `lens` as LensForTrace gives it.
RayBatch PupilGridRays(const LensSystem& lens, bool objectAtInfinity, double entrancePupilPos,
                       double entrancePupilRadius, double relativeField, int gridSize);

// Traces the grid of gridSize x gridSize points (those inside the pupil's circle, at
// GridPupilCoordinate) from the object point at `relativeField` at `band` to the image surface
// of `imaged` (its focus shift applied) and adds the rays that arrived to `sums`; returns the
// rays traced and those that failed (missed a surface or were totally reflected).
RayCount AddSpotRays(const ImagedSystem& imaged, double relativeField, WavelengthBand band,
                     int gridSize, SpotSums& sums);

}  // namespace lumivane
