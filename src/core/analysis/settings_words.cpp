#include "core/analysis/settings_words.h"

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

std::string WavelengthSetting(WavelengthBand band) {
  return std::string(1, BandLetter(band)) + " " +
         Fixed(kFraunhoferWavelengths[static_cast<int>(band)], 1, 1) + " nm";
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

std::string ExactRaySettings(WavelengthBand band) { return WavelengthSetting(band); }

std::string RelativeRaySettings(WavelengthBand band, double relativeField, double relPupilHeight,
                                double pupilAngle) {
  return WavelengthSetting(band) + ", " + FieldSetting(relativeField) + ", relative pupil height " +
         SettingNumber(relPupilHeight) + " at " + SettingNumber(pupilAngle * 180.0 / kPi) + " deg";
}

std::string LsaSettings() { return std::string(kThreeWavelengthsSetting) + ", axial object point"; }

std::string RayFanSettings(double relativeField) {
  return std::string(kThreeWavelengthsSetting) + ", " + FieldSetting(relativeField);
}

std::string FieldTableSettings() {
  return WavelengthSetting(WavelengthBand::kMiddle) + ", relative field 0.0 to 1.0";
}

std::string SpotSettings(WavelengthBand band, double relativeField, int rings) {
  return WavelengthSetting(band) + ", " + FieldSetting(relativeField) + ", " + Integer(rings) +
         (rings == 1 ? " ring" : " rings");
}

}  // namespace lumivane
