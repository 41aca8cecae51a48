#pragma once
// The words with which a report heads the parts of the analyses: what each was computed with,
// in full (the wavelengths in nanometres, a field angle in degrees, the rays of a spot).

#include <string>

#include "core/lens/lens_system.h"

namespace lumivane {

struct ImagedSystem;
struct ParaxialCheck;
struct WaveSettings;

// The report's head: the object ("at infinity, half-field 20.000000 degrees", "height 10.000000
// at 100.000000 before surface 1") and the aperture (the stop, the entrance pupil radius and the
// working f-number, or why there is none).
std::string ObjectWords(const LensSystem& lens);
std::string ApertureWords(const ImagedSystem& imaged, const ParaxialCheck& aperture);
// The system's wavelengths, which the head states when they are not F, d and C:
// "450.0, 550.0, 650.0 nm (short, middle, long)".
std::string WavelengthsWords(const LensSystem& lens);
// The image plane of the exact and wave analyses, which the head states when it is moved:
// "+0.023000 from the paraxial image".
std::string FocusWords(double focusShift);

// "d 587.5618 nm", "550.0 nm".
std::string BandText(const Wavelengths& wavelengths, WavelengthBand band);
// "wavelengths d 587.5618 nm, C 656.2725 nm and F 486.1327 nm".
std::string AllBandsText(const Wavelengths& wavelengths);
// "paraxial, wavelength d 587.5618 nm".
std::string ParaxialText(const Wavelengths& wavelengths);
// The half-field of an object at infinity, whose clear radius holds the tangent of the angle
// as the exact trace reads it, at relative field f.
double HalfFieldDegrees(const LensSystem& lens, double f);
// The object point of relative size f in words, as the exact screens ask for it.
std::string FieldWords(const LensSystem& lens, double f);
// What the exact analyses' settings lines leave to a report: the size of the object point
// ("field angle 20.00 degrees", "object height 3.50") and the rays of a spot (" (16 rays)").
std::string FieldExtent(const LensSystem& lens, double f);
std::string RaysText(int rings);
// The wave-optics settings: wavelength, field, pupil grid and unit.
std::string WaveSettingsText(const LensSystem& lens, const WaveSettings& settings);
// The same over the three wavelengths with their weights: "wavelengths F, d, C weighted
// equally, field ...".
std::string PolychromaticSettingsText(const LensSystem& lens, const WaveSettings& settings,
                                      const BandWeights& weights);

}  // namespace lumivane
