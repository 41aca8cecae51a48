// The one list of analyses.  A new analysis is a file of its own (its computation, table and
// parts) and one line here; the menus, the report, `--only` and `--help` take it from here.

#include <algorithm>

#include "core/analysis/analysis.h"
#include "core/analysis/analysis_parts.h"

namespace lumivane {
namespace {

using enum AnalysisMenu;

constexpr Analysis kAnalyses[] = {
    {.name = "system",
     .title = "SYSTEM DATA",
     .summary = "the lens data with the paraxial image",
     .menu = kMain,
     .menuItem = "Display system data",
     .question = "Send system data to printer?",
     .parts = SystemDataParts,
     .needsAperture = false},
    {.name = "ynu",
     .title = "PARAXIAL RAY TRACE TABLE",
     .summary = "the y-nu table of powers and reduced separations",
     .menu = kParaxial,
     .menuItem = "Table set-up",
     .question = "Send y-nu ray trace table to printer?",
     .parts = ParaxialTableParts},
    {.name = "image",
     .title = "IMAGE SIZE AND LOCATION",
     .summary = "the paraxial image",
     .menu = kParaxial,
     .menuItem = "Image size and location",
     .question = "Send image size and location to printer?",
     .parts = ImageParts},
    {.name = "arbitrary",
     .title = "ARBITRARY PARAXIAL RAY TRACE",
     .menu = kParaxial,
     .menuItem = "Arbitrary Ray Trace"},
    {.name = "cardinal",
     .title = "CARDINAL POINT LOCATIONS",
     .summary = "focal lengths and the cardinal points",
     .menu = kParaxial,
     .menuItem = "Cardinal points",
     .question = "Send cardinal point data to printer?",
     .parts = CardinalParts},
    {.name = "stops",
     .title = "DETERMINE STOPS, PUPILS AND WINDOWS",
     .summary = "the stops, pupils and windows",
     .menu = kParaxial,
     .menuItem = "Stops, pupils and windows",
     .question = "Send stop, pupil, and window data to printer?",
     .parts = StopsParts},
    {.name = "vignetting",
     .title = "VIGNETTING",
     .summary = "the projected openings from the edge of the field",
     .menu = kParaxial,
     .menuItem = "Vignetting",
     .question = "Send vignetting data to printer?",
     .parts = VignettingParts},
    {.name = "seidel",
     .title = "SEIDEL ABERRATION COEFFICIENTS",
     .summary = "the third-order aberrations surface by surface",
     .menu = kMain,
     .menuItem = "Third order optics",
     .question = "Send Seidel aberration coefficients to printer?",
     .parts = SeidelParts},
    {.name = "absolute",
     .title = "EXACT RAY TRACE",
     .menu = kExact,
     .menuItem = "absolute Coordinate ray trace"},
    {.name = "relative",
     .title = "EXACT RAY TRACE",
     .menu = kExact,
     .menuItem = "Relative coordinate ray trace"},
    {.name = "lsa",
     .title = "LONGITUDINAL SPHERICAL ABERRATION",
     .summary = "longitudinal spherical aberration at d, C and F",
     .menu = kExact,
     .menuItem = "Longitudinal spherical aberration",
     .question = "Send LSA data to printer?",
     .parts = LsaParts},
    {.name = "fans",
     .title = "RAY INTERCEPT PLOT",
     .summary = "the tangential and sagittal ray fans",
     .menu = kExact,
     .menuItem = "ray Intercept plot",
     .parts = RayFanParts},
    {.name = "astigmatism",
     .title = "ASTIGMATISM",
     .summary = "tangential and sagittal focus across the field",
     .menu = kExact,
     .menuItem = "Astigmatism plot",
     .question = "Send Astigmatism data to printer?",
     .parts = AstigmatismParts},
    {.name = "distortion",
     .title = "DISTORTION",
     .summary = "distortion across the field",
     .menu = kExact,
     .menuItem = "Distortion plot",
     .question = "Send Distortion data to printer?",
     .parts = DistortionParts},
    {.name = "spots",
     .title = "SPOT DIAGRAM DATA",
     .summary = "spot diagrams on axis and at the field",
     .menu = kExact,
     .menuItem = "Spot diagram",
     .parts = SpotParts},
    {.name = "wavefront",
     .title = "WAVEFRONT AND POINT SPREAD FUNCTION",
     .summary = "the wavefront and its point spread function",
     .menu = kWave,
     .menuItem = "perform wavefront and Psf",
     .parts = WavefrontParts},
    {.name = "mtf",
     .title = "MODULATION TRANSFER FUNCTION",
     .summary = "the modulation transfer function",
     .menu = kWave,
     .menuItem = "perform Mtf",
     .parts = MtfParts},
};

}  // namespace

std::span<const Analysis> Analyses() { return kAnalyses; }

const Analysis* FindAnalysis(std::string_view name) {
  for (const Analysis& analysis : kAnalyses)
    if (analysis.name == name) return &analysis;
  return nullptr;
}

}  // namespace lumivane
