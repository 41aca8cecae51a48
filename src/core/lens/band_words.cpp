/*
 * Builds the text for wavelengths, bands and band weights. The band functions look up the
 * wavelength by the band's position and ask whether it is exactly a Fraunhofer line, which decides
 * between a letter and a number. The longer forms are put together from the shorter ones, so a
 * change to the number format or to the letter test reaches them all.
 */
#include "core/lens/band_words.h"

#include <cstdio>

#include "core/text/number_format.h"

namespace lumivane {
namespace {

// A wavelength in up to `most` decimals, trailing zeros dropped down to `least` decimals (and
// the point with them when `least` is 0).
std::string WavelengthNumber(double nanometres, int most, int least) {
  std::string text = Fixed(nanometres, 1, most);
  const size_t point = text.find('.');
  // Without a point there are no decimals to trim, and going on would eat zeros of the whole
  // number, turning 550 into 55.
  if (point == std::string::npos) return text;
  while (text.size() > point + 1 + least && text.back() == '0') text.pop_back();
  // Reached with a bare point only when `least` is 0: "550.0" is cut to "550." and then to "550".
  if (text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

char FraunhoferLetter(double nanometres) {
  // The comparisons are exact on purpose: a wavelength entered as 587.6 is not the d line and is
  // shown as a number.
  if (nanometres == kShortWavelength) return 'F';
  if (nanometres == kMiddleWavelength) return 'd';
  if (nanometres == kLongWavelength) return 'C';
  return 0;
}

std::string WavelengthText(double nanometres, int decimals) {
  return WavelengthNumber(nanometres, decimals, 1);
}

std::string BandName(const Wavelengths& wavelengths, WavelengthBand band) {
  const double nanometres = wavelengths[static_cast<int>(band)];
  // The 0 returned for any other wavelength counts as false, so the number below is used.
  if (const char letter = FraunhoferLetter(nanometres)) return std::string(1, letter);
  return WavelengthNumber(nanometres, 1, 0);
}

std::string BandValue(const Wavelengths& wavelengths, WavelengthBand band, int decimals) {
  const double nanometres = wavelengths[static_cast<int>(band)];
  const std::string number = WavelengthText(nanometres, decimals);
  if (const char letter = FraunhoferLetter(nanometres))
    return std::string(1, letter) + ' ' + number;
  return number;
}

std::string BandWithWavelength(const Wavelengths& wavelengths, WavelengthBand band, int decimals) {
  return BandValue(wavelengths, band, decimals) + " nm";
}

std::string BandWords(const Wavelengths& wavelengths, WavelengthBand band, int decimals) {
  if (const char letter = FraunhoferLetter(wavelengths[static_cast<int>(band)]))
    return std::string(1, letter);
  return BandWithWavelength(wavelengths, band, decimals);
}

std::string ThreeBandsWords(const Wavelengths& wavelengths, int decimals,
                            std::string_view lastJoin) {
  return BandWords(wavelengths, WavelengthBand::kShort, decimals) + ", " +
         BandWords(wavelengths, WavelengthBand::kMiddle, decimals) + std::string(lastJoin) +
         BandWords(wavelengths, WavelengthBand::kLong, decimals);
}

std::string ThreeBandValues(const Wavelengths& wavelengths, int decimals) {
  std::string text;
  for (const WavelengthBand band : kAllBands) {
    // The unit is left off each value and added once after the loop.
    if (!text.empty()) text += ", ";
    text += BandValue(wavelengths, band, decimals);
  }
  return text + " nm";
}

std::string BandWeightsText(const BandWeights& weights) {
  std::string text;
  for (int b = 0; b < 3; ++b) {
    char weight[32];
    // Four significant digits, not four decimals: 0.33333 becomes 0.3333, and 123456 switches to
    // exponent form, 1.235e+05.
    std::snprintf(weight, sizeof weight, "%.4g", weights[b]);
    text += (b > 0 ? " : " : "") + std::string(weight);
  }
  return text;
}

}  // namespace lumivane
