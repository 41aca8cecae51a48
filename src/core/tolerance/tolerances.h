#pragma once
// Manufacturing tolerances of a lens system: how far each radius, thickness, index and Abbe
// value of a made lens may lie from the design, how a made value is distributed within those
// limits, and what the made lens is judged by.
//
// A tolerance is a symmetric limit +-L about the design value:
//   - radius: a fraction of the radius (0.001 is 0.1 %), the curvature becoming c / (1 + d);
//     a plane surface has no radius to be wrong and takes no radius tolerance;
//   - thickness: a length in lens units added to the separation after a surface (1..N-1; the
//     last one, to the image, is the compensator's);
//   - index: added to the gap's index at every wavelength, the Abbe value kept;
//   - Abbe value: a fraction of it, the index at the middle wavelength kept.
// Glass tolerances apply to the gaps that hold glass (not air).
//
// A made value is drawn either uniformly within the limits or from a normal distribution whose
// limits lie at `sigmas` standard deviations, cut off at the limits (a part outside them is
// which the maker's checks reject).
//
// The text file that sets them is documented in docs/tolerance-file.md.

#include <cstdint>
#include <string>
#include <vector>

#include "core/lens/lens_system.h"
#include "core/wave/optical_path.h"

namespace lumivane {

enum class ToleranceKind : uint8_t { kRadius, kThickness, kIndex, kAbbe };
inline constexpr int kToleranceKinds = 4;

// What a made lens is judged by.
enum class CriterionKind : uint8_t {
  kWavefront,  // rms wavefront error, piston and tilt removed, waves (less is better)
  kSpot,       // rms spot radius about its centroid, lens units (less is better)
  kMtf,        // MTF at a frequency, the mean of tangential and sagittal (more is better)
  kFocalLength,
  kBackFocus,  // the paraxial image distance from the last surface
};

enum class Distribution : uint8_t { kUniform, kNormal };

// One relative field of the criterion and how much it counts.
struct WeightedField {
  double field = 0;
  double weight = 1;
};

struct Criterion {
  CriterionKind kind = CriterionKind::kWavefront;
  // The fields the image figures are taken at, each counted with its weight: the criterion is
  // the root of the weighted mean square over them (the mean, for the MTF).
  std::vector<WeightedField> fields = {{0, 1}, {0.7, 1}, {1, 1}};
  // All three wavelengths with the system's weights, or the middle one alone.
  bool polychromatic = false;
  // The MTF's frequency, cycles per lens unit.
  double frequency = 10;
  // The pupil grid of the wavefront and the spot, points across.
  int gridSize = 24;
  // Whether the image plane is refocused for each made lens (the focus shift that minimises
  // the criterion over the fields together).  Focal length and back focus are paraxial and
  // take no refocus.
  bool refocus = true;
};

// The default limits, documented in docs/tolerance-file.md.
inline constexpr double kDefaultRadiusFraction = 0.001;  // 0.1 % of the radius
inline constexpr double kDefaultThickness = 0.05;        // lens units
inline constexpr double kDefaultIndex = 0.001;
inline constexpr double kDefaultAbbeFraction = 0.005;  // 0.5 % of the Abbe value
inline constexpr double kDefaultSigmas = 2;

struct ToleranceSettings {
  // The limit of each kind where no line names the surface or gap.
  double defaults[kToleranceKinds] = {kDefaultRadiusFraction, kDefaultThickness, kDefaultIndex,
                                      kDefaultAbbeFraction};
  // A limit for one surface (radius) or gap (the others).
  struct Override {
    ToleranceKind kind = ToleranceKind::kRadius;
    int place = 0;
    double limit = 0;
  };
  std::vector<Override> overrides;
  Distribution distribution = Distribution::kNormal;
  double sigmas = kDefaultSigmas;  // for kNormal: the limits at this many standard deviations
  Criterion criterion;
  // The limit of the criterion (of its change, for focal length and back focus) whose yield
  // the statistics state: the share of trials within it.  NaN: none.
  double limit = NAN;
  // The Monte Carlo trials and their seed, where the command line does not give its own.
  uint64_t trials = 1000;
  uint64_t seed = 1;
  // The unit of the lens data's lengths, which turns the wavelengths into them.
  LengthUnit unit = LengthUnit::kMillimetre;
};

// Reads a tolerance file's text; false with `error` naming the line ("line 3: ...").
bool ParseToleranceSettings(const std::string& text, ToleranceSettings& settings,
                            std::string& error);

// One toleranced parameter of a lens.
struct Tolerance {
  ToleranceKind kind = ToleranceKind::kRadius;
  int place = 0;     // the surface (radius) or the gap after that surface
  double limit = 0;  // +-limit: a fraction (radius, Abbe), a length or an index
  // Fixed by kind and place, so that a trial's draws do not depend on which other parameters
  // are toleranced or in what order they are listed.
  uint32_t Key() const { return static_cast<uint32_t>(kind) * 64u + static_cast<uint32_t>(place); }
};

// The parameters of `lens` toleranced by `settings`, surface by surface; a limit of 0 leaves a
// parameter out.
std::vector<Tolerance> TolerancesOf(const LensSystem& lens, const ToleranceSettings& settings);

// Whether gap i (0..lastSurface) holds glass rather than air.
bool GapHoldsGlass(const LensSystem& lens, int i);

// The lens with each parameter moved by its change (a fraction or an amount as the tolerance
// takes it); a change of 0 leaves the parameter exactly as it was.
LensSystem PerturbedLens(const LensSystem& lens, const std::vector<Tolerance>& tolerances,
                         const std::vector<double>& changes);

// The words of a parameter ("Radius 3", "Thickness 2", "Index 1", "Abbe 5") and of its limit
// ("0.1 %", "0.05", "0.001").
std::string ToleranceName(const Tolerance& tolerance);
std::string LimitWords(const Tolerance& tolerance);
std::string CriterionName(const Criterion& criterion);
// The criterion as the tolerance file's criterion line names it ("wavefront", "mtf 25"), and
// the criterion such words name (false for words that name none).
std::string CriterionWords(const Criterion& criterion);
bool CriterionFromWords(const std::string& words, Criterion& criterion);
std::string CriterionUnit(const Criterion& criterion);
// Whether more of the criterion is better (the MTF).
inline bool HigherIsBetter(const Criterion& criterion) {
  return criterion.kind == CriterionKind::kMtf;
}
// Whether the criterion is judged by its change from the design (focal length, back focus)
// rather than by its value.
inline bool JudgedByChange(const Criterion& criterion) {
  return criterion.kind == CriterionKind::kFocalLength ||
         criterion.kind == CriterionKind::kBackFocus;
}

// The counter-based generator of the made values: a draw depends only on the seed, the trial
// and the parameter's key, so that trial k is the same on any number of threads, in any shard
// and in any order.  Uniform in [0, 1) from the 53 high bits of a 64-bit mix.
double UniformDraw(uint64_t seed, uint64_t trial, uint32_t key, uint32_t counter);
// The change of one parameter in one trial: within +-limit, uniform or cut-off normal.
double DrawChange(uint64_t seed, uint64_t trial, const Tolerance& tolerance,
                  Distribution distribution, double sigmas);

}  // namespace lumivane
