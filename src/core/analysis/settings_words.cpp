#include "core/analysis/settings_words.h"

#include "core/lens/band_words.h"
#include "core/text/number_format.h"
#include "core/wave/optical_path.h"

namespace lumivane {

char BandLetter(WavelengthBand band) {
  switch (band) {
    case WavelengthBand::kShort:
      return 'F';
    case WavelengthBand::kLong:
      return 'C';
    default:
      return 'd';
  }
}

std::string WavelengthSetting(const Wavelengths& wavelengths, WavelengthBand band) {
  return BandWithWavelength(wavelengths, band, 1);
}

std::string ThreeWavelengthsSetting(const Wavelengths& wavelengths) {
  return ThreeBandsWords(wavelengths, 1);
}

std::string SettingNumber(double value) {
  std::string text = Fixed(value, 1, 6);
  // Trailing zeros beyond the second decimal say nothing.
  const size_t point = text.find('.');
  if (point != std::string::npos && text.find('E') == std::string::npos)
    while (text.size() > point + 3 && text.back() == '0') text.pop_back();
  return text;
}

std::string FieldSetting(double relativeField) {
  return "relative field " + SettingNumber(relativeField);
}

std::string ExactRaySettings(const Wavelengths& wavelengths, WavelengthBand band) {
  return WavelengthSetting(wavelengths, band);
}

std::string RelativeRaySettings(const Wavelengths& wavelengths, WavelengthBand band,
                                double relativeField, double relPupilHeight, double pupilAngle) {
  return WavelengthSetting(wavelengths, band) + ", " + FieldSetting(relativeField) +
         ", relative pupil height " + SettingNumber(relPupilHeight) + " at " +
         SettingNumber(pupilAngle * 180.0 / kPi) + " deg";
}

std::string FocusSetting(double focusShift) {
  if (focusShift == 0) return {};
  return ", focus shift " + std::string(focusShift > 0 ? "+" : "") + SettingNumber(focusShift);
}

std::string LsaSettings(const LensSystem& lens) {
  return ThreeWavelengthsSetting(lens.wavelengths) + ", axial object point" +
         FocusSetting(lens.focusShift);
}

std::string RayFanSettings(const LensSystem& lens, double relativeField) {
  return ThreeWavelengthsSetting(lens.wavelengths) + ", " + FieldSetting(relativeField) +
         FocusSetting(lens.focusShift);
}

std::string FieldTableSettings(const LensSystem& lens) {
  return WavelengthSetting(lens.wavelengths, WavelengthBand::kMiddle) +
         ", relative field 0.0 to 1.0" + FocusSetting(lens.focusShift);
}

std::string SpotSettings(const LensSystem& lens, WavelengthBand band, double relativeField,
                         int rings) {
  return WavelengthSetting(lens.wavelengths, band) + ", " + FieldSetting(relativeField) + ", " +
         Integer(rings) + (rings == 1 ? " ring" : " rings") + FocusSetting(lens.focusShift);
}

}  // namespace lumivane
