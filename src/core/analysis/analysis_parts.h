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

// The fields of the analyses a report gives on axis and at its field: the axis, then the chosen
// field unless that is the axis too, each with the word that names its parts ("axis", "full"
// for the edge of the field, "field" for any other).
struct PartField {
  double field;
  std::string name;
};
std::vector<PartField> PartFields(const AnalysisSettings& settings);

}  // namespace lumivane
