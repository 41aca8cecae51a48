#pragma once
// The systems of the Seidel tests.

#include "core/lens/lens_builder.h"

namespace lumivane::testing_lenses {

// A biconvex singlet of BK7-like glass, 5 thick, radii 50 and -50, openings 8 (the stop) and
// 30, with the object (height, or field angle at infinity) `objectSize` at `objectDistance`.
inline LensSystem ThickSinglet(double objectDistance, double objectSize) {
  return MakeLens(objectDistance, objectSize,
                  {{1.0 / 50, 5.0, 8.0, 1.5168, 64.17}, {-1.0 / 50, 90.0, 30.0}});
}

// A plane-parallel plate 10 thick of index 1.5, openings 5, seen from infinity at a field angle
// of 0.1: the marginal ray leaves it parallel to the axis, and the image lies at infinity.
inline LensSystem PlateFromInfinity() {
  return MakeLens(1.0E10, 0.1, {{0, 10.0, 5.0, 1.5}, {0, kInfiniteDistance, 5.0}});
}

}  // namespace lumivane::testing_lenses
