#pragma once
// How the program names the three wavelengths of a system, in every table, settings line,
// report and picture.  A band whose wavelength is exactly one of the Fraunhofer lines F, d or C
// is named by that line's letter, as the program always has; a band at any other wavelength is
// named by its value in nanometres.

#include <string>
#include <string_view>

#include "core/lens/lens_system.h"

namespace lumivane {

// The Fraunhofer line a wavelength (nm) is exactly: 'F', 'd' or 'C'; 0 for any other.
char FraunhoferLetter(double nanometres);

// A wavelength (nm) in up to `decimals` decimals, trailing zeros after the first dropped:
// "550.0", "587.5618".
std::string WavelengthText(double nanometres, int decimals);

// A band in a column heading, where room is short: its letter ("d"), or its wavelength in at
// most one decimal, a ".0" left out ("550", "632.8").
std::string BandName(const Wavelengths& wavelengths, WavelengthBand band);

// A band with its wavelength in up to `decimals` decimals (trailing zeros after the first
// dropped), without the unit: "d 587.6" at a Fraunhofer line, "550.0" elsewhere.
std::string BandValue(const Wavelengths& wavelengths, WavelengthBand band, int decimals);

// The same with the unit: "d 587.6 nm", "550.0 nm".
std::string BandWithWavelength(const Wavelengths& wavelengths, WavelengthBand band, int decimals);

// A band in a sentence: its letter alone ("d"), or its wavelength with the unit ("550.0 nm").
std::string BandWords(const Wavelengths& wavelengths, WavelengthBand band, int decimals);

// The three bands in a sentence, short to long, the last joined by `lastJoin`:
// "F, d and C", "450.0 nm, 550.0 nm and 650.0 nm".
std::string ThreeBandsWords(const Wavelengths& wavelengths, int decimals,
                            std::string_view lastJoin = " and ");

// The three bands' values short to long, with one unit: "F 486.1, d 587.6, C 656.3 nm",
// "450.0, 550.0, 650.0 nm".
std::string ThreeBandValues(const Wavelengths& wavelengths, int decimals);

// The three weights short to long, each to four significant digits: "1 : 2 : 1".
std::string BandWeightsText(const BandWeights& weights);

}  // namespace lumivane
