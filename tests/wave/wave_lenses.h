#pragma once
// Lens systems for the wave-optics tests.

#include "core/lens/lens_builder.h"
#include "core/lens/lens_system.h"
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

}  // namespace lumivane::wave_testing
