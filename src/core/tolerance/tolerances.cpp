#include "core/tolerance/tolerances.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "core/prescription/text_lines.h"

namespace lumivane {
namespace {

const char* const kKindWords[kToleranceKinds] = {"radius", "thickness", "index", "abbe"};

// A limit or setting: a finite number of 0 or more, with '%' after it for a fraction given in
// percent where `percent` allows it.
bool ReadValue(const std::string& word, bool percent, double& value) {
  std::string digits = word;
  double scale = 1;
  if (percent && !digits.empty() && digits.back() == '%') {
    digits.pop_back();
    scale = 0.01;
  }
  if (digits.empty()) return false;
  char* end = nullptr;
  const double read = std::strtod(digits.c_str(), &end);
  if (end != digits.c_str() + digits.size() || !std::isfinite(read) || read < 0) return false;
  value = read * scale;
  return true;
}

bool ReadPlace(const std::string& word, int& place) {
  char* end = nullptr;
  const long read = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || *end != '\0' || read < 0 || read > kMaxLastSurface) return false;
  place = static_cast<int>(read);
  return true;
}

// SplitMix64's finaliser (Steele, Lea and Flood, 2014): a bijection of 64-bit words whose
// output bits each depend on every input bit.
uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace

bool ParseToleranceSettings(const std::string& text, ToleranceSettings& settings,
                            std::string& error) {
  ToleranceSettings read;
  bool fieldsGiven = false;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream wordStream(line);
    std::vector<std::string> words;
    for (std::string word; wordStream >> word;) words.push_back(word);
    if (words.empty()) continue;
    auto fail = [&](const std::string& problem) {
      error = "line " + std::to_string(number) + ": " + problem;
      return false;
    };
    const std::string& key = words[0];
    int kind = -1;
    for (int k = 0; k < kToleranceKinds; ++k)
      if (key == kKindWords[k]) kind = k;
    if (kind >= 0) {
      const bool percent = kind == 0 || kind == 3;
      const char* what = percent ? "a fraction below 1 (0.001 or 0.1%)" : "a number of 0 or more";
      // A fraction of a radius or an Abbe value of 1 or more would take it to 0.
      auto readLimit = [&](const std::string& word, double& limit) {
        return ReadValue(word, percent, limit) && (!percent || limit < 1);
      };
      if (words.size() == 2) {
        if (!readLimit(words[1], read.defaults[kind]))
          return fail(key + " wants " + std::string(what) + ", not " + words[1]);
      } else if (words.size() == 3) {
        ToleranceSettings::Override one;
        one.kind = static_cast<ToleranceKind>(kind);
        if (!ReadPlace(words[1], one.place))
          return fail(key + ": no surface " + words[1] + " (0.." + std::to_string(kMaxLastSurface) +
                      ")");
        if (!readLimit(words[2], one.limit))
          return fail(key + " " + words[1] + " wants " + std::string(what) + ", not " + words[2]);
        read.overrides.push_back(one);
      } else {
        return fail(key + " takes a limit, or a surface and a limit");
      }
    } else if (key == "distribution") {
      if (words.size() == 2 && words[1] == "uniform") {
        read.distribution = Distribution::kUniform;
      } else if ((words.size() == 2 || words.size() == 3) && words[1] == "normal") {
        read.distribution = Distribution::kNormal;
        read.sigmas = kDefaultSigmas;
        if (words.size() == 3 &&
            (!ReadValue(words[2], false, read.sigmas) || read.sigmas < 0.5 || read.sigmas > 6))
          return fail("normal wants the limits' standard deviations, 0.5 to 6, not " + words[2]);
      } else {
        return fail("distribution is uniform, or normal with the limits' standard deviations");
      }
    } else if (key == "criterion") {
      Criterion& c = read.criterion;
      const std::string kind2 = words.size() > 1 ? words[1] : "";
      if (kind2 == "wavefront" && words.size() == 2) {
        c.kind = CriterionKind::kWavefront;
      } else if (kind2 == "spot" && words.size() == 2) {
        c.kind = CriterionKind::kSpot;
      } else if (kind2 == "mtf" && words.size() == 3) {
        c.kind = CriterionKind::kMtf;
        if (!ReadValue(words[2], false, c.frequency) || !(c.frequency > 0))
          return fail("mtf wants a frequency above 0 (cycles per lens unit), not " + words[2]);
      } else if (kind2 == "focal" && words.size() == 2) {
        c.kind = CriterionKind::kFocalLength;
      } else if (kind2 == "backfocus" && words.size() == 2) {
        c.kind = CriterionKind::kBackFocus;
      } else {
        return fail("criterion is wavefront, spot, mtf FREQUENCY, focal or backfocus");
      }
    } else if (key == "field") {
      CriterionField field;
      if (words.size() < 2 || words.size() > 3 || !ReadValue(words[1], false, field.field) ||
          field.field > 1 ||
          (words.size() == 3 && (!ReadValue(words[2], false, field.weight) || !(field.weight > 0))))
        return fail("field wants a relative field 0..1 and a weight above 0");
      if (!fieldsGiven) read.criterion.fields.clear();
      fieldsGiven = true;
      read.criterion.fields.push_back(field);
    } else if (key == "wavelengths") {
      if (words.size() != 2 || (words[1] != "middle" && words[1] != "all"))
        return fail("wavelengths is middle or all");
      read.criterion.polychromatic = words[1] == "all";
    } else if (key == "grid") {
      double grid = 0;
      if (words.size() != 2 || !ReadValue(words[1], false, grid) || grid != std::floor(grid) ||
          grid < 4 || grid > 256)
        return fail("grid wants the pupil grid's points across, 4 to 256");
      read.criterion.gridSize = static_cast<int>(grid);
    } else if (key == "unit") {
      const std::optional<LengthUnit> unit =
          words.size() == 2 ? LengthUnitOfName(words[1]) : std::nullopt;
      if (!unit) return fail("unit is mm, cm or in");
      read.unit = *unit;
    } else if (key == "trials" || key == "seed") {
      double count = 0;
      if (words.size() != 2 || words[1].find_first_not_of("0123456789") != std::string::npos ||
          words[1].size() > 18 || !ReadValue(words[1], false, count) ||
          (key == "trials" && (count < 1 || count > 1e9)))
        return fail(key == "trials" ? "trials wants a count of 1 to 1000000000"
                                    : "seed wants a whole number of 0 or more");
      (key == "trials" ? read.trials : read.seed) = std::strtoull(words[1].c_str(), nullptr, 10);
    } else if (key == "limit") {
      if (words.size() != 2 || !ReadValue(words[1], false, read.limit))
        return fail("limit wants the criterion's limit, a number of 0 or more");
    } else if (key == "refocus") {
      if (words.size() != 2 || (words[1] != "yes" && words[1] != "no"))
        return fail("refocus is yes or no");
      read.criterion.refocus = words[1] == "yes";
    } else {
      return fail("unknown setting " + key);
    }
  }
  settings = read;
  return true;
}

