// The one list of analyses.  A new analysis is a file of its own (its computation, table and
// parts) and one line here; the menus, the report, `--only` and `--help` take it from here.

#include <algorithm>

#include "core/analysis/analysis.h"
#include "core/analysis/analysis_parts.h"

namespace lumivane {
namespace {

using enum AnalysisMenu;

// clang-format off
constexpr Analysis kAnalyses[] = {
  // name         title                                summary (--help)                                       menu        menu item                             key question, parts
  {"system",      "SYSTEM DATA",                       "the lens data with the paraxial image",               kMain,      "Display system data",                0,  "Send system data to printer?", SystemDataParts, false},
  {"ynu",         "PARAXIAL RAY TRACE TABLE",          "the y-nu table of powers and reduced separations",    kParaxial,  "Table set-up",                       0,  "Send y-nu ray trace table to printer?", ParaxialTableParts},
  {"image",       "IMAGE SIZE AND LOCATION",           "the paraxial image",                                  kParaxial,  "Image size and location",            0,  "Send image size and location to printer?", ImageParts},
  {"arbitrary",   "ARBITRARY PARAXIAL RAY TRACE",      "",                                                    kParaxial,  "Arbitrary Ray Trace",                0,  "", nullptr},
  {"cardinal",    "CARDINAL POINT LOCATIONS",          "focal lengths and the cardinal points",               kParaxial,  "Cardinal points",                    0,  "Send cardinal point data to printer?", CardinalParts},
  {"stops",       "DETERMINE STOPS, PUPILS AND WINDOWS", "the stops, pupils and windows",                     kParaxial,  "Stops, pupils and windows",          0,  "Send stop, pupil, and window data to printer?", StopsParts},
  {"vignetting",  "VIGNETTING",                        "the projected openings from the edge of the field",   kParaxial,  "Vignetting",                         0,  "Send vignetting data to printer?", VignettingParts},
  {"seidel",      "SEIDEL ABERRATION COEFFICIENTS",    "the third-order aberrations surface by surface",      kMain,      "Third order optics",                 0,  "Send Seidel aberration coefficients to printer?", SeidelParts},
  {"absolute",    "EXACT RAY TRACE",                   "",                                                    kExact,     "absolute Coordinate ray trace",      0,  "", nullptr},
  {"relative",    "EXACT RAY TRACE",                   "",                                                    kExact,     "Relative coordinate ray trace",      0,  "", nullptr},
  {"lsa",         "LONGITUDINAL SPHERICAL ABERRATION", "longitudinal spherical aberration at d, C and F",     kExact,     "Longitudinal spherical aberration",  0,  "Send LSA data to printer?", LsaParts},
  {"fans",        "RAY INTERCEPT PLOT",                "the tangential and sagittal ray fans",                kExact,     "ray Intercept plot",                 0,  "", RayFanParts},
  {"astigmatism", "ASTIGMATISM",                       "tangential and sagittal focus across the field",      kExact,     "Astigmatism plot",                   0,  "Send Astigmatism data to printer?", AstigmatismParts},
  {"distortion",  "DISTORTION",                        "distortion across the field",                         kExact,     "Distortion plot",                    0,  "Send Distortion data to printer?", DistortionParts},
  {"spots",       "SPOT DIAGRAM DATA",                 "spot diagrams on axis and at the field",              kExact,     "Spot diagram",                       0,  "", SpotParts},
  {"wavefront",   "WAVEFRONT AND POINT SPREAD FUNCTION", "the wavefront and its point spread function",         kWave,      "perform wavefront and Psf",          0,  "", WavefrontParts},
  {"mtf",         "MODULATION TRANSFER FUNCTION",      "the modulation transfer function",                    kWave,      "perform Mtf",                        0,  "", MtfParts},
};
// clang-format on

}  // namespace

std::span<const Analysis> Analyses() { return kAnalyses; }

const Analysis* FindAnalysis(std::string_view name) {
  for (const Analysis& analysis : kAnalyses)
    if (analysis.name == name) return &analysis;
  return nullptr;
}

AnalysisPart MakePart(std::string id, std::string settings, Table table) {
  AnalysisPart part;
  part.id = std::move(id);
  part.settings = std::move(settings);
  part.table = std::move(table);
  return part;
}

}  // namespace lumivane
