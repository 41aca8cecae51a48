#pragma once
// Small lens systems for the paraxial tests, written surface by surface.

#include <vector>

#include "core/lens/lens_builder.h"

namespace lumivane::testing_lenses {

using lumivane::MakeLens;
using lumivane::Surface;

// Two thin lenses of power 0.02 in air, 40 apart, with a plane opening of radius 5 halfway, and
// an object of height 10 at 100.
inline LensSystem TwoLensExample() {
  return MakeLens(100, 10, {{0.02, 20, 100}, {0, 20, 5}, {0.02, 0, 100}});
}

// A BK7 singlet seen from infinity at a field of 0.5 behind a small front opening: curvature
// 0.05, opening 0.25 (the stop), 2 thick, then a plane back of opening 40 and 38 to the image.
// `scale` multiplies every length (and divides the curvature): the same lens in another unit.
inline LensSystem SmallStopSinglet(double scale = 1) {
  return MakeLens(
      1e10, 0.5,
      {{0.05 / scale, 2 * scale, 0.25 * scale, 1.5168, 64.17}, {0, 38 * scale, 40 * scale}});
}

// n thin lenses of power 0.01 in air, 5 apart, openings 10 + i, for the paging tests.
inline LensSystem ChainOfLenses(int n) {
  std::vector<Surface> surfaces;
  for (int i = 1; i <= n; ++i) surfaces.push_back({0.01, 5, 10.0 + i});
  return MakeLens(100, 1, surfaces);
}

}  // namespace lumivane::testing_lenses
