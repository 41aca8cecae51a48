#pragma once
// Lens systems for the wave-optics tests, and the references they check against.

#include <cmath>

#include "core/exact/exact_trace.h"
#include "core/lens/lens_builder.h"
#include "core/lens/lens_system.h"
#include "core/paraxial/imaged_system.h"
#include "core/wave/wavefront_map.h"

namespace lumivane::wave_testing {

// A biconvex crown singlet of radii 20 and -20, 10 thick, whose clear radii of 21.25 exceed
// the radii: the paraxial pupil, the whole front clear radius, makes it f/0.5, but a sphere of
// radius 20 reaches no higher than 20, so the rays beyond 0.94 of the pupil pass beside
// surface 1, and from about half the pupil on the rays meet surface 2 beyond its critical
// angle or pass beside it.  The few rays that get through near the middle carry hundreds of
// waves of spherical aberration.
inline LensSystem OverfilledSinglet() {
  return MakeLens(kInfiniteDistance, 0.05,
                  {{1 / 20.0, 10, 21.25, 1.5168, 64.17}, {-1 / 20.0, 0, 21.25}});
}

// A pupil that passes light everywhere without error, lambda 0.0005 at N 4 (lambda N = 0.002).
inline WavefrontMap PerfectPupil(int size) {
  WavefrontMap map;
  map.reference.wavelength = 0.0005;
  map.reference.workingFNumber = 4;
  map.gridSize = size;
  map.opdWaves.assign(size * size, 0.0);
  map.amplitude.assign(size * size, 0.0);
  for (int j = 0; j < size; ++j) {
    for (int i = 0; i < size; ++i) {
      const double x = GridPupilCoordinate(i, size), y = GridPupilCoordinate(j, size);
      if (x * x + y * y <= 1) map.amplitude[j * size + i] = 1;
    }
  }
  ComputeWavefrontStatistics(map);
  return map;
}

// The rays of one spot at the image surface of `imaged` (its focus shift applied), traced one
// by one with the single-ray trace through the points of a square pupil grid inside the
// pupil's circle: the reference the batched spot figures are checked against.
struct RayByRaySpot {
  double n = 0, sx = 0, sy = 0, sxx = 0;
  int traced = 0, failed = 0;
  // The rms radius about the centroid.
  double Rms() const { return std::sqrt(sxx / n - (sx * sx + sy * sy) / (n * n)); }
};

// Adds the rays of the object point at `field` at `band` to `spot` (several bands make one
// spot about one centroid).
inline void TraceSpotRayByRay(const ImagedSystem& imaged, double field, WavelengthBand band,
                              int grid, RayByRaySpot& spot) {
  const bool atInfinity = ObjectAtInfinityByMagnitude(imaged.lens);
  const LensSystem lens = LensForTrace(imaged, atInfinity);
  const int last = lens.lastSurface;
  const double radius = std::fabs(imaged.pupil.entrancePupilRadius);
  for (int j = 0; j < grid; ++j)
    for (int i = 0; i < grid; ++i) {
      const double px = GridPupilCoordinate(i, grid), py = GridPupilCoordinate(j, grid);
      if (px * px + py * py > 1) continue;
      ExactRay ray;
      SetUpStartRay(lens, atInfinity, imaged.pupil.entrancePupilPos, field, px * radius,
                    py * radius, ray);
      TraceExactRay(lens, IndexArray(lens, band), ray);
      ++spot.traced;
      if (ray.traceResult != 0) {
        ++spot.failed;
        continue;
      }
      const double x = ray.exactX[last + 1], y = ray.exactY[last + 1];
      spot.n += 1, spot.sx += x, spot.sy += y, spot.sxx += x * x + y * y;
    }
}

// The rms spot radius of one band.
inline double SpotRmsRayByRay(const ImagedSystem& imaged, double field, WavelengthBand band,
                              int grid) {
  RayByRaySpot spot;
  TraceSpotRayByRay(imaged, field, band, grid, spot);
  return spot.Rms();
}

}  // namespace lumivane::wave_testing
