#include "core/analysis/analysis_parts.h"

#include <algorithm>
#include <charconv>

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

std::string FieldNumberWord(double field) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, field);
  return std::string(text, written.ptr);
}

namespace {

// Whether `field` is already among `fields` (a field typed twice is reported once).
bool Listed(const std::vector<double>& fields, size_t before, double field) {
  return std::find(fields.begin(), fields.begin() + static_cast<long>(before), field) !=
         fields.begin() + static_cast<long>(before);
}

}  // namespace

std::vector<PartField> PartFields(const AnalysisSettings& settings) {
  std::vector<PartField> fields = {{0.0, "axis"}};
  size_t offAxis = 0;
  for (size_t k = 0; k < settings.fields.size(); ++k)
    offAxis += settings.fields[k] != 0 && !Listed(settings.fields, k, settings.fields[k]);
  for (size_t k = 0; k < settings.fields.size(); ++k) {
    const double f = settings.fields[k];
    if (f == 0 || Listed(settings.fields, k, f)) continue;
    // One field off the axis keeps the short names; among several each names its own.
    const std::string name = f == 1         ? "full"
                             : offAxis == 1 ? "field"
                                            : "field-" + FieldNumberWord(f);
    fields.push_back({f, name});
  }
  return fields;
}

std::vector<PartField> FanFields(const AnalysisSettings& settings) {
  std::vector<PartField> fields;
  for (size_t k = 0; k < settings.fields.size(); ++k) {
    const double f = settings.fields[k];
    if (Listed(settings.fields, k, f)) continue;
    fields.push_back({f, f == 0 ? "axis" : f == 1 ? "full" : "field-" + FieldNumberWord(f)});
  }
  // A fan at one field is named by its direction alone.
  if (fields.size() == 1) fields.front().name.clear();
  return fields;
}

}  // namespace lumivane
