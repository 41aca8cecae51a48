#pragma once
// One way to build a lens system from its prescription, surface by surface.

#include <initializer_list>
#include <span>

#include "core/lens/lens_system.h"

namespace lumivane {

// One lens surface and the gap and medium after it.
struct Surface {
  double curv;        // curvature, or the power of a thin lens between equal media
  double separation;  // to the next surface
  double clrad;       // clear radius
  double nd = 1.0;    // index of the medium after the surface
  double abbe = 0.0;  // its Abbe value (0: no dispersion)
};

// The object at `objectDistance` before surface 1 (1.0E6 or more: at infinity) in a medium of
// index `objectIndex`, with height `objectSize` (at infinity: the field value, the tangent of
// the half-field angle); then the surfaces in order.  The last surface's separation is the
// image distance, which WriteImage fills in.  Every glass goes through SetGlass, so the
// derived indices are right.  At most kMaxLastSurface surfaces are taken.
LensSystem MakeLens(double objectDistance, double objectSize, std::span<const Surface> surfaces,
                    double objectIndex = 1.0, double objectAbbe = 0.0);
inline LensSystem MakeLens(double objectDistance, double objectSize,
                           std::initializer_list<Surface> surfaces, double objectIndex = 1.0,
                           double objectAbbe = 0.0) {
  return MakeLens(objectDistance, objectSize, std::span(surfaces.begin(), surfaces.size()),
                  objectIndex, objectAbbe);
}

}  // namespace lumivane
