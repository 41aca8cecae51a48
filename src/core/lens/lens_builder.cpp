/*
 * Fills a default lens system from a list of surfaces, with the object in entry 0.
 */
#include "core/lens/lens_builder.h"

#include <algorithm>

namespace lumivane {

LensSystem MakeLens(double objectDistance, double objectSize, std::span<const Surface> surfaces,
                    double objectIndex, double objectAbbe) {
  LensSystem lens;
  lens.separation[0] = objectDistance;
  lens.clrad[0] = objectSize;
  SetGlass(lens, 0, objectIndex, objectAbbe);
  // Surfaces beyond the limit are dropped without notice, so check `lastSurface` if the list may
  // be longer.
  const int n = static_cast<int>(std::min<size_t>(surfaces.size(), kMaxLastSurface));
  for (int i = 1; i <= n; ++i) {
    // The list counts from 0 but entry 0 is the object, hence the shift by one.
    const Surface& s = surfaces[i - 1];
    lens.curv[i] = s.curv;
    lens.separation[i] = s.separation;
    lens.clrad[i] = s.clrad;
    SetGlass(lens, i, s.nd, s.abbe);
  }
  lens.lastSurface = static_cast<int16_t>(n);
  return lens;
}

}  // namespace lumivane
