#pragma once
// The shape of a surface: a sphere of curvature c, or a conic of conic constant k with even
// aspheric terms,
//   z(r) = c r^2 / (1 + sqrt(1 - (1 + k) c^2 r^2)) + a2 r^2 + a4 r^4 + ... + a16 r^16,
// its sag z at height r from the axis.  k = 0 is a sphere, -1 a paraboloid, below -1 a
// hyperboloid, between -1 and 0 a prolate and above 0 an oblate ellipsoid.  The conic part is
// defined where (1 + k) c^2 r^2 <= 1 (every height for a paraboloid or hyperboloid); beyond
// that the surface does not exist.
//
// Paraxially a surface is its vertex sphere, of curvature c + 2 a2.

#include "core/lens/lens_system.h"

namespace lumivane {

// Sets the conic constant and the aspheric terms of surface i, the one writer of them.
void SetSurfaceShape(LensSystem& lens, int i, double conic, const AsphericTerms& terms);

// Whether surface i is anything but a sphere (its conic constant or a term other than 0).
inline bool IsAspheric(const LensSystem& lens, int i) { return lens.shaped[i] != 0; }
// Whether some surface 1..lastSurface is.
bool HasAspheres(const LensSystem& lens);
// Whether surface i has polynomial terms (an even asphere), not only a conic.
inline bool HasPolynomialTerms(const LensSystem& lens, int i) {
  return lens.aspheric[i] != AsphericTerms{};
}

// The curvature of surface i's vertex sphere: curv + 2 a2.
inline double VertexCurvature(const LensSystem& lens, int i) {
  return lens.curv[i] + 2 * lens.aspheric[i][0];
}

// The sag of surface i and its derivative dz/d(r^2) at r^2 = rho; `valid` false (and the
// values NaN) where the conic does not reach.
struct SagValue {
  double z = 0;
  double slope = 0;  // dz / d(r^2): the surface's normal is (-2 x slope, -2 y slope, 1)
  bool valid = true;
};
SagValue SurfaceSag(const LensSystem& lens, int i, double rho);

// The largest height the conic part reaches, 1 / sqrt((1 + k) c^2), or infinity where it
// reaches every height (a plane, a paraboloid, a hyperboloid).
double ConicReach(double curv, double conic);

}  // namespace lumivane
