#include "core/analysis/paraxial_tables.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/number_format.h"

namespace lumivane {
namespace {

// ---- the y-nu table ----

constexpr int kTableHeaderRow = 4;
constexpr int kFirstSurfaceRow = 6;
// A surface every second row: a page shows kSurfacesPerPage of them.
constexpr int kLastSurfaceRow = kFirstSurfaceRow + 2 * (kSurfacesPerPage - 1);
constexpr std::string_view kTableHeader = "Surf   -Phi         Tau";

// The surface's number with its negative power; its reduced separation tau stands on the line
// before it, under its own column.
std::vector<TableCell> SurfaceLine(const ParaxialWork& work, int i) {
  return {TableCell::Number(i), TableCell::Number(-work.phi[i])};
}
std::vector<TableCell> GapLine(const LensSystem& lens, const ParaxialWork& work, int i) {
  return {TableCell::Empty(), TableCell::Empty(),
          TableCell::Number(work.tau[i - 1], std::fabs(lens.separation[i - 1]) > kInfinity)};
}

// ---- the lists of quantities: a label and its value ----

// A list whose labels end in " = " and whose values stand in a 13-column field after them.
std::vector<Column> QuantityColumns(int labelWidth) {
  Column label{"quantity", "", {}, labelWidth};
  label.stub = true;
  return {label, {"value", "", kLensFormat}};
}

std::vector<TableCell> QuantityLine(std::string_view label, TableCell value) {
  return {TableCell::Text(std::string(label)), std::move(value)};
}

// ---- cardinal points ----

struct CardinalLine {
  std::string_view label;
  double CardinalPoints::*value;
};

// Row 4 + 2k holds line k.  The labels are as wide as the label column, the trailing blank
// before the value included.
constexpr int kCardinalLabelWidth = 31;
constexpr std::array<CardinalLine, 9> kCardinalLines = {{
    {"Overall Lens Power     (Phi) =", &CardinalPoints::lensPower},
    {"Effective Focal Length  (F') =", &CardinalPoints::rearFocalLength},
    {"Back Focal Length      (LF') =", &CardinalPoints::backFocalDistance},
    {"Back Principal Plane   (LH') =", &CardinalPoints::rearPrincipalPos},
    {"Back Nodal Plane       (LN') =", &CardinalPoints::rearNodalPos},
    {"Effective Focal Length   (F) =", &CardinalPoints::frontFocalLength},
    {"Front Focal Length      (LF) =", &CardinalPoints::frontFocalDistance},
    {"Front Principal Plane   (LH) =", &CardinalPoints::frontPrincipalPos},
    {"Front Nodal Plane       (LN) =", &CardinalPoints::frontNodalPos},
}};

// ---- stops, pupils and windows ----

// The field stop's lines start here, one empty row (and one empty printed line) below the
// aperture stop's.
constexpr int kFieldStopRow = 11;
constexpr int kStopLabelWidth = 32;

enum class StopKind { kSurface, kSize, kPosition };

struct StopLine {
  int row;
  std::string_view label;
  StopKind kind;
  double (*value)(const LensSystem&, const StopsAndPupils&);
};

constexpr std::array<StopLine, 12> kStopLines = {{
    {4, "Aperture Stop is at Surface #", StopKind::kSurface,
     [](const LensSystem&, const StopsAndPupils& s) { return double(s.apertureStop); }},
    {5, "Aperture Stop Size      (RAS) =", StopKind::kSize,
     [](const LensSystem& l, const StopsAndPupils& s) { return l.clrad[s.apertureStop]; }},
    {6, "Entrance Pupil Location  (LE) =", StopKind::kPosition,
     [](const LensSystem&, const StopsAndPupils& s) { return s.entrancePupilPos; }},
    {7, "Entrance Pupil Size      (RE) =", StopKind::kSize,
     [](const LensSystem&, const StopsAndPupils& s) { return s.entrancePupilRadius; }},
    {8, "Exit Pupil Location     (LE') =", StopKind::kPosition,
     [](const LensSystem&, const StopsAndPupils& s) { return s.exitPupilPos; }},
    {9, "Exit Pupil Size         (RE') =", StopKind::kSize,
     [](const LensSystem&, const StopsAndPupils& s) { return s.exitPupilRadius; }},
    {kFieldStopRow, "Field Stop is at Surface #", StopKind::kSurface,
     [](const LensSystem&, const StopsAndPupils& s) { return double(s.fieldStop); }},
    {12, "Field Stop Size         (RFS) =", StopKind::kSize,
     [](const LensSystem& l, const StopsAndPupils& s) { return l.clrad[s.fieldStop]; }},
    {13, "Entrance Window Location (LW) =", StopKind::kPosition,
     [](const LensSystem&, const StopsAndPupils& s) { return s.entranceWindowPos; }},
    {14, "Entrance Window Size     (RW) =", StopKind::kSize,
     [](const LensSystem&, const StopsAndPupils& s) { return s.entranceWindowRadius; }},
    {15, "Exit Window Location    (LW') =", StopKind::kPosition,
     [](const LensSystem&, const StopsAndPupils& s) { return s.exitWindowPos; }},
    {16, "Exit Window Size        (RW') =", StopKind::kSize,
     [](const LensSystem&, const StopsAndPupils& s) { return s.exitWindowRadius; }},
}};

// A surface number is written as wide as it is, right after its label; sizes are numbers with
// their sign (an angle for a pupil or window at infinity); a position of 1.0E6 or more, or one
// that is no number, is at infinity.
TableCell StopValue(const LensSystem& lens, const StopsAndPupils& stops, const StopLine& line) {
  const double value = line.value(lens, stops);
  switch (line.kind) {
    case StopKind::kSurface:
      return TableCell::Formatted(value, IntegerFormat(1));
    case StopKind::kSize:
      break;
    case StopKind::kPosition:
      return TableCell::Number(value, !(std::fabs(value) < kInfinity));
  }
  return TableCell::Number(value);
}

// ---- the arbitrary ray and the vignetting ----

constexpr int kRayHeaderRow = 4;
constexpr std::string_view kRayHeader = "Surf         y          alpha          u";
// The printed header keeps its own spacing and the tab characters before "u".
constexpr std::string_view kRayPrintedHeader = "Surf      y          alpha     \t\t\t\t\tu";

// Row of the line of surface i on its page (the ray's height line, a vignetting surface); the
// ray's slopes go on the row below.
constexpr int SurfaceRow(int i) { return 2 * (i % kSurfacesPerPage) + 6; }

std::vector<TableCell> HeightLine(const ParaxialRay& ray, int i) {
  return {TableCell::Number(i), TableCell::Number(ray.y[i], std::fabs(ray.y[i]) > kInfinity)};
}
// alpha is the reduced slope nu, u the slope.
std::vector<TableCell> SlopeLine(const ParaxialRay& ray, int i) {
  return {TableCell::Empty(), TableCell::Empty(), TableCell::Number(ray.nu[i]),
          TableCell::Number(ray.u[i])};
}

constexpr int kVignettingHeaderRow = 4;
constexpr std::string_view kVignettingHeader = "Surf   radius       displacement";

// A projection without a finite size shows INFINITY in both columns.
std::vector<TableCell> ProjectionLine(const Vignetting& v, int j) {
  return {TableCell::Number(j), TableCell::Number(v.projectedRadius[j], v.unbounded[j]),
          TableCell::Number(v.projectedDisplacement[j], v.unbounded[j])};
}

std::string FactorText(const Vignetting& v) {
  return std::string("Vignetting factor = ") +
         (v.factorDefined ? Fixed(v.vignettingFactor, 5, 3) : "UNDEFINED");
}

}  // namespace

Table ParaxialTable(const LensSystem& lens) {
  Table table;
  table.title = "PARAXIAL RAY TRACE TABLE";
  table.columns = {
      {"Surf", "", IntegerFormat(2)}, {"-Phi", "", kLensFormat}, {"Tau", "", kLensFormat}};
  table.Place(kParaxialTableColumn, kTableHeaderRow, std::string(kTableHeader));
  if (CheckParaxialSystem(lens).status != ParaxialStatus::kOk) return table;
  ParaxialWork work;
  SetUpReducedData(lens, work);
  const int n = lens.lastSurface;
  // Row 0 is the object surface, then the gap before surface i on row 2i - 1, the surface on 2i.
  table.AddRow({TableCell::Number(0)});
  for (int i = 1; i <= n; ++i) {
    table.AddRow(GapLine(lens, work, i));
    table.AddRow(SurfaceLine(work, i));
  }

  // Surfaces stand on every second row with the reduced separation before each between them.
  // A full page ends with a surface on its last surface row; the next page repeats it on the
  // first, so every page reads in surface order and shows the gap into its first new surface.
  int row = kFirstSurfaceRow;
  table.PlaceRow(kParaxialTableColumn, row, 0);
  for (int i = 1; i <= n; ++i) {
    row += 2;
    table.PlaceRow(kParaxialTableColumn, row - 1, 2 * i - 1);
    table.PlaceRow(kParaxialTableColumn, row, 2 * i);
    if (row == kLastSurfaceRow && i < n) {
      table.NewPage();
      table.Place(kParaxialTableColumn, kTableHeaderRow, std::string(kTableHeader));
      row = kFirstSurfaceRow;
      table.PlaceRow(kParaxialTableColumn, row, 2 * i);
    }
  }

  table.PrintText(std::string(kTableHeader));
  table.PrintEmpty();
  for (size_t k = 0; k < table.rows.size(); ++k) table.PrintRow(static_cast<int>(k));
  table.PrintEmpty();
  table.PrintEmpty();
  return table;
}

Table ImageSizeAndLocationTable(const LensSystem& lens) {
  Table table;
  table.title = "IMAGE SIZE AND LOCATION";
  const int n = lens.lastSurface;
  table.columns = QuantityColumns(21);
  table.AddRow(QuantityLine(
      "Image Is Located at:",
      TableCell::Number(lens.separation[n], std::fabs(lens.separation[n]) > kInfinity)));
  table.AddRow(QuantityLine("Image Size Is:", TableCell::Number(lens.clrad[n + 1])));
  table.PlaceRow(kParaxialTableColumn, 4, 0);
  table.PlaceRow(kParaxialTableColumn, 6, 1);
  table.PrintRow(0);
  table.PrintRow(1);
  table.PrintEmpty();
  table.PrintEmpty();
  return table;
}

Table ArbitraryRayTable(const ParaxialRay& ray) {
  Table table;
  table.title = "ARBITRARY PARAXIAL RAY TRACE";
  table.columns = {{"Surf", "", IntegerFormat(2)},
                   {"y", "", kLensFormat},
                   {"alpha", "", kLensFormat},
                   {"u", "", kLensFormat}};
  const int n = ray.lastSurface;
  for (int i = 0; i <= n; ++i) {
    table.AddRow(HeightLine(ray, i));
    table.AddRow(SlopeLine(ray, i));
  }
  table.AddRow(HeightLine(ray, n + 1));

  // Eight surfaces a page, each page under the same header so the columns still line up.  The
  // image surface line takes the next free row; when the last page is full it goes on a page of
  // its own rather than over the first surface of the page.
  for (int i = 0; i <= n + 1; ++i) {
    if (i % kSurfacesPerPage == 0) {
      table.NewPage();
      table.Place(kParaxialTableColumn, kRayHeaderRow, std::string(kRayHeader));
    }
    table.PlaceRow(kParaxialTableColumn, SurfaceRow(i), 2 * i);
    if (i <= n) table.PlaceRow(kParaxialTableColumn, SurfaceRow(i) + 1, 2 * i + 1);
  }

  table.PrintText(std::string(kRayPrintedHeader));
  table.PrintEmpty();
  for (size_t k = 0; k < table.rows.size(); ++k) table.PrintRow(static_cast<int>(k));
  table.PrintEmpty();
  table.PrintEmpty();
  return table;
}

Table CardinalPointsTable(const CardinalPoints& points) {
  Table table;
  table.title = "CARDINAL POINT LOCATIONS";
  table.columns = QuantityColumns(kCardinalLabelWidth);
  for (size_t k = 0; k < kCardinalLines.size(); ++k) {
    // The power is always a number; a length or position beyond 1.0E6 is at infinity.
    const double value = points.*kCardinalLines[k].value;
    const bool infinite = k > 0 && std::fabs(value) > kInfinity;
    const int index =
        table.AddRow(QuantityLine(kCardinalLines[k].label, TableCell::Number(value, infinite)));
    table.PlaceRow(kParaxialTableColumn, 4 + 2 * index, index);
    table.PrintRow(index);
  }
  table.PrintEmpty();
  table.PrintEmpty();
  return table;
}

Table StopsPupilsWindowsTable(const LensSystem& lens, const StopsAndPupils& stops) {
  Table table;
  table.title = "DETERMINE STOPS, PUPILS AND WINDOWS";
  table.columns = QuantityColumns(kStopLabelWidth);
  for (const StopLine& line : kStopLines) {
    const int index = table.AddRow(QuantityLine(line.label, StopValue(lens, stops, line)));
    table.PlaceRow(kParaxialTableColumn, line.row, index);
    if (line.row == kFieldStopRow) table.PrintEmpty();
    table.PrintRow(index);
  }
  table.PrintEmpty();
  table.PrintEmpty();
  return table;
}

Table VignettingTable(const Vignetting& v) {
  Table table;
  table.title = "VIGNETTING";
  table.columns = {{"Surf", "", IntegerFormat(2)},
                   {"radius", "", kLensFormat},
                   {"displacement", "", kLensFormat}};
  table.Place(kParaxialTableColumn, kVignettingHeaderRow, std::string(kVignettingHeader));
  if (v.check.status != ParaxialStatus::kOk) return table;
  const int n = v.lastSurface;
  for (int j = 1; j <= n; ++j) {
    table.PlaceRow(kParaxialTableColumn, SurfaceRow(j), table.AddRow(ProjectionLine(v, j)));
    if (PageFull(j, n, kSurfacesPerPage)) {
      table.NewPage();
      table.Place(kParaxialTableColumn, kVignettingHeaderRow, std::string(kVignettingHeader));
    }
  }
  const int factor = table.AddNote(FactorText(v));
  table.notes[factor].values = {
      v.factorDefined ? TableCell::Number(v.vignettingFactor)
                      : TableCell::Outcome("undefined: no opening's projection is bounded")};
  // One empty row after the last surface.
  table.PlaceNote(1, SurfaceRow(n) + 2, factor);

  table.PrintText(std::string(kVignettingHeader));
  table.PrintEmpty();
  for (size_t k = 0; k < table.rows.size(); ++k) {
    table.PrintRow(static_cast<int>(k));
    table.PrintEmpty();
  }
  table.PrintNote(factor);
  table.PrintEmpty();
  table.PrintEmpty();
  return table;
}

}  // namespace lumivane