bool GapHoldsGlass(const LensSystem& lens, int i) {
  return lens.catalogueGlass[i] != kModelGlass || std::fabs(lens.nd[i]) != 1.0;
}

std::vector<Tolerance> TolerancesOf(const LensSystem& lens, const ToleranceSettings& settings) {
  std::vector<Tolerance> tolerances;
  auto limitOf = [&](ToleranceKind kind, int place) {
    double limit = settings.defaults[static_cast<int>(kind)];
    for (const ToleranceSettings::Override& one : settings.overrides)
      if (one.kind == kind && one.place == place) limit = one.limit;
    return limit;
  };
  auto add = [&](ToleranceKind kind, int place) {
    const double limit = limitOf(kind, place);
    if (limit > 0) tolerances.push_back({kind, place, limit});
  };
  const int n = lens.lastSurface;
  for (int i = 1; i <= n; ++i) {
    if (lens.curv[i] != 0) add(ToleranceKind::kRadius, i);
    if (i < n && std::fabs(lens.separation[i]) < kInfinity) add(ToleranceKind::kThickness, i);
    if (i < n && GapHoldsGlass(lens, i)) {
      add(ToleranceKind::kIndex, i);
      add(ToleranceKind::kAbbe, i);
    }
  }
  return tolerances;
}

LensSystem PerturbedLens(const LensSystem& lens, const std::vector<Tolerance>& tolerances,
                         const std::vector<double>& changes) {
  LensSystem made = lens;
  // A gap's index and Abbe changes together: nd' = nd + dn, V' = V (1 + dV), and the indices
  // at the other wavelengths keep their places about nd, scaled with the dispersion
  // (nd' - 1) / V' against (nd - 1) / V.
  std::array<double, kEntries> indexChange{}, abbeChange{};
  for (size_t t = 0; t < tolerances.size(); ++t) {
    const Tolerance& tolerance = tolerances[t];
    const double change = changes[t];
    if (change == 0) continue;
    const int i = tolerance.place;
    switch (tolerance.kind) {
      case ToleranceKind::kRadius:
        made.curv[i] = lens.curv[i] / (1 + change);
        break;
      case ToleranceKind::kThickness:
        // Along the light: a separation crossed backwards (after a mirror) is negative.
        made.separation[i] = lens.separation[i] + (lens.separation[i] < 0 ? -change : change);
        break;
      case ToleranceKind::kIndex:
        indexChange[i] = change;
        break;
      case ToleranceKind::kAbbe:
        abbeChange[i] = change;
        break;
    }
  }
  for (int i = 0; i < kEntries; ++i) {
    if (indexChange[i] == 0 && abbeChange[i] == 0) continue;
    // The index of a medium the light crosses backwards is negative: its magnitude changes.
    const double sign = lens.nd[i] < 0 ? -1 : 1;
    const double nd = lens.nd[i] * sign, middle = lens.nMiddle[i] * sign;
    const double ndMade = nd + indexChange[i];
    const double abbeMade = lens.abbe[i] * (1 + abbeChange[i]);
    // A glass without dispersion (V of 0 stands for none) keeps its indices together.
    const double scale = lens.abbe[i] > 0 && nd != 1 && abbeMade > 0
                             ? ((ndMade - 1) / abbeMade) / ((nd - 1) / lens.abbe[i])
                             : 1;
    const double middleMade = middle + indexChange[i];
    made.nd[i] = sign * ndMade;
    made.abbe[i] = abbeMade;
    made.nMiddle[i] = sign * middleMade;
    made.nShort[i] = sign * (middleMade + scale * (lens.nShort[i] * sign - middle));
    made.nLong[i] = sign * (middleMade + scale * (lens.nLong[i] * sign - middle));
    made.dispersion[i] = made.nShort[i] - made.nLong[i];
    // The made glass is no longer the catalogue's.
    made.catalogueGlass[i] = kModelGlass;
  }
  return made;
}

