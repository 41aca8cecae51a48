#pragma once
// Small lens systems for the paraxial tests, written surface by surface.

#include "core/lens/lens_builder.h"

namespace lumivane::testing_lenses {

using lumivane::MakeLens;
using lumivane::Surface;

// Two thin lenses of power 0.02 in air, 40 apart, with a plane opening of radius 5 halfway, and
// an object of height 10 at 100.
inline LensSystem TwoLensExample() {
  return MakeLens(100, 10, {{0.02, 20, 100}, {0, 20, 5}, {0.02, 0, 100}});
}

}  // namespace lumivane::testing_lenses

namespace lumivane::testing_lenses {

// n thin lenses of power 0.01 in air, 5 apart, openings 10 + i, for the paging tests.
inline LensSystem ChainOfLenses(int n) {
  LensSystem lens;
  lens.separation[0] = 100;
  lens.clrad[0] = 1;
  for (int i = 1; i <= n; ++i) {
    lens.curv[i] = 0.01;
    lens.separation[i] = 5;
    lens.clrad[i] = 10 + i;
  }
  lens.lastSurface = static_cast<int16_t>(n);
  return lens;
}

}  // namespace lumivane::testing_lenses
