#pragma once
// Small lens systems for the paraxial tests, written surface by surface.

#include <initializer_list>

#include "core/lens/lens_system.h"

namespace lumivane::testing_lenses {

// One lens surface and the gap and medium after it.
struct Surface {
  double curv;        // curvature, or the power of a thin lens between equal media
  double separation;  // to the next surface
  double clrad;       // clear radius
  double nd = 1.0;    // index of the medium after the surface
  double abbe = 0.0;  // its Abbe value (the paraxial work ignores it; the exact traces do not)
};

// Object at `objectDistance` before surface 1 in a medium of index `objectIndex`, with height
// (or, at infinity, field angle) `objectSize`; then the surfaces in order.  The last surface's
// separation is left for LocateImage to fill.
inline LensSystem MakeLens(double objectDistance, double objectSize,
                           std::initializer_list<Surface> surfaces, double objectIndex = 1.0) {
  LensSystem lens;
  lens.separation[0] = objectDistance;
  lens.clrad[0] = objectSize;
  lens.nd[0] = objectIndex;
  int i = 0;
  for (const Surface& s : surfaces) {
    ++i;
    lens.curv[i] = s.curv;
    lens.separation[i] = s.separation;
    lens.clrad[i] = s.clrad;
    lens.nd[i] = s.nd;
    lens.abbe[i] = s.abbe;
  }
  lens.lastSurface = static_cast<int16_t>(i);
  for (int k = 0; k <= i + 1; ++k) ComputeDispersion(lens, k);
  return lens;
}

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
