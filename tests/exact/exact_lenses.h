#pragma once
// Lens systems for the exact ray tests.

#include "core/lens/lens_system.h"
#include "core/paraxial/paraxial_core.h"
#include "paraxial/lens_samples.h"

namespace lumivane::exact_testing {

using testing_lenses::MakeLens;
using testing_lenses::Surface;

// A biconvex crown singlet (f about 48) whose first surface is the stop (entrance pupil at
// surface 1, radius 8), object height 5 at 200 or a field of tangent 0.05 at infinity.
inline LensSystem Singlet(double objectDistance = 200, double objectSize = 5) {
  return MakeLens(objectDistance, objectSize, {{0.02, 5, 8, 1.5168, 64.17}, {-0.02, 0, 12}});
}
inline LensSystem SingletAtInfinity() { return Singlet(kInfiniteDistance, 0.05); }

// A strong front surface of radius 10 whose clear radius 12 lets the outer pupil zones of a
// parallel beam pass beyond the sphere: those rays miss surface 1.
inline LensSystem OverfilledBall() {
  return MakeLens(kInfiniteDistance, 0.02, {{0.1, 4, 12, 1.5168, 64.17}, {-0.02, 0, 20}});
}

// A glass ball surface of radius 10 with the stop 25 behind it, inside the glass, and a field of
// 45 degrees from infinity: the chief rays of the outer fields run towards the stop centre at
// more than 10 from the axis on surface 1, beyond the sphere, and miss it.
inline LensSystem StopBehindABall() {
  return MakeLens(kInfiniteDistance, 1, {{0.1, 25, 30, 1.5, 50}, {0, 5, 1, 1.5, 50}, {0, 0, 30}});
}

// A concave front of radius 10 with the axial object 15 before it, inside the sphere's ball
// behind its centre, and a clear radius of 40: the rays steeper than about 60 degrees leave the
// ball through its far half, where no lens surface can be, and miss surface 1.
inline LensSystem BeyondTheHemisphere() {
  return MakeLens(15, 1, {{-0.1, 5, 40, 1.5168, 64.17}, {0, 0, 40}});
}

// Seven lens surfaces: the listing of a ray fills one page with surfaces 0..7.
inline LensSystem SevenSurfaces() {
  return MakeLens(100, 2,
                  {{0.02, 3, 10, 1.5168, 64.17},
                   {-0.01, 2, 10},
                   {0.01, 3, 10, 1.62, 36.4},
                   {-0.02, 2, 10},
                   {0.0, 2, 10, 1.5168, 64.17},
                   {0.0, 2, 10},
                   {0.005, 0, 10}});
}

// The object lies in glass of index 1.5 with two plane surfaces in the same glass before a
// plane exit into air: a ray at sine 0.8 is reflected at surface 3.
inline LensSystem GlassBlock() {
  return MakeLens(5, 1, {{0, 5, 10, 1.5}, {0, 5, 10, 1.5}, {0, 0, 10, 1.0}}, 1.5);
}

}  // namespace lumivane::exact_testing
