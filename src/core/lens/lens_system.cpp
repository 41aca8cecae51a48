/*
 * Holds one lens as parallel arrays indexed by surface and keeps the indices derived from each
 * gap's glass in step with it. The glass setters store nd, V and the catalogue entry, then call
 * ComputeDispersion, which reads them with the system's wavelengths and writes the short, middle
 * and long indices and their difference. A wavelength change runs the same refresh over the whole
 * lens, while the copying functions carry the derived values along unrefreshed. Mirrors have no
 * flag of their own and are recognised by a sign change in the middle index.
 */
#include "core/lens/lens_system.h"

#include <cmath>

#include "core/glass/dispersion.h"

namespace lumivane {

// The derived indices need no refresh here: nd 1 with V 0 fits to b = 0 and a = 1, which gives 1
// at every wavelength.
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
  nMiddle.fill(1.0);
  catalogueGlass.fill(kModelGlass);
  conic.fill(0.0);
  aspheric.fill({});
  shaped.fill(0);
  wavelengths = kFraunhoferWavelengths;
  focusShift = 0;
  bandWeights = kEqualWeights;
}

void LensSystem::CopyEntry(int from, int to) {
  for (SurfaceArray* array :
       {&curv, &separation, &clrad, &nd, &abbe, &dispersion, &nShort, &nLong, &nMiddle}) {
    (*array)[to] = (*array)[from];
  }
  catalogueGlass[to] = catalogueGlass[from];
  conic[to] = conic[from];
  aspheric[to] = aspheric[from];
  shaped[to] = shaped[from];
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
  return lens.nMiddle;
}

namespace {

// nF - nC of a model glass: (nd - 1) / V, and for the negative index of a space the light
// crosses backwards, after a mirror, the same glass's with the sign changed, (nd + 1) / V.
double ModelDispersion(double nd, double abbe) {
  // V = 0 means no dispersion, as in the default air entries, and must not reach the division.
  if (abbe == 0) return 0.0;
  return nd < 0 ? (nd + 1.0) / abbe : (nd - 1.0) / abbe;
}

// The model glass's fit, n(lambda) = a + b / lambda^2.
struct ModelFit {
  double a, b;
};

// Subtracting the formula at C from that at F leaves b, and a then makes the curve pass through nd
// at d. For nd 1.5 and V 50, nF - nC is 0.01, b about 5237 and a about 1.4848.
ModelFit FitModelGlass(const LensSystem& lens, int i) {
  const double shortSquared = kShortWavelength * kShortWavelength;
  const double longSquared = kLongWavelength * kLongWavelength;
  const double d = 1.0 / shortSquared - 1.0 / longSquared;
  const double fDispersion = ModelDispersion(lens.nd[i], lens.abbe[i]);
  const double b = fDispersion / d;
  return {lens.nd[i] - b / (kMiddleWavelength * kMiddleWavelength), b};
}

bool InCatalogue(int entry) { return entry >= 0 && static_cast<size_t>(entry) < kFormulaTableSize; }

}  // namespace

void ComputeDispersion(LensSystem& lens, int i) {
  const double shortNm = lens.wavelengths[0], middleNm = lens.wavelengths[1];
  const double longNm = lens.wavelengths[2];
  const int entry = lens.catalogueGlass[i];
  // An entry outside the table, kModelGlass included, falls through to the fit from nd and V.
  if (InCatalogue(entry)) {
    const FormulaEntry& formula = kFormulaTable[entry];
    lens.nShort[i] = FormulaIndex(formula, shortNm);
    lens.nMiddle[i] = FormulaIndex(formula, middleNm);
    lens.nLong[i] = FormulaIndex(formula, longNm);
    lens.dispersion[i] = lens.nShort[i] - lens.nLong[i];
    return;
  }
  const ModelFit fit = FitModelGlass(lens, i);
  // Written as the fit is, so that at F, d and C the indices are the fit's to the last bit.
  lens.nShort[i] = fit.b / (shortNm * shortNm) + fit.a;
  lens.nLong[i] = fit.b / (longNm * longNm) + fit.a;
  lens.nMiddle[i] =
      middleNm == kMiddleWavelength ? lens.nd[i] : fit.b / (middleNm * middleNm) + fit.a;
  // Only the outer two wavelengths matter here, since dispersion does not involve the middle one.
  const bool fraunhofer = shortNm == kShortWavelength && longNm == kLongWavelength;
  lens.dispersion[i] =
      fraunhofer ? ModelDispersion(lens.nd[i], lens.abbe[i]) : lens.nShort[i] - lens.nLong[i];
}

