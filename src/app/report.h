#pragma once
// The report of a lens system: every analysis of the program computed the way its screen
// computes it, each as the same Table the screen shows and prints, under the screen's title and
// the settings it was computed with, together with the pictures of the results.  It is built
// from the one list of analyses (report_sections.cpp) and written as text (the tables' printed
// lines, report_text.cpp) or as one self-contained HTML page (the tables' typed cells, the
// pictures inlined as SVG, report_html.cpp).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/analysis.h"
#include "core/lens/lens_system.h"

namespace lumivane {

// The sections of a report are the analyses (core/analysis/analysis.h), in their order; their
// names are the words `--only` takes.

// Where the report's exact and wave analyses take the image plane.
enum class ReportFocus : uint8_t {
  kSystem,  // the system's own focus shift (none, unless its text prescription gives one)
  kShift,   // ReportOptions::focusShift from the located image
  kBest,    // the plane of least rms wavefront error on axis at the middle wavelength
};

struct ReportOptions {
  // The spot rings, the fields, the wave-optics grid, unit and wavelength, whether to draw the
  // pictures.
  AnalysisSettings settings;
  ReportFocus focus = ReportFocus::kSystem;
  double focusShift = 0;
  // The system's wavelengths and their weights in place of its own, when given.
  std::optional<Wavelengths> wavelengths;
  std::optional<BandWeights> weights;
  // The sections to compute; empty for all of them.
  std::vector<const Analysis*> only;
  // The date line of the head, as given (the command line puts the time of the run here).
  std::string date;
  // A tolerance file: the `tolerance` section after the analyses (empty: none).
  std::string tolerances;
};

using ReportPart = AnalysisPart;

// The head: label and value, in order ("File", "Date", "Surfaces", "Object", "Aperture",
// "Wavelengths" for a system not at F, d and C, and "Focus" for an image plane moved from the
// located image).
struct ReportHeadLine {
  std::string label;
  std::string value;
};

// What the head states, as values: the system as reported (its wavelengths and weights, the
// image plane) and the aperture found.
struct ReportFacts {
  std::string date;
  int surfaces = 0;
  bool objectAtInfinity = false;
  // The half-field angle in degrees for an object at infinity; else the object's height and
  // its distance before surface 1 (lens units).
  double halfFieldDegrees = 0;
  double objectHeight = 0;
  double objectDistance = 0;
  // The aperture, when light passes the stop.
  bool apertureFound = false;
  int apertureStop = 0;
  double entrancePupilRadius = 0;
  bool imageAtInfinity = false;
  double workingFNumber = 0;  // when the image is at a finite distance
  Wavelengths wavelengths{};
  BandWeights weights{};
  // Where the exact and wave analyses take the image plane, in lens units from the paraxial
  // image, and how it was chosen; for the best focus, its rms wavefront error in waves.
  ReportFocus focus = ReportFocus::kSystem;
  double focusShift = 0;
  double bestFocusWaves = 0;
};

struct Report {
  // As given, as well-formed UTF-8 (what is no UTF-8 character becomes U+FFFD); the text
  // writes its control characters as escapes, the page and the pictures what XML does not allow
  // as U+FFFD.
  std::string fileName;
  std::vector<ReportHeadLine> head;
  ReportFacts facts;
  // What the analyses were computed with.
  AnalysisSettings settings;
  std::vector<ReportPart> parts;
};

// Reads the lens file `path` into `lens`; false with the reason (the path first) in `error`
// when it is missing or cannot be read as a system.  The one place where a report loads.
// Any of the three lens-file formats; `notes` (when given) receives what the .zmx reader adjusted.
bool LoadReportSystem(const std::string& path, LensSystem& lens, std::string& error,
                      std::vector<std::string>* notes = nullptr);

// The report of `lens` as loaded from `fileName`.  False, with the program's explanation
// (ParaxialProblemText) in `error`, when a chosen section needs a working aperture that the
// system does not have (no lens surface, an index of zero, a closed aperture stop, ...); the
// system data alone can be reported for any system.
bool BuildReport(const std::string& fileName, const LensSystem& lens, const ReportOptions& options,
                 Report& report, std::string& error);

// The report as text: the head, then each part under its title and settings with the printed
// lines of its table.  Control characters of the head (a file name's line ends and escape
// sequences) are written as escapes (EscapeControls: "\n", "\x1b", "\\"), so that every line
// of the report is one of its own.
std::string ReportText(const Report& report);

// The report as one self-contained XHTML-compatible page: inline CSS, no scripts, the tables as
// HTML tables, the pictures as inline SVG beside their tables.
std::string ReportHtml(const Report& report);

// The report as one JSON document (docs/report-schema.json describes it): the head as values,
// the settings, and every part's table from its typed cells, numbers in the shortest digits
// that read back as the same double; a failed ray or a value that could not be computed is an
// object that says so ({"failed": "Ray missed surface 3."}), never a number.  The pictures are
// named, not drawn.  `version` is the program's.
inline constexpr int kReportSchemaVersion = 1;
std::string ReportJson(const Report& report, std::string_view version);

// The pictures of the report as SVG documents: {file name ("layout.svg"), document}.
struct SvgFile {
  std::string name;
  std::string document;
};
std::vector<SvgFile> ReportSvgFiles(const Report& report);

}  // namespace lumivane
