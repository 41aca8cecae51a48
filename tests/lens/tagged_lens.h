#pragma once
// A three-surface system whose every entry 0..26 is told apart by its values, so that each
// shifted or scaled entry can be traced back to where it came from.

#include "core/lens/lens_system.h"

namespace lumivane::testing_lenses {

inline LensSystem Tagged() {
  LensSystem lens;
  lens.lastSurface = 3;
  for (int i = 0; i < kEntries; ++i) {
    lens.curv[i] = 0.01 * (i + 1);
    lens.separation[i] = 10.0 + i;
    lens.clrad[i] = 20.0 + i;
    SetGlass(lens, i, 1.5 + 0.01 * i, 50.0 + i);
  }
  return lens;
}

}  // namespace lumivane::testing_lenses
