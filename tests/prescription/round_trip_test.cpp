// Lens files written and read again: what a writer gives, its reader takes, with every value as
// it was, and a second trip writes the same file.  Thousands of random systems of every kind
// (random_lenses.h), and the systems real use found.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/files/real6.h"
#include "core/files/system_file.h"
#include "core/prescription/lens_format.h"
#include "core/prescription/text_prescription.h"
#include "prescription/prescription_fixtures.h"
#include "prescription/random_lenses.h"

namespace lumivane {
namespace {

using namespace prescription_testing;

// Systems of each kind of values, per format: enough to meet the rare ones (one random system
// in 150 wrote a .zmx file its reader refused).
constexpr int kLensesPerKind = 1500;

std::string Text(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Writes `lens` in `format` and reads it back, both of which must succeed.
struct Trip {
  std::string text;
  LensRead read;
};

Trip Travel(const LensSystem& lens, LensFileFormat format) {
  Trip trip;
  const LensFileBytes written = WriteLensFile(lens, format);
  EXPECT_TRUE(written.bytes.has_value()) << written.error;
  if (!written.bytes) return trip;
  trip.text = Text(*written.bytes);
  trip.read = ReadAnyLensFile(*written.bytes);
  EXPECT_TRUE(trip.read.ok()) << trip.read.error << "\n" << trip.text;
  return trip;
}

// How closely a value must come back.
enum class Fidelity {
  kSameDouble,
  kSameSixByteReal,  // a value that is a six-byte real as the same six-byte real, others exactly
};

bool SameValue(double actual, double expected, Fidelity fidelity) {
  const std::optional<Real6Bytes> bytes = EncodeReal6(expected);
  if (fidelity == Fidelity::kSameSixByteReal && bytes && DecodeReal6(*bytes) == expected)
    return EncodeReal6(actual) == bytes;
  return actual == expected;
}

std::string Digits(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// Each of the five values of every surface 0..N+1 of `actual` as `expected` holds it, to
// `fidelity`.  `widened`: a clear radius may have grown (the .zmx reader opens up what cuts the
// beam), never shrunk.
void ExpectGivesBack(const LensSystem& expected, const LensSystem& actual, Fidelity fidelity,
                     bool widened, const std::string& label) {
  ASSERT_EQ(expected.lastSurface, actual.lastSurface) << label;
  struct Named {
    const char* name;
    const SurfaceArray LensSystem::*array;
  };
  const Named arrays[] = {{"curv", &LensSystem::curv},
                          {"separation", &LensSystem::separation},
                          {"clrad", &LensSystem::clrad},
                          {"nd", &LensSystem::nd},
                          {"abbe", &LensSystem::abbe}};
  const int n = expected.lastSurface;
  for (const Named& named : arrays) {
    for (int i = 0; i <= n + 1; ++i) {
      const double a = (expected.*named.array)[i];
      const double b = (actual.*named.array)[i];
      if (widened && named.array == &LensSystem::clrad && i >= 1 && i <= n && b > a) continue;
      EXPECT_TRUE(SameValue(b, a, fidelity)) << label << ": " << named.name << "[" << i << "] "
                                             << Digits(a) << " came back as " << Digits(b);
    }
  }
  // Catalogue glasses as catalogue glasses, model glasses as model glasses.
  EXPECT_EQ(actual.catalogueGlass, expected.catalogueGlass) << label;
  for (int k = 0; k < 3; ++k)
    EXPECT_TRUE(SameValue(actual.wavelengths[k], expected.wavelengths[k], fidelity))
        << label << ": wavelength " << k << " " << Digits(expected.wavelengths[k])
        << " came back as " << Digits(actual.wavelengths[k]);
  // A glass that came back with the same values at the same wavelengths has the same indices:
  // they were worked out again at the wavelengths read, not before them.
  for (int i = 0; i <= n + 1; ++i) {
    if (actual.wavelengths != expected.wavelengths || actual.nd[i] != expected.nd[i] ||
        actual.abbe[i] != expected.abbe[i])
      continue;
    for (const SurfaceArray LensSystem::*index :
         {&LensSystem::nShort, &LensSystem::nMiddle, &LensSystem::nLong})
      EXPECT_EQ((actual.*index)[i], (expected.*index)[i]) << label << ": an index of gap " << i;
  }
}

// Text prescriptions keep every value exactly: a typed or computed value as the same double, a
// system file's value as the same six-byte real (so written as briefly as it was typed), and
// the text written again is the same.
TEST(RoundTrip, EveryRandomSystemComesBackFromItsTextPrescription) {
  RandomLenses random(20240611);
  for (RandomValues values : kAllRandomValues) {
    for (int k = 0; k < kLensesPerKind; ++k) {
      LensSystem lens = random.Next(values);
      // Some with the image plane moved from the located image, either way.
      if (k % 3 == 1) lens.focusShift = (k % 2 ? 1 : -1) * 0.0137 * (k + 1);
      const std::string label = std::string(Name(values)) + " system " + std::to_string(k);
      const Trip first = Travel(lens, LensFileFormat::kTextPrescription);
      ASSERT_TRUE(first.read.ok()) << label;
      EXPECT_TRUE(first.read.notes.empty()) << label << ": " << first.read.notes.front();
      ExpectGivesBack(lens, *first.read.lens, Fidelity::kSameSixByteReal, false, label);
      EXPECT_TRUE(
          SameValue(first.read.lens->focusShift, lens.focusShift, Fidelity::kSameSixByteReal))
          << label << ": focus " << Digits(lens.focusShift) << " came back as "
          << Digits(first.read.lens->focusShift);
      const Trip second = Travel(*first.read.lens, LensFileFormat::kTextPrescription);
      EXPECT_EQ(second.text, first.text) << label;
      if (values == RandomValues::kSixByte) {
        std::string error;
        EXPECT_EQ(EncodeSystem(*first.read.lens, error), EncodeSystem(lens, error)) << label;
      }
      ASSERT_FALSE(HasFailure()) << label << "\n" << first.text;
    }
  }
}

// .zmx files keep every value exactly, but for an opening that cuts the system's own full-field
// beam, which comes back widened.  What comes back is written again as the same file and read
// as the same system.
TEST(RoundTrip, EveryRandomSystemComesBackFromItsZmxFile) {
  RandomLenses random(19700101);
  for (RandomValues values : kAllRandomValues) {
    for (int k = 0; k < kLensesPerKind; ++k) {
      const LensSystem lens = random.Next(values);
      const std::string label = std::string(Name(values)) + " system " + std::to_string(k);
      const Trip first = Travel(lens, LensFileFormat::kZmx);
      ASSERT_TRUE(first.read.ok()) << label;
      ExpectGivesBack(lens, *first.read.lens, Fidelity::kSameDouble, true, label);
      const Trip second = Travel(*first.read.lens, LensFileFormat::kZmx);
      ASSERT_TRUE(second.read.ok()) << label;
      ExpectGivesBack(*first.read.lens, *second.read.lens, Fidelity::kSameDouble, false, label);
      if (first.read.notes.empty()) {
        EXPECT_EQ(second.text, first.text) << label;
      }
      const Trip third = Travel(*second.read.lens, LensFileFormat::kZmx);
      EXPECT_EQ(third.text, second.text) << label;
      ASSERT_FALSE(HasFailure()) << label << "\n" << first.text;
    }
  }
}

// Every glass of the catalogue goes out by name and comes back as that glass, in both formats,
// at F, d and C and at other wavelengths.  Makers that write a space in a name (OHARA's S-BAL 2)
// have it written without the space, one word in a line; a name two makers use goes out with
// its maker in a text (SCHOTT:F2), in a .zmx file bare with the maker in GCAT.
TEST(RoundTrip, EveryCatalogueGlassTravelsByName) {
  int spaced = 0;
  for (const Glass& glass : GlassCatalogue()) {
    std::string word(glass.name);
    word.erase(std::remove(word.begin(), word.end(), ' '), word.end());
    if (word.size() != glass.name.size()) ++spaced;
    LensSystem lens;
    lens.lastSurface = 2;
    lens.separation[0] = 1.0E10;
    lens.curv[1] = 0.02;
    lens.curv[2] = -0.02;
    lens.separation[1] = 5;
    lens.separation[2] = 40;
    lens.clrad[1] = lens.clrad[2] = 10;
    SetGlass(lens, 1, glass);
    ASSERT_EQ(lens.catalogueGlass[1], glass.entry) << glass.name;
    for (const Wavelengths& wavelengths : {kFraunhoferWavelengths, Wavelengths{450, 550, 650}}) {
      ASSERT_TRUE(SetWavelengths(lens, wavelengths));
      for (LensFileFormat format : {LensFileFormat::kTextPrescription, LensFileFormat::kZmx}) {
        const Trip trip = Travel(lens, format);
        ASSERT_TRUE(trip.read.ok()) << glass.name;
        const std::string named = format == LensFileFormat::kZmx ? "  GLAS " + word + " 0 0 "
                                                                 : " " + GlassKey(glass) + " ";
        EXPECT_NE(trip.text.find(named), std::string::npos) << glass.name << trip.text;
        EXPECT_EQ(trip.read.lens->catalogueGlass, lens.catalogueGlass) << glass.name;
        EXPECT_EQ(trip.read.lens->nMiddle[1], lens.nMiddle[1]) << glass.name;
        EXPECT_EQ(trip.read.lens->wavelengths, wavelengths) << glass.name;
        ASSERT_FALSE(HasFailure()) << glass.name << "\n" << trip.text;
      }
    }
  }
  EXPECT_GT(spaced, 10);  // OHARA's S-BAL 2, S-LAH 51, ...
}

// Systems whose .zmx file the reader refused: where the program finds no entrance pupil of
// some size, the file gives the stop's own size (FLOA), and the openings come back as they are.
TEST(RoundTrip, SystemsWithoutAPupilComeBackFromTheirZmxFile) {
  const char* const prescriptions[] = {
      // A plane window in air before an object at infinity: no focus, so no stop the program
      // can find ("NO LENS SURFACE LIMITS THE AXIAL RAY").
      "object inf field 16.2\ninf 20.8 AIR 9.9\n",
      // Typed without its openings: every one closed, an entrance pupil of radius 0.
      "object inf field 5\n50 5 N-BK7 0\n-50 40 AIR 0\n",
      "object 200 height 3\n50 5 N-BK7 10\n-50 40 AIR 0\n",
      // The stop in the rear focal plane of the lens: the entrance pupil at infinity.
      "object 500 height 10\npower=0.01 100 AIR 50\ninf 50 AIR 5\n",
  };
  for (const char* prescription : prescriptions) {
    const LensRead typed = ReadTextPrescription(prescription);
    ASSERT_TRUE(typed.ok()) << typed.error;
    const Trip first = Travel(*typed.lens, LensFileFormat::kZmx);
    ASSERT_TRUE(first.read.ok()) << prescription;
    EXPECT_NE(first.text.find("\nFLOA\n"), std::string::npos) << first.text;
    EXPECT_TRUE(first.read.notes.empty()) << prescription << first.read.notes.front();
    ExpectGivesBack(*typed.lens, *first.read.lens, Fidelity::kSameDouble, false, prescription);
    EXPECT_EQ(Travel(*first.read.lens, LensFileFormat::kZmx).text, first.text) << prescription;
  }
}

}  // namespace
}  // namespace lumivane
