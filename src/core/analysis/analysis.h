#pragma once
// The analyses of the program, each described once: its name (the report's section and the
// word `--only` takes), its title, where the menus offer it, what it says in `--help`, and its
// computation, which gives the parts a report holds (a typed table under the settings it was
// computed with, the remarks its screen shows beside it, its pictures).  The menus, the report,
// `--only`, `--help` and the HTML page all go through the one list, Analyses().

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/plot/lens_pictures.h"
#include "core/plot/picture.h"
#include "core/table/table.h"
#include "core/wave/optical_path.h"

namespace lumivane {

struct ImagedSystem;

// The menus that offer analyses (kWaveFigures: the wavefront figures, F4 at the wave-optics
// menu).
enum class AnalysisMenu : uint8_t { kNone, kMain, kParaxial, kExact, kWave, kWaveFigures };

// What the report (and every mode without a screen) computes with; the screens ask for their
// own settings.
struct AnalysisSettings {
  // Rings of the spot diagrams (1..kMaxRings), as the spot diagram screen starts with.
  int rings = 4;
  // The relative fields (relative object height, or relative field angle for an object at
  // infinity) of the ray fans, the off-axis spot diagrams and the wave optics, each from 0 to
  // 1: the fans are traced at each, the other parts on axis and at each off the axis.  The
  // report's default is the edge of the field: the screens start at 0, which the on-axis parts
  // cover.
  std::vector<double> fields = {1.0};
  // The wavelength of the wave optics that take one (the wavefront, its PSF and Zernike fit,
  // the MTF, the encircled energy and the through-focus figures).
  WavelengthBand band = WavelengthBand::kMiddle;
  // The wave-optics analyses: the pupil grid across (4..1024) and the unit of the lens data's
  // lengths, which turns the wavelengths into it.
  int grid = 64;
  LengthUnit unit = LengthUnit::kMillimetre;
  // The MTF frequencies of the figures against field, cycles per lens unit (empty: the
  // figures choose their own), and the step between the through-focus planes (lens units)
  // and the frequency of their MTF (0: chosen by the analysis).
  std::vector<double> fieldFrequencies;
  double throughFocusStep = 0;
  double throughFocusFrequency = 0;
  // Whether to draw the pictures (the text report does not need them), and what they name.
  bool pictures = false;
  PictureContext context;
};

// A picture with the base name of its file ("layout", "spot-d-full").
struct NamedPicture {
  std::string name;
  Picture picture;
};

// One table of an analysis under its title: the settings it was computed with, the table, the
// lines its screen shows as messages beside it (an afocal system, say), and the pictures drawn
// from the same results.
struct AnalysisPart {
  std::string id;            // unique in a report: "system", "fans-tangential", "spots-d-axis"
  std::string_view section;  // the name of the analysis that made it
  std::string settings;
  Table table;
  std::vector<std::string> remarks;
  std::vector<NamedPicture> pictures;
};

struct Analysis {
  std::string_view name{};     // the report's section, `--only`'s word ("lsa")
  std::string_view title{};    // of its table, as its screen writes it
  std::string_view summary{};  // a line of `--help`
  AnalysisMenu menu = AnalysisMenu::kNone;
  std::string_view menuItem{};  // the item's text there; its first capital is its key
  char menuKey = 0;             // the key, where it is not that capital
  // The question that offers its printout on screen.
  std::string_view question{};
  // The parts for a report; nullptr for an analysis that only its screen makes (a single ray
  // needs the ray the user gives).
  std::vector<AnalysisPart> (*parts)(const ImagedSystem& system,
                                     const AnalysisSettings& settings) = nullptr;
  // Whether it needs light through the aperture stop (every analysis but the lens data).
  bool needsAperture = true;
};

// Every analysis, in the order of the report and, menu by menu, of the menus.
std::span<const Analysis> Analyses();
// The analysis of `name`, or nullptr.
const Analysis* FindAnalysis(std::string_view name);

}  // namespace lumivane
