#include "core/seidel/seidel.h"

#include <algorithm>
#include <cmath>

#include "core/lens/surface_shape.h"

namespace lumivane {

SeidelCoefficients ComputeSeidelCoefficients(const ImagedSystem& imaged) {
  const LensSystem& lens = imaged.lens;
  const StopsAndPupils& rays = imaged.stops;
  SeidelCoefficients result;
  const int last = std::clamp<int>(lens.lastSurface, 0, kMaxLastSurface);
  result.lastSurface = static_cast<int16_t>(last);
  const SurfaceArray& nd = lens.nMiddle;
  const SurfaceArray& y = rays.marginalY;
  const SurfaceArray& u = rays.marginalU;
  const SurfaceArray& yBar = rays.chiefY;
  const SurfaceArray& uBar = rays.chiefU;

  const double h = nd[0] * u[0] * yBar[0] - nd[0] * uBar[0] * y[0];
  result.opticalInvariant = h;
  const double imageSlope = nd[last] * u[last];
  // The image distance decides, not the slope: a marginal ray of zero size (a closed stop)
  // has no slope either, and its image is still at a finite distance.
  result.imageAtInfinity = !(std::fabs(lens.separation[last]) <= kInfinity);
  if (!result.imageAtInfinity && imageSlope != 0) {
    result.kColour = -1.0 / imageSlope;
    result.kMono = result.kColour / 2;
  }

  for (int j = 1; j <= last; ++j) {
    const double n = nd[j - 1];
    const double nPrime = nd[j];
    // The paraxial rays see the vertex sphere; between equal media curv is a thin lens's power.
    const bool thin = n == nPrime;
    const double c = thin ? lens.curv[j] : VertexCurvature(lens, j);
    // Paraxial angles of incidence of the marginal and the chief ray.
    const double i = c * y[j] + u[j - 1];
    const double iBar = c * yBar[j] + uBar[j - 1];
    // Change of the reduced dispersion across the surface.
    const double colour = lens.dispersion[j - 1] / n - lens.dispersion[j] / nPrime;
    // Refraction factors; both vanish between equal media, where the surface is a thin lens.
    const double x = n * y[j] * (n / nPrime - 1) * (u[j] + i);
    const double xBar = n * yBar[j] * (n / nPrime - 1) * (uBar[j] + iBar);

    SeidelRow& row = result.surface[j];
    row[kSeidelAxialColour] = n * y[j] * i * colour;
    row[kSeidelLateralColour] = n * y[j] * iBar * colour;
    row[kSeidelSpherical] = x * i * i;
    row[kSeidelComa] = x * i * iBar;
    row[kSeidelAstigmatism] = x * iBar * iBar;
    row[kSeidelPetzval] = (n - nPrime) * c / (n * nPrime);
    row[kSeidelDistortion] = xBar * i * iBar + h * (uBar[j - 1] * uBar[j - 1] - uBar[j] * uBar[j]);
    if (IsAspheric(lens, j) && !thin) {
      // The surface departs from its vertex sphere by b r^4 in the fourth order, b the conic's
      // (1 + k) c^3 / 8 and the r^4 term less the sphere's cv^3 / 8.  That departure delays
      // the wavefront by (n - n') b r^4 at the ray's height r = y rho + ybar H, whose
      // expansion adds 8 (n - n') b y^4 to S and the same times the stop-shift factor
      // ybar / y to the power 1, 2 and 3 to C, A and D (Welford, Aberrations of Optical
      // Systems, 1986, sec. 8.3); the Petzval sum and the colour do not change.
      const double cs = lens.curv[j];
      const double b = ((1 + lens.conic[j]) * cs * cs * cs - c * c * c) / 8 + lens.aspheric[j][1];
      const double w = 8 * (n - nPrime) * b;
      const double yj = y[j], yb = yBar[j];
      row[kSeidelSpherical] += w * yj * yj * yj * yj;
      row[kSeidelComa] += w * yj * yj * yj * yb;
      row[kSeidelAstigmatism] += w * yj * yj * yb * yb;
      row[kSeidelDistortion] += w * yj * yb * yb * yb;
    }
    for (int k = 0; k < kSeidelColumns; ++k) result.sums[k] += row[k];
  }

  for (int k = 0; k < kSeidelColumns; ++k) {
    const bool colourColumn = k == kSeidelAxialColour || k == kSeidelLateralColour;
    result.imageSpace[k] = (colourColumn ? result.kColour : result.kMono) * result.sums[k];
  }
  return result;
}

}  // namespace lumivane
