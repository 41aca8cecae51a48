#pragma once
// The one centred lens system the program works on.
//
// Surface 0 is the object, 1..lastSurface the lens surfaces, lastSurface+1 the image surface.
// curv[i] and clrad[i] belong to surface i; separation[i], the glass (nd[i], abbe[i] and
// catalogueGlass[i]) and the derived dispersion, nShort, nMiddle and nLong describe the space
// after surface i.  Values are held as double; the six-byte real of the system files exists
// only at the file boundary.
//
// A gap's glass is either a model glass, given by nd and the Abbe value V alone, or a glass of
// the compiled catalogue (core/glass/glass_table.h), whose index at any wavelength comes from
// its maker's dispersion formula.  The indices at the system's three wavelengths are derived
// once, when a glass or the wavelengths change, never per ray.

#include <array>
#include <cmath>
#include <cstdint>

namespace lumivane {

inline constexpr int kMaxLastSurface = 25;  // the image surface N+1 needs an entry too
inline constexpr int kEntries = 27;         // entries 0..26

// A separation or position of this magnitude or more is infinite.
inline constexpr double kInfinity = 1.0E6;
// How a computed infinite distance is stored.
inline constexpr double kInfiniteDistance = 1.0E6 + 1;
// The program's value of pi, for pupil angles, typed degrees and overlap areas.
inline constexpr double kPi = 3.14159265359;

// The Fraunhofer lines of the three wavelengths, in nanometres.
inline constexpr double kShortWavelength = 486.1327;   // F
inline constexpr double kMiddleWavelength = 587.5618;  // d
inline constexpr double kLongWavelength = 656.2725;    // C

using SurfaceArray = std::array<double, kEntries>;

// The polynomial terms of an even asphere's sag beyond its conic: the coefficients of r^2, r^4,
// ..., r^16, in lens units to the power 1 - 2j for the term of r^(2j).
inline constexpr int kAsphericTerms = 8;
using AsphericTerms = std::array<double, kAsphericTerms>;

// The catalogueGlass of a model glass.
inline constexpr int16_t kModelGlass = -1;

// The three wavelengths of a system in nanometres, short, middle and long; paraxial and Seidel
// work is done at the middle one.
using Wavelengths = std::array<double, 3>;
inline constexpr Wavelengths kFraunhoferWavelengths = {kShortWavelength, kMiddleWavelength,
                                                       kLongWavelength};

// How much each of the three wavelengths, short, middle and long, counts in the figures taken
// over all three together (the polychromatic PSF, MTF and spot, and best focus over them): the
// relative weights of a source's spectrum as the detector sees it.  Only the ratios matter.
using BandWeights = std::array<double, 3>;
inline constexpr BandWeights kEqualWeights = {1, 1, 1};

struct LensSystem {
  int16_t lastSurface = 0;
  SurfaceArray curv{};
  SurfaceArray separation{};
  SurfaceArray clrad{};
  SurfaceArray nd{};
  SurfaceArray abbe{};
  SurfaceArray dispersion{};
  SurfaceArray nShort{};
  SurfaceArray nLong{};
  SurfaceArray nMiddle{};
  // The entry of each gap's glass in the catalogue, or kModelGlass.
  std::array<int16_t, kEntries> catalogueGlass{};
  // The shape of each surface beyond its sphere (core/lens/surface_shape.h): the conic
  // constant (0: a sphere, -1: a paraboloid) and the even aspheric terms, and whether either
  // is not 0, which the traces read to keep spheres on their short path.  Written only by
  // SetSurfaceShape, which keeps the three together.
  SurfaceArray conic{};
  std::array<AsphericTerms, kEntries> aspheric{};
  std::array<uint8_t, kEntries> shaped{};
  Wavelengths wavelengths = kFraunhoferWavelengths;
  // Where the exact and wave analyses take the image plane: this far from the located paraxial
  // image, in lens units, positive along the light (away from the lens).  The paraxial figures
  // stay at the located image.
  double focusShift = 0;
  // The wavelengths' weights in the polychromatic figures (SetBandWeights).
  BandWeights bandWeights = kEqualWeights;

