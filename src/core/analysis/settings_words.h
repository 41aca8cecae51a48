#pragma once
// The settings line of the exact analyses, worded once: what a result was computed with
// (wavelength, field, rings), as the printouts write it on their second line.  The report heads
// its sections of the same analyses with these lines and may add facts of its own after them.

#include <string>
#include <string_view>

#include "core/lens/lens_system.h"

namespace lumivane {

// The Fraunhofer line of a band: 'F', 'd' or 'C'.
char BandLetter(WavelengthBand band);
// A wavelength band by its line and wavelength: "d 587.6 nm".
std::string WavelengthSetting(WavelengthBand band);
// A value in a settings line: at least two decimals, more when it has them, up to six.
std::string SettingNumber(double value);
// "relative field 0.70": the relative object height, or field angle for an object at infinity.
std::string FieldSetting(double relativeField);
// What the analyses traced at all three wavelengths say.
inline constexpr std::string_view kThreeWavelengthsSetting = "F, d and C";

// The settings lines of the exact analyses, one function each.
// A single ray (an absolute trace: its start is the listing's first line).
std::string ExactRaySettings(WavelengthBand band);
// A relative trace: the wavelength, the relative field and the point in the entrance pupil (its
// relative height, and its position angle in radians, written in degrees).
std::string RelativeRaySettings(WavelengthBand band, double relativeField, double relPupilHeight,
                                double pupilAngle);
// Longitudinal spherical aberration.
std::string LsaSettings();
// A ray fan of the object point of relative size f.
std::string RayFanSettings(double relativeField);
// The astigmatism and distortion tables, over the whole field at d.
std::string FieldTableSettings();
// A spot diagram of `rings` rings.
std::string SpotSettings(WavelengthBand band, double relativeField, int rings);

}  // namespace lumivane
