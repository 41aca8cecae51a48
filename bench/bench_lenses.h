#pragma once
// The lens systems the benchmarks share: a Cooke triplet and a system of 25 surfaces.

#include <vector>

#include "core/lens/lens_builder.h"
#include "core/lens/surface_shape.h"

namespace lumivane::bench_lenses {

// A Cooke triplet of focal length about 50, object at infinity with a 20 degree field.
inline LensSystem CookeTriplet() {
  return MakeLens(kInfiniteDistance, 0.36,
                  {{1 / 21.48, 2.0, 6.5, 1.6201, 60.3},
                   {-1 / 124.1, 5.26, 6.5},
                   {-1 / 19.1, 1.25, 4.5, 1.6034, 38.0},
                   {1 / 22.0, 4.69, 4.5},
                   {1 / 328.9, 2.25, 6.0, 1.6201, 60.3},
                   {-1 / 16.7, 43.0, 6.0}});
}

// The triplet with its outer surfaces made aspheric: a conic and r^4, r^6 terms on the first,
// a conic on the last; the others stay spheres.
inline LensSystem AsphericTriplet() {
  LensSystem lens = CookeTriplet();
  SetSurfaceShape(lens, 1, -0.3, {0, -2e-6, 1e-9});
  SetSurfaceShape(lens, 6, 0.8, {});
  return lens;
}

// Twelve weak thick lenses and a last plane: 25 surfaces.
inline LensSystem TwentyFiveSurfaces() {
  std::vector<Surface> surfaces;
  for (int i = 1; i <= 24; i += 2) {
    surfaces.push_back({0.004, 2, 20, 1.5168, 64.17});
    surfaces.push_back({-0.004, 3, 20});
  }
  surfaces.push_back({0, 10, 20});
  return MakeLens(200, 5, surfaces);
}

}  // namespace lumivane::bench_lenses
