#pragma once
// The parts each analysis gives a report, one function an analysis: the list of analyses
// (analysis_list.cpp) names them.

#include <vector>

#include "core/analysis/analysis.h"
#include "core/paraxial/imaged_system.h"

namespace lumivane {

using PartsOf = std::vector<AnalysisPart>(const ImagedSystem&, const AnalysisSettings&);

PartsOf SystemDataParts;
PartsOf ParaxialTableParts;
PartsOf ImageParts;
PartsOf CardinalParts;
PartsOf StopsParts;
PartsOf VignettingParts;
PartsOf SeidelParts;
PartsOf LsaParts;
PartsOf RayFanParts;
PartsOf AstigmatismParts;
PartsOf DistortionParts;
PartsOf SpotParts;
PartsOf WavefrontParts;
PartsOf ZernikeParts;
PartsOf MtfParts;
PartsOf EncircledEnergyParts;
PartsOf FieldFiguresParts;
PartsOf ThroughFocusParts;

// What the pictures of a part name besides their settings: the report's context, and the
// wavelengths of the system they were drawn for.
PictureContext PartPictureContext(const ImagedSystem& imaged, const AnalysisSettings& settings);

// A part of one table: its id, settings and table (the section is set from the list).
AnalysisPart MakePart(std::string id, std::string settings, Table table);

// The fields of the analyses a report gives on axis and at its fields: the axis, then each
// chosen field off the axis, each with the word that names its parts ("axis", "full" for the
// edge of the field, "field" for any other when it is the only one off the axis, else
// "field-0.7").
struct PartField {
  double field;
  std::string name;
};
std::vector<PartField> PartFields(const AnalysisSettings& settings);
// The fields of the ray fans: each chosen field, the axis too when chosen, named as above
// ("axis" for the axis); the name is empty when there is only one.
std::vector<PartField> FanFields(const AnalysisSettings& settings);
// A relative field in the shortest digits that read back as it ("0.7", "0.25").
std::string FieldNumberWord(double field);

}  // namespace lumivane
