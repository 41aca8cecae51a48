// The names of the three bands: the Fraunhofer letter wherever a wavelength is exactly one of
// the lines (whichever band holds it), the value in nanometres anywhere else.

#include "core/lens/band_words.h"

#include <gtest/gtest.h>

#include <string>

namespace lumivane {
namespace {

constexpr WavelengthBand kShort = WavelengthBand::kShort;
constexpr WavelengthBand kMiddle = WavelengthBand::kMiddle;
constexpr WavelengthBand kLong = WavelengthBand::kLong;

constexpr Wavelengths kVisible = {450, 550, 650};

TEST(BandWords, TheFraunhoferLinesKeepTheirLetters) {
  const Wavelengths& w = kFraunhoferWavelengths;
  EXPECT_EQ(BandName(w, kShort), "F");
  EXPECT_EQ(BandName(w, kMiddle), "d");
  EXPECT_EQ(BandName(w, kLong), "C");
  EXPECT_EQ(BandWithWavelength(w, kShort, 1), "F 486.1 nm");
  EXPECT_EQ(BandWithWavelength(w, kMiddle, 1), "d 587.6 nm");
  EXPECT_EQ(BandWithWavelength(w, kLong, 4), "C 656.2725 nm");
  EXPECT_EQ(BandWords(w, kMiddle, 1), "d");
  EXPECT_EQ(ThreeBandsWords(w, 1), "F, d and C");
  EXPECT_EQ(ThreeBandsWords(w, 1, ", "), "F, d, C");
  EXPECT_EQ(ThreeBandValues(w, 1), "F 486.1, d 587.6, C 656.3 nm");
  EXPECT_EQ(ThreeBandValues(w, 4), "F 486.1327, d 587.5618, C 656.2725 nm");
}

// A band is named by the line its wavelength is, not by its place: the short band at the d
// line is d.  A hair off a line is a wavelength of its own.
TEST(BandWords, ALetterBelongsToTheWavelengthNotToTheBand) {
  const Wavelengths dAndC = {kMiddleWavelength, kLongWavelength, 700};
  EXPECT_EQ(BandName(dAndC, kShort), "d");
  EXPECT_EQ(BandName(dAndC, kMiddle), "C");
  EXPECT_EQ(BandName(dAndC, kLong), "700");
  EXPECT_EQ(ThreeBandsWords(dAndC, 1), "d, C and 700.0 nm");

  EXPECT_EQ(FraunhoferLetter(587.5618), 'd');
  EXPECT_EQ(FraunhoferLetter(587.5618 + 1e-9), 0);
  EXPECT_EQ(FraunhoferLetter(587.6), 0);
  const Wavelengths nearD = {kShortWavelength, 587.56, kLongWavelength};
  EXPECT_EQ(BandName(nearD, kMiddle), "587.6");
  EXPECT_EQ(BandWithWavelength(nearD, kMiddle, 4), "587.56 nm");
  EXPECT_EQ(ThreeBandsWords(nearD, 1), "F, 587.6 nm and C");
}

// Other wavelengths by value: a heading in at most one decimal without a ".0", a settings line
// and a report with at least one decimal and no trailing zeros beyond it.
TEST(BandWords, OtherWavelengthsByTheirValues) {
  const struct {
    double nanometres;
    const char* name;
    const char* settings;  // one decimal
    const char* report;    // up to four
  } cases[] = {
      {550, "550", "550.0 nm", "550.0 nm"},         {632.8, "632.8", "632.8 nm", "632.8 nm"},
      {632.816, "632.8", "632.8 nm", "632.816 nm"}, {1064.3, "1064.3", "1064.3 nm", "1064.3 nm"},
      {2499.96, "2500", "2500.0 nm", "2499.96 nm"},  // rounded up to a whole number
      {300, "300", "300.0 nm", "300.0 nm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nanometres);
    const Wavelengths w = {c.nanometres, c.nanometres, c.nanometres};
    EXPECT_EQ(BandName(w, kMiddle), c.name);
    EXPECT_EQ(BandWithWavelength(w, kMiddle, 1), c.settings);
    EXPECT_EQ(BandWords(w, kMiddle, 1), c.settings);
    EXPECT_EQ(BandWithWavelength(w, kMiddle, 4), c.report);
  }
  EXPECT_EQ(ThreeBandsWords(kVisible, 1), "450.0 nm, 550.0 nm and 650.0 nm");
  EXPECT_EQ(ThreeBandValues(kVisible, 4), "450.0, 550.0, 650.0 nm");
}

}  // namespace
}  // namespace lumivane
