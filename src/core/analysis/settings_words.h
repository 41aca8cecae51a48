#pragma once
// The settings line of the exact analyses, worded once: what a result was computed with
// (wavelength, field, rings), as the printouts write it on their second line.  The report heads
// its sections of the same analyses with these lines and may add facts of its own after them.

#include <string>

#include "core/lens/lens_system.h"

namespace lumivane {

// The letter of a band's own Fraunhofer line, 'F', 'd' or 'C', whatever its wavelength: the
// band's name in the ids and file names of a report's parts, which stay the same for any
// wavelengths.  What a table or picture shows is core/lens/band_words.h.
char BandLetter(WavelengthBand band);
// A band by its wavelength: "d 587.6 nm", "550.0 nm".
std::string WavelengthSetting(const Wavelengths& wavelengths, WavelengthBand band);
// A value in a settings line: at least two decimals, more when it has them, up to six.
std::string SettingNumber(double value);
// "relative field 0.70": the relative object height, or field angle for an object at infinity.
std::string FieldSetting(double relativeField);
// What the analyses traced at all three wavelengths say: "F, d and C".
std::string ThreeWavelengthsSetting(const Wavelengths& wavelengths);

// ", focus shift +0.023" for an image plane moved from the paraxial image; empty for none.
std::string FocusSetting(double focusShift);

// The settings lines of the exact analyses, one function each.  Those that trace to the image
// plane name a focus shift last.
// A single ray (an absolute trace: its start is the listing's first line).
std::string ExactRaySettings(const Wavelengths& wavelengths, WavelengthBand band);
// A relative trace: the wavelength, the relative field and the point in the entrance pupil (its
// relative height, and its position angle in radians, written in degrees).
std::string RelativeRaySettings(const Wavelengths& wavelengths, WavelengthBand band,
                                double relativeField, double relPupilHeight, double pupilAngle);
// Longitudinal spherical aberration.
std::string LsaSettings(const LensSystem& lens);
// A ray fan of the object point of relative size f.
std::string RayFanSettings(const LensSystem& lens, double relativeField);
// The astigmatism and distortion tables, over the whole field at the middle wavelength.
std::string FieldTableSettings(const LensSystem& lens);
// A spot diagram of `rings` rings.
std::string SpotSettings(const LensSystem& lens, WavelengthBand band, double relativeField,
                         int rings);

}  // namespace lumivane
