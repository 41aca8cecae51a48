#include "core/analysis/exact_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/lens/band_words.h"
#include "core/text/number_format.h"

namespace lumivane {
namespace {

// What stopped a ray, in the words of the single-ray listing.
std::string FailureWords(RayOutcome outcome, int surface) {
  return std::string(outcome == RayOutcome::kMissed ? "Ray missed surface "
                                                    : "Total internal reflection at surface ") +
         Integer(surface) + ".";
}

// The cell of a value a ray gave in a column of `format`: the value, or the outcome of a ray
// that failed written as its marker, or the word of a value that is undefined (a distortion
// without a paraxial image height).
TableCell RayValueCell(RayOutcome outcome, int surface, double value, const NumberFormat& format) {
  if (outcome != RayOutcome::kReached)
    return TableCell::MarkedOutcome(FailureWords(outcome, surface),
                                    FormatNumber(MarkedValue(outcome, value), format));
  if (std::isnan(value)) return TableCell::MarkedOutcome("Undefined.", FormatNumber(value, format));
  // A distance beyond 1.0E6 (a ray leaving parallel to the axis) is at infinity.
  const bool infinite =
      format.style == NumberFormat::Style::kDistance && std::fabs(value) >= kInfinity;
  return TableCell::Number(value, infinite);
}

// ---- the single ray ----

constexpr std::string_view kScreenHeader =
    "Surf     X            Y            Z     "
    "       L            M            N";
constexpr std::string_view kPrintHeader =
    "Surf     X          Y          Z   "
    "       L          M          N";
// The printout writes the coordinates and directions in 11 columns, the screen in 13.
constexpr int kPrintWidth = 11;

// The row of surface i's point; its direction row follows.
int SurfaceRow(int i) { return 2 * (i % kSurfacesPerPage) + 6; }

// Surface i's point, and its direction under the L, M and N columns (the empty cells before it
// are the indent of the direction line).
Row PointRow(const ExactRay& ray, int i) {
  return {{TableCell::Number(i), TableCell::Number(ray.exactX[i]), TableCell::Number(ray.exactY[i]),
           TableCell::Number(ray.exactZ[i])}};
}
Row DirectionRow(const ExactRay& ray, int i) {
  return {{TableCell::Empty(), TableCell::Empty(), TableCell::Empty(), TableCell::Empty(),
           TableCell::Number(ray.exactL[i]), TableCell::Number(ray.exactM[i]),
           TableCell::Number(ray.exactN[i])}};
}

// Opens a page of the listing with the header on row 4.  The pages after the first carry the
// longer title, written over the one the pager puts on every page.
void StartListingPage(Table& table, bool first) {
  table.NewPage();
  if (!first) table.Place(1, 1, "ARBITRARY EXACT RAY TRACE");
  table.Place(1, 4, std::string(kScreenHeader));
}

// ---- the zone tables ----

constexpr int kTableColumn = 20;
constexpr int kHeaderRow = 4;
constexpr int kFirstRow = 5;  // row k + 5 holds row k of the table

// The relative aperture or field of a row, in 8 columns; the first value column is two wider
// so that its values stand two blanks off.
constexpr NumberFormat kRelativeFormat = FixedFormat(8, 1);
constexpr int kFirstValueWidth = 15;

// An eleven-row table: the header and the rows on one page at column 20; the printout has the
// same rows under `printHeader`, then two empty lines.  Row k holds k/10 and `cellsOfRow(k)`.
template <typename CellsOfRow>
Table ZoneRowsTable(std::string title, std::vector<Column> columns, std::string_view header,
                    std::string_view printHeader, const CellsOfRow& cellsOfRow) {
  Table table;
  table.title = std::move(title);
  table.columns = std::move(columns);
  for (int k = 0; k <= 10; ++k) {
    Row row{{TableCell::Number(k / 10.0)}};
    for (TableCell& cell : cellsOfRow(k)) row.cells.push_back(std::move(cell));
    table.AddRow(std::move(row));
  }
  table.Place(kTableColumn, kHeaderRow, std::string(header));
  for (int k = 0; k <= 10; ++k) table.PlaceRow(kTableColumn, kFirstRow + k, k);
  table.PrintText(std::string(printHeader));
  for (int k = 0; k <= 10; ++k) table.PrintRow(k);
  table.PrintEmpty();
  table.PrintEmpty();
  return table;
}

// The value columns of a zone table: the first two wider.
std::vector<Column> ZoneColumns(std::string firstHeading, std::vector<Column> values) {
  std::vector<Column> columns = {{std::move(firstHeading), "", kRelativeFormat}};
  values.front().width = kFirstValueWidth;
  for (Column& column : values) columns.push_back(std::move(column));
  return columns;
}

TableCell ZoneCell(const ZoneValue& zone, const NumberFormat& format) {
  return RayValueCell(zone.outcome, zone.surface, zone.value, format);
}

// ---- the tables of the three lines ----

// Where the heading of the first line starts in the header of the LSA and of the ray fans
// ("Rel Aperture    d-LSA", "Rel Aperture     d-Y"), and the step to the next: the value
// columns' width.  A band named by its wavelength ("632.8-LSA") starts where its letter would,
// so the longest name, "2499.9-LSA", still leaves three blanks before the next.
constexpr size_t kLsaHeadingColumn = 16;
constexpr size_t kFanHeadingColumn = 17;
constexpr size_t kLineHeadingStep = 13;

// The heading of table line `line`: its band's name and what the column holds, "d-LSA".
std::string LineHeading(const Wavelengths& wavelengths, int line, std::string_view quantity) {
  return BandName(wavelengths, kLineBands[line]) + std::string(quantity);
}

// The screen's and printout's header of a table of the three lines: `first`, then the
// headings of the lines d, C and F from `column` on, kLineHeadingStep apart.
std::string LinesHeader(std::string_view first, size_t column, const Wavelengths& wavelengths,
                        std::string_view quantity) {
  std::string header(first);
  for (int line = 0; line < kTableLines; ++line) {
    header.resize(std::max(header.size() + 1, column + line * kLineHeadingStep), ' ');
    header += LineHeading(wavelengths, line, quantity);
  }
  return header;
}

// The value columns of the three lines, under their headings.
std::vector<Column> LineColumns(const Wavelengths& wavelengths, std::string_view quantity,
                                const NumberFormat& format) {
  std::vector<Column> columns;
  for (int line = 0; line < kTableLines; ++line)
    columns.push_back({LineHeading(wavelengths, line, quantity), "", format});
  return columns;
}

// ---- the spot list ----

constexpr int kRaysPerPage = 16;

// The ray number and the image point of ray n, or what stopped it in the place of the point.
Row RayRow(const SpotDiagram& spot, int n) {
  const RayHit& hit = spot.hits[n - 1];
  Row row{{TableCell::Number(n)}};
  switch (hit.outcome) {
    case RayOutcome::kMissed:
      row.cells.push_back(TableCell::Outcome("Ray missed surface.", 2));
      break;
    case RayOutcome::kReflected:
      row.cells.push_back(TableCell::Outcome("Total internal reflection.", 2));
      break;
    case RayOutcome::kReached:
      row.cells.push_back(TableCell::Number(hit.x));
      row.cells.push_back(TableCell::Number(hit.y));
      break;
  }
  return row;
}

// A note of the spot: its words over the Ray and X columns, its value under Y.
Row SpotNote(std::string words, double value) {
  TableCell label = TableCell::Text(std::move(words));
  label.span = 2;
  return {{std::move(label), TableCell::Number(value)}};
}

void PlaceListHead(Table& table) {
  table.NewPage();
  table.Place(1, 4, "Ray      X            Y");
}

}  // namespace

Table ExactRayTable(const ExactRay& ray, int lastSurface) {
  const int last = std::clamp(lastSurface, 0, kMaxLastSurface);
  const int16_t result = ray.traceResult;
  const int failing = std::abs(result);
  Table table;
  table.title = "EXACT RAY TRACE";
  table.columns = {{"Surf", "", IntegerFormat(2)},         {"X", "", kLensFormat, 0, kPrintWidth},
                   {"Y", "", kLensFormat, 0, kPrintWidth}, {"Z", "", kLensFormat, 0, kPrintWidth},
                   {"L", "", kLensFormat, 0, kPrintWidth}, {"M", "", kLensFormat, 0, kPrintWidth},
                   {"N", "", kLensFormat, 0, kPrintWidth}};
  table.pauseText = std::string(kContinueTextBlank);

  // Surfaces 0..listed-1 are lens surfaces listed with their directions; the image point
  // follows them when the ray arrived, the message of the failing surface when it did not.
  const int listed = result != 0 ? failing : last + 1;
  std::vector<int> pointRow;
  std::vector<int> directionRow;
  for (int i = 0; i < listed; ++i) {
    pointRow.push_back(table.AddRow(PointRow(ray, i)));
    directionRow.push_back(table.AddRow(DirectionRow(ray, i)));
  }
  if (result == 0) pointRow.push_back(table.AddRow(PointRow(ray, last + 1)));
  const int failure =
      result != 0 ? table.AddNote(Row{{TableCell::Outcome(
                        FailureWords(OutcomeOf(result), failing) + "  Ray trace terminated.",
                        static_cast<int>(table.columns.size()))}})
                  : -1;

  // The screen: eight surfaces a page.  The failure message goes on the line after the last
  // row written.
  StartListingPage(table, true);
  int nextRow = 5;
  for (int i = 0; i <= last + 1; ++i) {
    if (i > 0 && i % kSurfacesPerPage == 0) {
      StartListingPage(table, false);
      nextRow = 5;
    }
    if (i != 0 && i == failing) {
      table.PlaceNote(1, nextRow, failure);
      break;
    }
    table.PlaceRow(1, SurfaceRow(i), pointRow[i]);
    if (i <= last) {
      table.PlaceRow(1, SurfaceRow(i) + 1, directionRow[i]);
      nextRow = SurfaceRow(i) + 2;
    }
  }

  // The printout, in narrower columns.
  table.PrintText(std::string(kPrintHeader));
  table.PrintEmpty();
  for (int i = 0; i < listed; ++i) {
    table.PrintRow(pointRow[i]);
    table.PrintRow(directionRow[i]);
  }
  if (result != 0)
    table.PrintNote(failure);
  else
    table.PrintRow(pointRow[last + 1]);
  table.PrintEmpty();
  table.PrintEmpty();
  return table;
}

Table LsaDataTable(const LsaTable& lsa, const Wavelengths& wavelengths) {
  const std::string header = LinesHeader("Rel Aperture", kLsaHeadingColumn, wavelengths, "-LSA");
  return ZoneRowsTable(
      "LONGITUDINAL SPHERICAL ABERRATION",
      ZoneColumns("Rel Aperture", LineColumns(wavelengths, "-LSA", kDistanceFormat)), header,
      header, [&](int k) {
        return std::vector<TableCell>{ZoneCell(lsa.lsa[kLineD][k], kDistanceFormat),
                                      ZoneCell(lsa.lsa[kLineC][k], kDistanceFormat),
                                      ZoneCell(lsa.lsa[kLineF][k], kDistanceFormat)};
      });
}

Table AstigmatismDataTable(const AstigmatismTable& astigmatism) {
  return ZoneRowsTable(
      "ASTIGMATISM",
      ZoneColumns("Rel Field",
                  {{"tangential", "", kDistanceFormat}, {"sagittal", "", kDistanceFormat}}),
      "Rel Field     tangential     sagittal", "Rel Field     tangential    sagittal", [&](int k) {
        return std::vector<TableCell>{ZoneCell(astigmatism.tangentialFocus[k], kDistanceFormat),
                                      ZoneCell(astigmatism.sagittalFocus[k], kDistanceFormat)};
      });
}

Table DistortionDataTable(const ZoneTable& distortionPercent) {
  constexpr std::string_view header = "Rel Field  distortion %";
  // The head keeps the sign the screen writes after the word, as the report's table head
  // shows it; the unit stands apart for whatever reads the column on its own.
  return ZoneRowsTable(
      "DISTORTION", ZoneColumns("Rel Field", {{"distortion %", "%", kLensFormat}}), header, header,
      [&](int k) { return std::vector<TableCell>{ZoneCell(distortionPercent[k], kLensFormat)}; });
}

Table RayFanTable(const RayFan& fan, const Wavelengths& wavelengths) {
  Table table;
  table.title = fan.tangential ? "TANGENTIAL RAY INTERCEPT DATA" : "SAGITTAL RAY INTERCEPT DATA";
  const std::string axis = fan.tangential ? "-Y" : "-X";
  const std::string header = LinesHeader("Rel Aperture", kFanHeadingColumn, wavelengths, axis);
  table.columns = ZoneColumns("Rel Aperture", LineColumns(wavelengths, axis, kLensFormat));
  table.pauseText = std::string(kContinueTextBlank);
  // The tangential fan runs from -1.0 to 1.0, the sagittal one from 0.0.  A row holds the
  // relative pupil height of fan ray k, then its image-plane coordinate at d, C and F.
  const int first = fan.tangential ? 0 : kFanCentre;
  for (int k = first; k < kFanRays; ++k) {
    Row row{{TableCell::Number((k - kFanCentre) / 10.0)}};
    for (int line = 0; line < kTableLines; ++line) {
      const RayHit& hit = fan.hits[line][k];
      row.cells.push_back(
          RayValueCell(hit.outcome, hit.surface, fan.tangential ? hit.y : hit.x, kLensFormat));
    }
    table.AddRow(std::move(row));
  }

  // Eleven rows a page on rows 6 to 16: the tangential fan shows -1.0 to 0.0, then 0.0 to 1.0.
  for (int pageFirst = first; pageFirst + 10 < kFanRays; pageFirst += 10) {
    table.NewPage();
    table.Place(kTableColumn, 4, header);
    for (int k = 0; k <= 10; ++k) table.PlaceRow(kTableColumn, k + 6, pageFirst - first + k);
  }

  // The printout: the header and every row, with no empty lines after them.
  table.PrintText(header);
  for (size_t k = 0; k < table.rows.size(); ++k) table.PrintRow(static_cast<int>(k));
  return table;
}

Table SpotListTable(const SpotDiagram& spot) {
  Table table;
  table.title = "SPOT DIAGRAM X-Y COORDINATES";
  table.columns = {{"Ray", "", IntegerFormat(3)}, {"X", "", kLensFormat}, {"Y", "", kLensFormat}};
  table.pauseText = std::string(kContinueTextBlank);
  const int m = spot.rayCount;
  for (int n = 1; n <= m; ++n) table.AddRow(RayRow(spot, n));
  const int centre = table.AddNote(SpotNote("The spot center is at Y = ", spot.spotCentreY));
  const int size = table.AddNote(SpotNote("The rms spot size is = ", spot.spotRms));

  // Sixteen rays a page; the centre and size stand beside the rays of the last page.
  PlaceListHead(table);
  for (int n = 1; n <= m; ++n) {
    table.PlaceRow(1, (n - 1) % kRaysPerPage + 6, n - 1);
    if (PageFull(n - 1, m - 1, kRaysPerPage)) PlaceListHead(table);
  }
  table.PlaceNote(32, 6, centre);
  table.PlaceNote(32, 8, size);

  table.PrintText("Ray      X          Y");
  for (int n = 1; n <= m; ++n) table.PrintRow(n - 1);
  table.PrintEmpty();
  table.PrintNote(centre);
  table.PrintNote(size);
  table.PrintEmpty();
  table.PrintEmpty();
  return table;
}

}  // namespace lumivane
