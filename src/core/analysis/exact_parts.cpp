// The report's parts of the exact analyses: spherical aberration, the ray fans, the field
// curves and distortion, and the spot diagrams.

#include <algorithm>

#include "core/analysis/analysis_parts.h"
#include "core/analysis/exact_tables.h"
#include "core/analysis/report_words.h"
#include "core/analysis/settings_words.h"
#include "core/exact/exact_analyses.h"
#include "core/plot/lens_pictures.h"

namespace lumivane {
namespace {

// In the order the tables trace them.
constexpr WavelengthBand kBands[] = {WavelengthBand::kMiddle, WavelengthBand::kLong,
                                     WavelengthBand::kShort};

}  // namespace

std::vector<AnalysisPart> LsaParts(const ImagedSystem& imaged, const AnalysisSettings& settings) {
  const LsaTable lsa = ComputeLsa(imaged);
  const Wavelengths& wavelengths = imaged.lens.wavelengths;
  AnalysisPart part = MakePart("lsa", LsaSettings(imaged.lens) + ", relative aperture 0.0 to 1.0",
                               LsaDataTable(lsa, wavelengths));
  if (settings.pictures)
    part.pictures.push_back({"lsa", LsaPicture(lsa, PartPictureContext(imaged, settings))});
  return {std::move(part)};
}

std::vector<AnalysisPart> RayFanParts(const ImagedSystem& imaged,
                                      const AnalysisSettings& settings) {
  std::vector<AnalysisPart> parts;
  for (const auto& [f, where] : FanFields(settings)) {
    const std::string suffix = where.empty() ? "" : "-" + where;
    for (const bool tangential : {true, false}) {
      const RayFan fan = ComputeRayFan(imaged, f, tangential);
      const std::string kind = tangential ? "tangential" : "sagittal";
      AnalysisPart part =
          MakePart("fans-" + kind + suffix,
                   RayFanSettings(imaged.lens, f) + ", " + FieldExtent(imaged.lens, f) +
                       ", relative pupil height " + (tangential ? "-1.0" : "0.0") + " to 1.0",
                   RayFanTable(fan, imaged.lens.wavelengths));
      if (settings.pictures)
        part.pictures.push_back(
            {"fan-" + kind + suffix, RayFanPicture(fan, f, PartPictureContext(imaged, settings))});
      parts.push_back(std::move(part));
    }
  }
  return parts;
}

std::vector<AnalysisPart> AstigmatismParts(const ImagedSystem& imaged,
                                           const AnalysisSettings& settings) {
  const AstigmatismTable astigmatism = ComputeAstigmatism(imaged);
  AnalysisPart part =
      MakePart("astigmatism", FieldTableSettings(imaged.lens), AstigmatismDataTable(astigmatism));
  if (settings.pictures)
    part.pictures.push_back(
        {"field-curves", FieldCurvesPicture(astigmatism, PartPictureContext(imaged, settings))});
  return {std::move(part)};
}

std::vector<AnalysisPart> DistortionParts(const ImagedSystem& imaged,
                                          const AnalysisSettings& settings) {
  const ZoneTable distortion = ComputeDistortion(imaged);
  AnalysisPart part =
      MakePart("distortion", FieldTableSettings(imaged.lens), DistortionDataTable(distortion));
  if (settings.pictures)
    part.pictures.push_back(
        {"distortion", DistortionPicture(distortion, PartPictureContext(imaged, settings))});
  return {std::move(part)};
}

// On axis, then at the chosen field (unless that is the axis too), each at d, C and F.
std::vector<AnalysisPart> SpotParts(const ImagedSystem& imaged, const AnalysisSettings& settings) {
  const int rings = std::clamp(settings.rings, 1, kMaxRings);
  std::vector<AnalysisPart> parts;
  for (const auto& [f, where] : PartFields(settings)) {
    for (const WavelengthBand band : kBands) {
      const SpotDiagram spot = ComputeSpotDiagram(imaged, f, rings, band);
      // Named by the band's own letter, whatever its wavelength, so that the names stay apart.
      const std::string name = std::string(1, BandLetter(band)) + "-" + where;
      AnalysisPart part = MakePart("spots-" + name,
                                   SpotSettings(imaged.lens, band, f, rings) + RaysText(rings) +
                                       ", " + FieldExtent(imaged.lens, f),
                                   SpotListTable(spot));
      if (settings.pictures)
        part.pictures.push_back(
            {"spot-" + name,
             SpotPicture(spot, f, rings, band, PartPictureContext(imaged, settings))});
      parts.push_back(std::move(part));
    }
  }
  return parts;
}

}  // namespace lumivane
