#include "core/lens/lens_system.h"

namespace lumivane {

void LensSystem::ResetToDefault() {
  lastSurface = 0;
  curv.fill(0.0);
  separation.fill(0.0);
  clrad.fill(0.0);
  abbe.fill(0.0);
  dispersion.fill(0.0);
  nd.fill(1.0);
  nShort.fill(1.0);
  nLong.fill(1.0);
}

void LensSystem::CopyEntry(int from, int to) {
  for (SurfaceArray* array :
       {&curv, &separation, &clrad, &nd, &abbe, &dispersion, &nShort, &nLong}) {
    (*array)[to] = (*array)[from];
  }
}

const SurfaceArray& IndexArray(const LensSystem& lens, WavelengthBand band) {
  switch (band) {
    case WavelengthBand::kShort:
      return lens.nShort;
    case WavelengthBand::kLong:
      return lens.nLong;
    case WavelengthBand::kMiddle:
      break;
  }
  return lens.nd;
}

void ComputeDispersion(LensSystem& lens, int i) {
  lens.dispersion[i] = lens.abbe[i] != 0 ? (lens.nd[i] - 1.0) / lens.abbe[i] : 0.0;
  const double shortSquared = kShortWavelength * kShortWavelength;
  const double longSquared = kLongWavelength * kLongWavelength;
  const double d = 1.0 / shortSquared - 1.0 / longSquared;
  const double b = lens.dispersion[i] / d;
  const double a = lens.nd[i] - b / (kMiddleWavelength * kMiddleWavelength);
  lens.nShort[i] = b / shortSquared + a;
  lens.nLong[i] = b / longSquared + a;
}

void SetGlass(LensSystem& lens, int i, double nd, double abbe) {
  lens.nd[i] = nd;
  lens.abbe[i] = abbe;
  ComputeDispersion(lens, i);
}

bool ObjectAtInfinityBySign(const LensSystem& lens) { return lens.separation[0] >= kInfinity; }

bool ObjectAtInfinityByMagnitude(const LensSystem& lens) {
  return std::fabs(lens.separation[0]) >= kInfinity;
}

}  // namespace lumivane
