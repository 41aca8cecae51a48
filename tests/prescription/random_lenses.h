#pragma once
// A seeded source of random lens systems that the program holds and its files must carry: one
// to 25 surfaces, curved and plane, thin lenses between equal media, glasses of the catalogue
// (with their makers' dispersion), model glasses of a catalogue glass's numbers and of any
// numbers, the wavelengths F, d and C or others (three, two alike, one for all), objects at
// infinity and at a distance, in the three kinds of values a system meets: typed (a few digits),
// computed (every digit) and read from a system file (six-byte reals).  Every system is valid:
// positive indices, Abbe values and clear radii, no clear radius beyond the hemisphere of its
// surface, field angles below 90 degrees, wavelengths short to long within 300 to 2500 nm.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/files/real6.h"
#include "core/lens/lens_system.h"
#include "core/prescription/glass_catalog.h"

namespace lumivane::prescription_testing {

enum class RandomValues {
  kTyped,      // short decimals, as typed at a prompt or copied from a table
  kArbitrary,  // every digit, as the program computes them (an optimization, a scaling)
  kSixByte,    // as a system file holds them: every value a six-byte real
};

inline constexpr std::array<RandomValues, 3> kAllRandomValues = {
    RandomValues::kTyped, RandomValues::kArbitrary, RandomValues::kSixByte};

inline const char* Name(RandomValues values) {
  switch (values) {
    case RandomValues::kTyped:
      return "typed";
    case RandomValues::kArbitrary:
      return "arbitrary";
    case RandomValues::kSixByte:
      return "six-byte";
  }
  return "";
}

class RandomLenses {
 public:
  explicit RandomLenses(uint64_t seed) : random_(seed) {}

  LensSystem Next(RandomValues values) {
    values_ = values;
    LensSystem lens;
    // Mostly short systems, now and then one as long as the program holds.
    const int n = Chance(0.1) ? Whole(13, kMaxLastSurface) : Whole(1, 12);
    lens.lastSurface = static_cast<int16_t>(n);
    // The wavelengths first, so that every glass's indices are those at them.
    if (Chance(0.3)) {
      Wavelengths wavelengths;
      for (double& nm : wavelengths) nm = Value(Uniform(400, 1700));
      std::sort(wavelengths.begin(), wavelengths.end());
      if (Chance(0.2)) wavelengths = {wavelengths[1], wavelengths[1], wavelengths[1]};
      if (Chance(0.1)) wavelengths[1] = wavelengths[0];
      SetWavelengths(lens, wavelengths);
    }
    const double kind = Uniform(0, 1);
    if (kind < 0.45) {  // at infinity, as the program holds it
      lens.separation[0] = 1.0E10;
      lens.clrad[0] = Value(std::tan(Uniform(0, 40) * kPi / 180));
    } else if (kind < 0.55) {  // far enough to count as infinite, given by its field angle
      lens.separation[0] = Value(Sign() * Uniform(1.0E6, 1.0E9));
      lens.clrad[0] = Value(std::tan(Uniform(-30, 30) * kPi / 180));
    } else {  // at a distance (a virtual object now and then), given by its height
      lens.separation[0] = Value(Chance(0.1) ? -Uniform(5, 500) : Uniform(1, 2000));
      lens.clrad[0] = Value(Uniform(-50, 50));
    }
    Medium(lens, 0, Chance(0.9));
    // A system typed without its openings has them all 0, closed.
    const bool openings = Chance(0.97);
    for (int i = 1; i <= n; ++i) {
      if (Chance(0.1))  // the same medium again: a thin lens in it, or a plane between
        SameMedium(lens, i);
      else
        Medium(lens, i, Chance(0.4));
      lens.separation[i] = Chance(0.05) ? 0 : Value(Uniform(0.05, 60));
      // Equal at the middle wavelength, as the paraxial work sees them.
      const bool equalMedia = lens.nMiddle[i - 1] == lens.nMiddle[i];
      if (equalMedia) {
        // The program holds a thin lens's power here, or the surface is a plane opening.
        lens.curv[i] = Chance(0.7) ? Value(Sign() * Uniform(0.001, 0.1)) : 0;
        lens.clrad[i] = Value(Uniform(0.5, 60));
      } else if (Chance(0.15)) {
        lens.curv[i] = 0;
        lens.clrad[i] = Value(Uniform(0.5, 60));
      } else {
        const double radius = Sign() * Uniform(5, 2000);
        lens.curv[i] = Value(1 / radius);
        // Within the hemisphere, which no opening of a sphere exceeds: 0.7 of it at most, which
        // the rounding of a typed value to a single digit can raise by a third.
        const double hemisphere = std::fabs(1 / lens.curv[i]);
        lens.clrad[i] = Value(std::min(hemisphere, 60.0) * Uniform(0.05, 0.7));
      }
    }
    for (int i = 1; i <= n; ++i) {
      if (!openings || Chance(0.01)) lens.clrad[i] = 0;
    }
    // The image surface: mostly a plane, with the image size of an earlier computation or none.
    lens.curv[n + 1] = Chance(0.8) ? 0 : Value(1 / (Sign() * Uniform(20, 2000)));
    lens.clrad[n + 1] = Chance(0.5) ? 0 : Value(Uniform(0, 40));
    for (int i = 0; i <= n + 1; ++i) ComputeDispersion(lens, i);
    return lens;
  }

