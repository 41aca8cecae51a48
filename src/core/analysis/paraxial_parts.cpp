// The report's parts of the lens data, the paraxial analyses and the Seidel coefficients.

#include "core/analysis/analysis_parts.h"
#include "core/analysis/paraxial_tables.h"
#include "core/analysis/report_words.h"
#include "core/analysis/seidel_tables.h"
#include "core/analysis/system_tables.h"
#include "core/lens/surface_shape.h"
#include "core/paraxial/vignetting.h"
#include "core/seidel/seidel.h"
#include "core/text/number_format.h"

namespace lumivane {

std::vector<AnalysisPart> SystemDataParts(const ImagedSystem& imaged,
                                          const AnalysisSettings& settings) {
  // The display lists the lens with the image located; without one, the lens as given.
  const bool located = imaged.image.check.status == ParaxialStatus::kOk;
  AnalysisPart part = MakePart("system",
                               "the paraxial image located at wavelength " +
                                   BandText(imaged.lens.wavelengths, WavelengthBand::kMiddle),
                               SystemDataTable(imaged.lens));
  if (!located)
    part.remarks.push_back("NO PARAXIAL IMAGE: " + ParaxialProblemText(imaged.image.check));
  if (settings.pictures)
    part.pictures.push_back(
        {"layout", located
                       ? LayoutPicture(imaged, PartPictureContext(imaged, settings))
                       : BuildLayoutPicture(imaged.lens, PartPictureContext(imaged, settings))});
  std::vector<AnalysisPart> parts;
  parts.push_back(std::move(part));
  // The shapes beyond the spheres, where there are any: the system data lists only c.
  if (HasAspheres(imaged.lens))
    parts.push_back(MakePart("shapes", "conic constants and aspheric terms, lens units",
                             SurfaceShapeTable(imaged.lens)));
  return parts;
}

std::vector<AnalysisPart> ParaxialTableParts(const ImagedSystem& imaged, const AnalysisSettings&) {
  return {MakePart("ynu", ParaxialText(imaged.lens.wavelengths), ParaxialTable(imaged.lens))};
}

std::vector<AnalysisPart> ImageParts(const ImagedSystem& imaged, const AnalysisSettings&) {
  return {MakePart("image", ParaxialText(imaged.lens.wavelengths),
                   ImageSizeAndLocationTable(imaged.lens))};
}

std::vector<AnalysisPart> CardinalParts(const ImagedSystem& imaged, const AnalysisSettings&) {
  const CardinalPoints points = ComputeCardinalPoints(imaged.lens);
  AnalysisPart part =
      MakePart("cardinal", ParaxialText(imaged.lens.wavelengths), CardinalPointsTable(points));
  if (points.afocal) part.remarks.push_back("THE SYSTEM IS AFOCAL: IT HAS NO FOCAL POINTS");
  return {std::move(part)};
}

std::vector<AnalysisPart> StopsParts(const ImagedSystem& imaged, const AnalysisSettings&) {
  return {MakePart("stops", ParaxialText(imaged.lens.wavelengths),
                   StopsPupilsWindowsTable(imaged.lens, imaged.stops))};
}

std::vector<AnalysisPart> VignettingParts(const ImagedSystem& imaged, const AnalysisSettings&) {
  const LensSystem& lens = imaged.lens;
  return {MakePart("vignetting",
                   ParaxialText(imaged.lens.wavelengths) + ", from the edge of the field (" +
                       (ObjectAtInfinityByMagnitude(lens) ? "field angle" : "height") + " " +
                       Fixed(lens.clrad[0], 1, 6) + ")",
                   VignettingTable(ComputeVignetting(imaged)))};
}

std::vector<AnalysisPart> SeidelParts(const ImagedSystem& imaged, const AnalysisSettings&) {
  return {MakePart("seidel",
                   ParaxialText(imaged.lens.wavelengths) + ", colour from the dispersion between " +
                       BandText(imaged.lens.wavelengths, WavelengthBand::kShort) + " and " +
                       BandText(imaged.lens.wavelengths, WavelengthBand::kLong),
                   SeidelTable(ComputeSeidelCoefficients(imaged)))};
}

}  // namespace lumivane
