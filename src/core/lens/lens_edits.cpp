#include "core/lens/lens_edits.h"

#include "core/lens/surface_shape.h"

namespace lumivane {

bool InsertSurface(LensSystem& lens, int a) {
  const int n = lens.lastSurface;
  if (n >= kMaxLastSurface || a < 1 || a > n + 1) return false;
  if (a <= n) {
    for (int i = n; i >= a; --i) lens.CopyEntry(i, i + 1);
  } else {
    lens.clrad[n + 1] = 0.0;  // it held the last computed image size
  }
  // The new surface is typed as a sphere; the shape of the one it displaced moved on with it.
  SetSurfaceShape(lens, a, 0, {});
  lens.lastSurface = static_cast<int16_t>(n + 1);
  return true;
}

bool RemoveSurface(LensSystem& lens, int d) {
  const int n = lens.lastSurface;
  if (d < 1 || d > n || n > kMaxLastSurface) return false;
  for (int i = d; i <= n; ++i) lens.CopyEntry(i + 1, i);
  lens.lastSurface = static_cast<int16_t>(n - 1);
  return true;
}

bool ScaleLens(LensSystem& lens, double k) {
  if (!(k > 0) || lens.lastSurface < 0 || lens.lastSurface > kMaxLastSurface) return false;
  for (int i = 0; i <= lens.lastSurface + 1; ++i) {
    lens.curv[i] /= k;
    // The term a r^(2j) of the sag scales as k^(1 - 2j); the conic constant has no unit.
    AsphericTerms terms = lens.aspheric[i];
    double factor = 1 / k;
    for (double& term : terms) {
      term *= factor;
      factor /= k * k;
    }
    SetSurfaceShape(lens, i, lens.conic[i], terms);
    // The signed test: only a separation of +1.0E6 or more stands for infinity, and the clear
    // radius of such a surface is then a field or slope angle, which no scale changes.
    if (lens.separation[i] < kInfinity) {
      lens.separation[i] *= k;
      lens.clrad[i] *= k;
    }
  }
  return true;
}

}  // namespace lumivane