 private:
  double Uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random_);
  }
  int Whole(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool Chance(double p) { return Uniform(0, 1) < p; }
  double Sign() { return Chance(0.5) ? -1 : 1; }

  // `exact` as a value of the kind asked for.
  double Value(double exact) {
    switch (values_) {
      case RandomValues::kTyped: {
        const int digits = Whole(1, 6);
        char text[40];
        std::snprintf(text, sizeof text, "%.*g", digits, exact);
        return std::strtod(text, nullptr);
      }
      case RandomValues::kArbitrary:
        return exact;
      case RandomValues::kSixByte:
        return DecodeReal6(*EncodeReal6(exact));
    }
    return exact;
  }

  // The medium after surface i: air, a catalogue glass, a model glass of a catalogue glass's
  // numbers (which must go out as numbers: by name it would come back as the real glass), or a
  // model glass of any numbers.
  void Medium(LensSystem& lens, int i, bool air) {
    if (air) {
      SetGlass(lens, i, 1, 0);
      return;
    }
    const std::vector<Glass>& catalogue = GlassCatalogue();
    const Glass& glass = catalogue[Whole(0, static_cast<int>(catalogue.size()) - 1)];
    const double kind = Uniform(0, 1);
    if (kind < 0.35) {
      SetGlass(lens, i, glass);
    } else if (kind < 0.6) {
      const bool sixByte = values_ == RandomValues::kSixByte;
      SetGlass(lens, i, sixByte ? Value(glass.nd) : glass.nd, sixByte ? Value(glass.vd) : glass.vd);
    } else {
      SetGlass(lens, i, Value(Uniform(1.3, 2.1)), Value(Uniform(15, 95)));
    }
  }

  // The medium before surface i after it as well; now and then, beside a catalogue glass, a
  // model glass of its nd and V, which is the same medium at d (a thin lens between them) but
  // not at other wavelengths.
  void SameMedium(LensSystem& lens, int i) {
    if (lens.catalogueGlass[i - 1] != kModelGlass && Chance(0.7))
      SetCatalogueGlass(lens, i, lens.catalogueGlass[i - 1]);
    else
      SetGlass(lens, i, lens.nd[i - 1], lens.abbe[i - 1]);
  }

  std::mt19937_64 random_;
  RandomValues values_ = RandomValues::kTyped;
};

}  // namespace lumivane::prescription_testing
