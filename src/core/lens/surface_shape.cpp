#include "core/lens/surface_shape.h"

#include <cmath>
#include <limits>

namespace lumivane {

void SetSurfaceShape(LensSystem& lens, int i, double conic, const AsphericTerms& terms) {
  lens.conic[i] = conic;
  lens.aspheric[i] = terms;
  lens.shaped[i] = conic != 0 || HasPolynomialTerms(lens, i) ? 1 : 0;
}

bool HasAspheres(const LensSystem& lens) {
  for (int i = 1; i <= lens.lastSurface && i < kEntries; ++i)
    if (IsAspheric(lens, i)) return true;
  return false;
}

SagValue SurfaceSag(const LensSystem& lens, int i, double rho) {
  const double c = lens.curv[i];
  const double k1 = 1 + lens.conic[i];
  const double root = 1 - k1 * c * c * rho;
  if (!(root >= 0)) return {NAN, NAN, false};
  const double s = std::sqrt(root);
  SagValue sag;
  sag.z = c * rho / (1 + s);
  // d/d(rho) of c rho / (1 + sqrt(1 - K c^2 rho)) is c / (2 sqrt(1 - K c^2 rho)): infinite at
  // the rim of an ellipsoid, where the surface turns parallel to the axis.
  sag.slope = s > 0 ? c / (2 * s) : (c == 0 ? 0 : std::numeric_limits<double>::infinity());
  // The polynomial by Horner's rule in rho: a2 rho + a4 rho^2 + ... + a16 rho^8.
  const AsphericTerms& a = lens.aspheric[i];
  double poly = 0, dpoly = 0;
  for (int j = kAsphericTerms - 1; j >= 0; --j) {
    dpoly = dpoly * rho + poly;
    poly = poly * rho + a[j];
  }
  // poly is now a2 + a4 rho + ... ; the terms are rho times it.
  sag.z += poly * rho;
  sag.slope += poly + dpoly * rho;
  return sag;
}

double ConicReach(double curv, double conic) {
  const double k1c2 = (1 + conic) * curv * curv;
  return k1c2 > 0 ? 1 / std::sqrt(k1c2) : std::numeric_limits<double>::infinity();
}

}  // namespace lumivane
