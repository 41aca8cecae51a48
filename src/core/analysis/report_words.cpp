#include "core/analysis/report_words.h"

#include <cmath>

#include "core/analysis/settings_words.h"
#include "core/lens/band_words.h"
#include "core/paraxial/imaged_system.h"
#include "core/plot/wave_pictures.h"
#include "core/text/number_format.h"
#include "core/wave/optical_path.h"

namespace lumivane {
namespace {

std::string Number(double value) { return Fixed(value, 1, 6); }

// The report gives a wavelength in the four decimals of the Fraunhofer lines.
constexpr int kWavelengthDecimals = 4;

}  // namespace

std::string FocusWords(double focusShift) {
  return std::string(focusShift > 0 ? "+" : "") + Number(focusShift) + " from the paraxial image";
}

std::string BandText(const Wavelengths& wavelengths, WavelengthBand band) {
  return BandWithWavelength(wavelengths, band, kWavelengthDecimals);
}

std::string AllBandsText(const Wavelengths& wavelengths) {
  return "wavelengths " + BandText(wavelengths, WavelengthBand::kMiddle) + ", " +
         BandText(wavelengths, WavelengthBand::kLong) + " and " +
         BandText(wavelengths, WavelengthBand::kShort);
}

std::string ParaxialText(const Wavelengths& wavelengths) {
  return "paraxial, wavelength " + BandText(wavelengths, WavelengthBand::kMiddle);
}

std::string WavelengthsWords(const LensSystem& lens) {
  return ThreeBandValues(lens.wavelengths, kWavelengthDecimals) + " (short, middle, long)";
}

double HalfFieldDegrees(const LensSystem& lens, double f) {
  return std::atan(f * lens.clrad[0]) * 180.0 / kPi;
}

std::string FieldWords(const LensSystem& lens, double f) {
  if (ObjectAtInfinityByMagnitude(lens))
    return "relative field angle " + Number(f) + " (" + Number(HalfFieldDegrees(lens, f)) +
           " degrees)";
  return "relative object height " + Number(f) + " (height " + Number(f * lens.clrad[0]) + ")";
}

std::string FieldExtent(const LensSystem& lens, double f) {
  if (ObjectAtInfinityByMagnitude(lens))
    return "field angle " + SettingNumber(HalfFieldDegrees(lens, f)) + " degrees";
  return "object height " + SettingNumber(f * lens.clrad[0]);
}

std::string RaysText(int rings) {
  if (rings == 1) return " (1 ray)";
  return " (" + std::to_string(rings * rings) + " rays)";
}

namespace {

// ", field 0.70, pupil grid 64 x 64, lengths in mm"
std::string WaveSettingsRest(const LensSystem& lens, const WaveSettings& settings) {
  return ", " + FieldWords(lens, settings.fieldFraction) + ", pupil grid " +
         std::to_string(settings.gridSize) + " x " + std::to_string(settings.gridSize) +
         ", lengths in " + std::string(LengthUnitName(settings.unit)) +
         FocusSetting(lens.focusShift);
}

}  // namespace

std::string WaveSettingsText(const LensSystem& lens, const WaveSettings& settings) {
  return "wavelength " + BandText(lens.wavelengths, settings.band) +
         WaveSettingsRest(lens, settings);
}

std::string PolychromaticSettingsText(const LensSystem& lens, const WaveSettings& settings,
                                      const BandWeights& weights) {
  return "wavelengths " + PolychromaticWords(lens.wavelengths, weights) +
         WaveSettingsRest(lens, settings);
}

std::string ObjectWords(const LensSystem& lens) {
  if (ObjectAtInfinityByMagnitude(lens))
    return "at infinity, half-field " + Number(HalfFieldDegrees(lens, 1)) + " degrees";
  return "height " + Number(lens.clrad[0]) + " at " + Number(lens.separation[0]) +
         " before surface 1";
}

std::string ApertureWords(const ImagedSystem& imaged, const ParaxialCheck& aperture) {
  if (aperture.status != ParaxialStatus::kOk) return "none: " + ParaxialProblemText(aperture);
  const LensSystem& lens = imaged.lens;
  const StopsAndPupils& stops = imaged.stops;
  std::string text = "stop on surface " + std::to_string(stops.apertureStop) +
                     ", entrance pupil radius " + Number(stops.entrancePupilRadius);
  // The working f-number 1 / (2 n' |u'|) of the marginal ray in image space, for an image at a
  // finite distance.
  const int n = lens.lastSurface;
  const double slope = lens.nMiddle[n] * stops.marginalU[n];
  if (std::fabs(lens.separation[n]) < kInfinity && slope != 0 && std::isfinite(slope))
    text += ", working f-number " + Number(1 / (2 * std::fabs(slope)));
  else
    text += ", image at infinity (no working f-number)";
  return text;
}

}  // namespace lumivane
