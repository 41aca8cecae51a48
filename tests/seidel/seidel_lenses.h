#pragma once
// The systems of the Seidel tests.

#include "core/lens/lens_system.h"

namespace lumivane::testing_lenses {

// A biconvex singlet of BK7-like glass, 5 thick, radii 50 and -50, openings 8 (the stop) and
// 30, with the object (height, or field angle at infinity) `objectSize` at `objectDistance`.
inline LensSystem ThickSinglet(double objectDistance, double objectSize) {
  LensSystem lens;
  lens.lastSurface = 2;
  lens.separation[0] = objectDistance;
  lens.clrad[0] = objectSize;
  lens.curv[1] = 1.0 / 50;
  lens.clrad[1] = 8.0;
  lens.separation[1] = 5.0;
  lens.nd[1] = 1.5168;
  lens.abbe[1] = 64.17;
  lens.curv[2] = -1.0 / 50;
  lens.clrad[2] = 30.0;
  lens.separation[2] = 90.0;
  for (int i = 0; i <= 3; ++i) ComputeDispersion(lens, i);
  return lens;
}

// A plane-parallel plate 10 thick of index 1.5, openings 5, seen from infinity at a field angle
// of 0.1: the marginal ray leaves it parallel to the axis.
inline LensSystem PlateFromInfinity() {
  LensSystem lens;
  lens.lastSurface = 2;
  lens.separation[0] = 1.0E10;
  lens.clrad[0] = 0.1;
  lens.clrad[1] = 5.0;
  lens.separation[1] = 10.0;
  lens.nd[1] = 1.5;
  lens.clrad[2] = 5.0;
  return lens;
}

}  // namespace lumivane::testing_lenses
