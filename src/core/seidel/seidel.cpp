#include "core/seidel/seidel.h"

#include <algorithm>
#include <cmath>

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
    const double c = lens.curv[j];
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
    for (int k = 0; k < kSeidelColumns; ++k) result.sums[k] += row[k];
  }

  for (int k = 0; k < kSeidelColumns; ++k) {
    const bool colourColumn = k == kSeidelAxialColour || k == kSeidelLateralColour;
    result.imageSpace[k] = (colourColumn ? result.kColour : result.kMono) * result.sums[k];
  }
  return result;
}

}  // namespace lumivane