  LensSystem() { ResetToDefault(); }
  // Every entry the default entry (air, plane, no opening), lastSurface 0, the wavelengths
  // F, d and C weighted equally and no focus shift.
  void ResetToDefault();
  // Copies the values of entry `from` to entry `to`, its glass with them.
  void CopyEntry(int from, int to);
  bool operator==(const LensSystem&) const = default;
};

// The two tests for an object at infinity: the separation itself, or its magnitude (which also
// counts an object surface 1.0E6 or more to the right as infinitely far).
bool ObjectAtInfinityBySign(const LensSystem& lens);
bool ObjectAtInfinityByMagnitude(const LensSystem& lens);

// Which index array a trace uses: the short, middle or long wavelength.
enum class WavelengthBand { kShort, kMiddle, kLong };
// The three bands in the order of their wavelengths (and of `wavelengths`).
inline constexpr WavelengthBand kAllBands[3] = {WavelengthBand::kShort, WavelengthBand::kMiddle,
                                                WavelengthBand::kLong};

// The index array of a band: nShort, nMiddle or nLong.
const SurfaceArray& IndexArray(const LensSystem& lens, WavelengthBand band);

// The wavelength of a band, in nanometres.
inline double Wavelength(const LensSystem& lens, WavelengthBand band) {
  return lens.wavelengths[static_cast<int>(band)];
}

// Whether the system works at F, d and C.
inline bool FraunhoferWavelengths(const LensSystem& lens) {
  return lens.wavelengths == kFraunhoferWavelengths;
}

// Refreshes the derived indices of gap i (nShort, nMiddle, nLong, and dispersion, the index at
// the short wavelength less that at the long) from its glass at the system's wavelengths.  A
// model glass follows the two-term formula n(lambda) = A + B / lambda^2, fitted so that
// n(d) = nd and n(F) - n(C) = (nd-1)/V; at the wavelengths F, d and C its indices are those of
// the fit itself: nMiddle is nd and dispersion (nd-1)/V.
void ComputeDispersion(LensSystem& lens, int i);

// The writers of a glass.  Each sets the glass after surface i and refreshes its derived
// indices with it, so that they are never stale: every change of a glass goes through one of
// them.
//
// A model glass of index nd and Abbe value V.
void SetGlass(LensSystem& lens, int i, double nd, double abbe);
// Glass `entry` of the compiled catalogue: nd and V become those of its maker's formula (its
// index at d, and (nd-1)/(nF-nC)), so that they describe the glass the traces see.  An entry
// outside the catalogue leaves the gap as it was.
void SetCatalogueGlass(LensSystem& lens, int i, int entry);
// Copies the glass of gap i, with its derived indices, from `from`.
void CopyGlass(const LensSystem& from, LensSystem& to, int i);

// Mirrors.  A surface reflects where the index changes sign across it: after a reflection the
// light runs backwards, against the axis, and the program takes the medium it runs through as
// of negative index (air -1), so that every formula of refraction holds for a reflection too
// (n' = -n), and the separations the light then crosses are negative.  A second reflection
// turns the light forwards again, the index positive.
//
// Whether surface i (1..lastSurface) is a mirror.
bool IsMirror(const LensSystem& lens, int i);
// Makes surface i a mirror: the gap after it the model glass of the gap before, its index
// negated (a catalogue glass before it gives its nd and V).
void SetMirror(LensSystem& lens, int i);
// Whether some surface 1..lastSurface is a mirror.
bool HasMirrors(const LensSystem& lens);

// Whether some gap 0..lastSurface holds a catalogue glass.
bool HasCatalogueGlass(const LensSystem& lens);

// Whether `wavelengths` can be a system's: each within the range the makers' formulas hold in
// (core/glass/dispersion.h), short below middle below long.
bool ValidWavelengths(const Wavelengths& wavelengths);

// Sets the system's wavelengths and refreshes every gap's indices at them; wavelengths that
// are not valid are refused (false) and nothing changes.
bool SetWavelengths(LensSystem& lens, const Wavelengths& wavelengths);

// Whether `weights` can be a system's: each finite and 0 or more, and one of them more than 0.
bool ValidBandWeights(const BandWeights& weights);
// Sets the wavelengths' weights; weights that are not valid are refused (false).
bool SetBandWeights(LensSystem& lens, const BandWeights& weights);
// Whether the three wavelengths count the same (the weights all equal, whatever their size).
inline bool EqualBandWeights(const BandWeights& weights) {
  return weights[0] == weights[1] && weights[1] == weights[2];
}

}  // namespace lumivane