std::string ToleranceName(const Tolerance& tolerance) {
  static const char* const kNames[kToleranceKinds] = {"Radius", "Thickness", "Index", "Abbe"};
  return std::string(kNames[static_cast<int>(tolerance.kind)]) + " " +
         std::to_string(tolerance.place);
}

std::string LimitWords(const Tolerance& tolerance) {
  if (tolerance.kind == ToleranceKind::kRadius || tolerance.kind == ToleranceKind::kAbbe)
    return ShortNumber(tolerance.limit * 100) + " %";
  return ShortNumber(tolerance.limit);
}

std::string CriterionName(const Criterion& criterion) {
  switch (criterion.kind) {
    case CriterionKind::kWavefront:
      return "rms wavefront error";
    case CriterionKind::kSpot:
      return "rms spot radius";
    case CriterionKind::kMtf:
      return "MTF at " + ShortNumber(criterion.frequency) + " cycles per unit";
    case CriterionKind::kFocalLength:
      return "focal length";
    case CriterionKind::kBackFocus:
      return "back focus";
  }
  return "";
}

std::string CriterionWords(const Criterion& criterion) {
  switch (criterion.kind) {
    case CriterionKind::kWavefront:
      return "wavefront";
    case CriterionKind::kSpot:
      return "spot";
    case CriterionKind::kMtf: {
      char text[40];
      std::snprintf(text, sizeof text, "mtf %.17g", criterion.frequency);
      return text;
    }
    case CriterionKind::kFocalLength:
      return "focal";
    case CriterionKind::kBackFocus:
      return "backfocus";
  }
  return "";
}

bool CriterionFromWords(const std::string& words, Criterion& criterion) {
  ToleranceSettings settings;
  std::string error;
  if (words.find('\n') != std::string::npos ||
      !ParseToleranceSettings("criterion " + words, settings, error))
    return false;
  criterion = settings.criterion;
  return true;
}

std::string CriterionUnit(const Criterion& criterion) {
  switch (criterion.kind) {
    case CriterionKind::kWavefront:
      return "waves";
    case CriterionKind::kMtf:
      return "";
    default:
      return "lens units";
  }
}

double UniformDraw(uint64_t seed, uint64_t trial, uint32_t key, uint32_t counter) {
  const uint64_t word =
      Mix(Mix(Mix(seed) ^ trial) ^ ((static_cast<uint64_t>(key) << 32) | counter));
  return static_cast<double>(word >> 11) * 0x1.0p-53;
}

double DrawChange(uint64_t seed, uint64_t trial, const Tolerance& tolerance,
                  Distribution distribution, double sigmas) {
  if (distribution == Distribution::kUniform)
    return tolerance.limit * (2 * UniformDraw(seed, trial, tolerance.Key(), 0) - 1);
  // Box and Muller's normal deviate from two uniform ones, drawn again (on the next counters)
  // while it falls outside the limits.
  const double sigma = tolerance.limit / sigmas;
  for (uint32_t counter = 0;; counter += 2) {
    const double u1 = 1 - UniformDraw(seed, trial, tolerance.Key(), counter);  // in (0, 1]
    const double u2 = UniformDraw(seed, trial, tolerance.Key(), counter + 1);
    const double normal = std::sqrt(-2 * std::log(u1)) * std::cos(2 * kPi * u2);
    const double change = sigma * normal;
    if (std::fabs(change) <= tolerance.limit) return change;
    if (counter > 2000) return std::clamp(change, -tolerance.limit, tolerance.limit);
  }
}

}  // namespace lumivane
