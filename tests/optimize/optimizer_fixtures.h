#pragma once
// Small lenses for the optimizer's tests.

#include "core/lens/lens_system.h"

namespace lumivane {

// Object at infinity on the axis side of the program's threshold.
inline constexpr double kFarObject = 1.0E10;

// One refracting sphere of curvature c from air into glass of index n; object at infinity with
// field value `field`, the stop on the surface with clear radius `radius`.
inline LensSystem SingleSurface(double c, double n, double radius, double field = 0.0) {
  LensSystem lens;
  lens.lastSurface = 1;
  lens.separation[0] = kFarObject;
  lens.clrad[0] = field;
  lens.curv[1] = c;
  lens.clrad[1] = radius;
  lens.nd[1] = n;
  lens.abbe[1] = 64.17;
  for (int i = 0; i <= 2; ++i) ComputeDispersion(lens, i);
  return lens;
}

// A thin lens of power p in air (equal media: curv holds the power).
inline LensSystem ThinLens(double power, double radius) {
  LensSystem lens;
  lens.lastSurface = 1;
  lens.separation[0] = kFarObject;
  lens.curv[1] = power;
  lens.clrad[1] = radius;
  return lens;
}

// A singlet of crown glass (nd 1.5168, V 64.17) and thickness t in air, object at infinity.
inline LensSystem Singlet(double c1, double c2, double t, double nd = 1.5168,
                          double abbe = 64.17) {
  LensSystem lens;
  lens.lastSurface = 2;
  lens.separation[0] = kFarObject;
  lens.clrad[0] = 0.05;
  lens.curv[1] = c1;
  lens.curv[2] = c2;
  lens.clrad[1] = lens.clrad[2] = 10.0;
  lens.separation[1] = t;
  lens.nd[1] = nd;
  lens.abbe[1] = abbe;
  for (int i = 0; i <= 3; ++i) ComputeDispersion(lens, i);
  return lens;
}

}  // namespace lumivane
