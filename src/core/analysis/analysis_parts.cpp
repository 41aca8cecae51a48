#include "core/analysis/analysis_parts.h"

namespace lumivane {

AnalysisPart MakePart(std::string id, std::string settings, Table table) {
  AnalysisPart part;
  part.id = std::move(id);
  part.settings = std::move(settings);
  part.table = std::move(table);
  return part;
}

PictureContext PartPictureContext(const ImagedSystem& imaged, const AnalysisSettings& settings) {
  PictureContext context = settings.context;
  context.wavelengths = imaged.lens.wavelengths;
  return context;
}

std::vector<PartField> PartFields(const AnalysisSettings& settings) {
  std::vector<PartField> fields = {{0.0, "axis"}};
  if (settings.field != 0)
    fields.push_back({settings.field, settings.field == 1 ? "full" : "field"});
  return fields;
}

}  // namespace lumivane
