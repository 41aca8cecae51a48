#pragma once
// Small lenses for the optimizer's tests.

#include "core/lens/lens_builder.h"

namespace lumivane {

// Object at infinity on the axis side of the program's threshold.
inline constexpr double kFarObject = 1.0E10;

// One refracting sphere of curvature c from air into glass of index n; object at infinity with
// field value `field`, the stop on the surface with clear radius `radius`.
inline LensSystem SingleSurface(double c, double n, double radius, double field = 0.0) {
  return MakeLens(kFarObject, field, {{c, 0.0, radius, n, 64.17}});
}

// A thin lens of power p in air (equal media: curv holds the power).
inline LensSystem ThinLens(double power, double radius) {
  return MakeLens(kFarObject, 0.0, {{power, 0.0, radius}});
}

// A singlet of crown glass (nd 1.5168, V 64.17) and thickness t in air, object at infinity.
inline LensSystem Singlet(double c1, double c2, double t, double nd = 1.5168, double abbe = 64.17) {
  return MakeLens(kFarObject, 0.05, {{c1, t, 10.0, nd, abbe}, {c2, 0.0, 10.0}});
}

}  // namespace lumivane
