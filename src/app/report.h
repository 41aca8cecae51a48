#pragma once
// The report of a lens system: every analysis of the program computed the way its screen
// computes it, each as the same Table the screen shows and prints, under the screen's title and
// the settings it was computed with, together with the pictures of the results.  It is written
// as text (the tables' printed lines) or as one self-contained HTML page (the tables' columns
// and cells, the pictures inlined as SVG).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/lens/lens_system.h"
#include "core/plot/picture.h"
#include "core/wave/optical_path.h"
#include "ui/table.h"

namespace lumivane {

// The sections of a report, in the order they are written.  Their names are the ones
// `--only` takes.  A new section (a wavefront map, the MTF) is an enum value, its name in
// kReportSections at its place in the order, and its builder in BuildReport's switch; the
// text, the HTML page and the SVG files take its parts as they come.
enum class ReportSection {
  kSystem,
  kYnu,
  kImage,
  kCardinal,
  kStops,
  kVignetting,
  kSeidel,
  kLsa,
  kFans,
  kAstigmatism,
  kDistortion,
  kSpots,
  kWavefront,
  kMtf,
};

struct ReportSectionName {
  ReportSection section;
  std::string_view name;
};
inline constexpr ReportSectionName kReportSections[] = {
    {ReportSection::kSystem, "system"},
    {ReportSection::kYnu, "ynu"},
    {ReportSection::kImage, "image"},
    {ReportSection::kCardinal, "cardinal"},
    {ReportSection::kStops, "stops"},
    {ReportSection::kVignetting, "vignetting"},
    {ReportSection::kSeidel, "seidel"},
    {ReportSection::kLsa, "lsa"},
    {ReportSection::kFans, "fans"},
    {ReportSection::kAstigmatism, "astigmatism"},
    {ReportSection::kDistortion, "distortion"},
    {ReportSection::kSpots, "spots"},
    {ReportSection::kWavefront, "wavefront"},
    {ReportSection::kMtf, "mtf"},
};

// The section of a name, if it is one.
std::optional<ReportSection> ReportSectionOfName(std::string_view name);

struct ReportOptions {
  // Rings of the spot diagrams (1..kMaxRings), as the spot diagram screen starts with.
  int rings = 4;
  // The relative field (relative object height, or relative field angle for an object at
  // infinity) of the ray fans and of the off-axis spot diagrams.  The report's own default is
  // the edge of the field: the screens start at 0, which the on-axis spot diagrams cover.
  double field = 1.0;
  // The wave-optics sections: the pupil grid across (4..256) and the unit of the lens data's
  // lengths, which turns the wavelengths into it.
  int grid = 64;
  LengthUnit unit = LengthUnit::kMillimetre;
  // The sections to compute; empty for all of them.
  std::vector<ReportSection> only;
  // Whether to build the pictures (the HTML page and the SVG files need them, the text does not).
  bool pictures = false;
  // The date line of the head, as given (the command line puts the time of the run here).
  std::string date;
};

// A picture of the report with the base name of its SVG file ("layout", "spot-d-full").
struct ReportPicture {
  std::string name;
  Picture picture;
};

// One table of the report under its screen's title: the settings it was computed with, the
// table itself, the lines that its screen shows as messages beside it (an afocal system, say),
// and the pictures drawn from the same results.
struct ReportPart {
  std::string id;  // unique in the report: "system", "fans-tangential", "spots-d-axis"
  ReportSection section = ReportSection::kSystem;
  std::string settings;
  TextTable table;
  std::vector<std::string> remarks;
  std::vector<ReportPicture> pictures;
  // Names of the table's notes that are rows of values under its columns, by the note's
  // place, "" for none: the Seidel sums, which the screen shows unnamed under the surfaces, are
  // "Sum" in the first column of the report's text and page.
  std::vector<std::string> noteLabels;
};

// The head: label and value, in order ("File", "Date", "Surfaces", "Object", "Aperture").
struct ReportHeadLine {
  std::string label;
  std::string value;
};

struct Report {
  // As given, as well-formed UTF-8 (what is no UTF-8 character becomes U+FFFD); the text
  // writes its control characters as escapes, the page and the pictures what XML does not allow
  // as U+FFFD.
  std::string fileName;
  std::vector<ReportHeadLine> head;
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

// The pictures of the report as SVG documents: {file name ("layout.svg"), document}.
struct SvgFile {
  std::string name;
  std::string document;
};
std::vector<SvgFile> ReportSvgFiles(const Report& report);

// How the cells of a table row fall under its columns: a cell goes to the column whose cells
// end where it ends (numbers are right-aligned), a blank cell is only spacing, and a text that
// ends on no column edge (a message such as "Ray missed surface.") spans the columns up to the
// next cell.
struct PlacedCell {
  int column = 0;
  int span = 1;
  std::string text;  // trimmed
};
std::vector<std::vector<PlacedCell>> PlaceCells(const TextTable& table);
// A note laid out on the columns of the table (the sums under the Seidel coefficients) as a row
// of placed cells; empty when the note is a sentence.
std::vector<PlacedCell> PlaceNote(const TextTable& table, const std::string& note);

}  // namespace lumivane
