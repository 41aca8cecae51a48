#pragma once
// The one centred lens system the program works on.
//
// Surface 0 is the object, 1..lastSurface the lens surfaces, lastSurface+1 the image surface.
// curv[i] and clrad[i] belong to surface i; separation[i], nd[i], abbe[i] and the derived
// dispersion, nShort and nLong describe the space after surface i.  Values are held as double;
// the six-byte real of the system files exists only at the file boundary.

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

  LensSystem() { ResetToDefault(); }
  // Every entry the default entry (air, plane, no opening) and lastSurface 0.
  void ResetToDefault();
  // Copies the eight values of entry `from` to entry `to`.
  void CopyEntry(int from, int to);
  bool operator==(const LensSystem&) const = default;
};

// The two tests for an object at infinity: the separation itself, or its magnitude (which also
// counts an object surface 1.0E6 or more to the right as infinitely far).
bool ObjectAtInfinityBySign(const LensSystem& lens);
bool ObjectAtInfinityByMagnitude(const LensSystem& lens);

// Which index array a trace uses.
enum class WavelengthBand { kShort, kMiddle, kLong };

// The index array of a band: nShort, nd or nLong.
const SurfaceArray& IndexArray(const LensSystem& lens, WavelengthBand band);

// Refreshes dispersion[i], nShort[i] and nLong[i] from nd[i] and abbe[i] with the two-term
// formula n(lambda) = A + B / lambda^2, fitted so that n(d) = nd and n(F) - n(C) = (nd-1)/V.
void ComputeDispersion(LensSystem& lens, int i);

// Sets the glass after surface i (its index nd and Abbe value) and refreshes the derived
// dispersion, nShort and nLong with it, so that they are never stale.  Every change of a glass
// goes through here.
void SetGlass(LensSystem& lens, int i, double nd, double abbe);

}  // namespace lumivane