void SetGlass(LensSystem& lens, int i, double nd, double abbe) {
  lens.nd[i] = nd;
  lens.abbe[i] = abbe;
  // Must precede the refresh, which would otherwise still follow the old catalogue formula.
  lens.catalogueGlass[i] = kModelGlass;
  ComputeDispersion(lens, i);
}

void SetCatalogueGlass(LensSystem& lens, int i, int entry) {
  if (!InCatalogue(entry)) return;
  const FormulaEntry& formula = kFormulaTable[entry];
  const double nF = FormulaIndex(formula, kShortWavelength);
  const double nC = FormulaIndex(formula, kLongWavelength);
  lens.nd[i] = FormulaIndex(formula, kMiddleWavelength);
  lens.abbe[i] = (lens.nd[i] - 1.0) / (nF - nC);
  lens.catalogueGlass[i] = static_cast<int16_t>(entry);
  ComputeDispersion(lens, i);
}

// The derived indices hold at the source's wavelengths, so both systems need the same ones.
void CopyGlass(const LensSystem& from, LensSystem& to, int i) {
  for (auto array : {&LensSystem::nd, &LensSystem::abbe, &LensSystem::dispersion,
                     &LensSystem::nShort, &LensSystem::nMiddle, &LensSystem::nLong})
    (to.*array)[i] = (from.*array)[i];
  to.catalogueGlass[i] = from.catalogueGlass[i];
}

bool IsMirror(const LensSystem& lens, int i) {
  // Zero is excluded because it counts as not negative, so -1 beside 0 would otherwise pass for a
  // reflection.
  return i >= 1 && i < kEntries && (lens.nMiddle[i] < 0) != (lens.nMiddle[i - 1] < 0) &&
         lens.nMiddle[i] != 0 && lens.nMiddle[i - 1] != 0;
}

// After a gap of nd 1.5 and V 50 comes nd -1.5, with dispersion -0.01. The separation's sign is
// left to the caller.
void SetMirror(LensSystem& lens, int i) {
  if (i < 1 || i >= kEntries) return;
  // The medium the light returns into is the one it came through; a catalogue glass there
  // becomes the model glass of its nd and V (a back-silvered lens).
  SetGlass(lens, i, -lens.nd[i - 1], lens.abbe[i - 1]);
}

bool HasMirrors(const LensSystem& lens) {
  for (int i = 1; i <= lens.lastSurface && i < kEntries; ++i)
    if (IsMirror(lens, i)) return true;
  return false;
}

bool HasCatalogueGlass(const LensSystem& lens) {
  for (int i = 0; i <= lens.lastSurface; ++i)
    if (lens.catalogueGlass[i] != kModelGlass) return true;
  return false;
}

bool ValidWavelengths(const Wavelengths& w) {
  // Written as a negated range test so that NaN is refused too.
  for (const double nm : w)
    if (!(nm >= kMinFormulaWavelength && nm <= kMaxFormulaWavelength)) return false;
  return w[0] <= w[1] && w[1] <= w[2];
}

bool SetWavelengths(LensSystem& lens, const Wavelengths& wavelengths) {
  if (!ValidWavelengths(wavelengths)) return false;
  lens.wavelengths = wavelengths;
  // Covers entries past lastSurface as well, so none is stale if the lens grows.
  for (int i = 0; i < kEntries; ++i) ComputeDispersion(lens, i);
  return true;
}

bool ValidBandWeights(const BandWeights& weights) {
  bool some = false;
  for (const double w : weights) {
    if (!(w >= 0 && std::isfinite(w))) return false;
    some = some || w > 0;
  }
  // All-zero weights are refused, as they have no ratios.
  return some;
}

bool SetBandWeights(LensSystem& lens, const BandWeights& weights) {
  if (!ValidBandWeights(weights)) return false;
  lens.bandWeights = weights;
  return true;
}

// A separation of -2.0E6 is finite here but infinite by magnitude.
bool ObjectAtInfinityBySign(const LensSystem& lens) { return lens.separation[0] >= kInfinity; }

bool ObjectAtInfinityByMagnitude(const LensSystem& lens) {
  return std::fabs(lens.separation[0]) >= kInfinity;
}

}  // namespace lumivane
