#include "core/analysis/system_tables.h"

#include <optional>
#include <string>

#include "core/lens/surface_shape.h"
#include "core/prescription/glass_catalog.h"

namespace lumivane {
namespace {

constexpr std::string_view kHeader =
    "surf   curv        separation     clrad        nd           V";
constexpr int kHeaderRow = 3;
constexpr int kFirstLineRow = 5;

// A catalogue glass is named in the margin after V, one blank from it: the ten columns left of
// the screen's 80 hold all but a few of the longest names, which the screen cuts (the printout
// and the reports give them whole).
constexpr std::string_view kGlassHeading = "glass";
// The margin's heading where no gap has a catalogue glass but a surface is no sphere.
constexpr std::string_view kShapeHeading = "shape";
constexpr int kGlassBlanks = 1;
constexpr int kGlassWidth = 10;

// Line A: the surface, its curvature and clear radius; a surface that is no sphere is marked in
// the margin column, where its gap's glass would stand on line B: "conic", or "asphere" with
// polynomial terms (its shape itself is in the text prescription and the report's table).
Row SurfaceLine(const LensSystem& lens, int i) {
  Row row{{TableCell::Number(i), TableCell::Number(lens.curv[i]), TableCell::Empty(),
           TableCell::Number(lens.clrad[i])}};
  if (i >= 1 && i <= lens.lastSurface && IsAspheric(lens, i)) {
    const bool polynomial = HasPolynomialTerms(lens, i);
    row.cells.insert(row.cells.end(), {TableCell::Empty(), TableCell::Empty(),
                                       TableCell::Text(polynomial ? "asphere" : "conic")});
  }
  return row;
}

// Line B: the gap after the surface and its medium, a catalogue glass by name.  The test is on
// the signed value.
Row GapLine(const LensSystem& lens, int i) {
  Row row{{TableCell::Empty(), TableCell::Empty(),
           TableCell::Number(lens.separation[i], lens.separation[i] >= kInfinity),
           TableCell::Empty(), TableCell::Number(lens.nd[i]), TableCell::Number(lens.abbe[i])}};
  if (const std::optional<Glass> glass = GapGlass(lens, i))
    row.cells.push_back(TableCell::Text(GlassKey(*glass)));
  else if (IsMirror(lens, i))
    row.cells.push_back(TableCell::Text("MIRROR"));  // the light runs back: the index negated
  return row;
}

// The rows under `header`: on screen a new page, the header on it, every `perPage` rows among
// the first `paged` (the rest follow on the last page); printed, the header, a blank line, every
// row and `blanks` blank lines.
void LayOutUnderHeader(Table& table, const std::string& header, size_t perPage, size_t paged,
                       int blanks) {
  int row = kFirstLineRow;
  for (size_t k = 0; k < table.rows.size(); ++k) {
    if (k % perPage == 0 && k < paged) {
      table.NewPage();
      table.Place(1, kHeaderRow, header);
      row = kFirstLineRow;
    }
    table.PlaceRow(1, row++, static_cast<int>(k));
  }
  table.PrintText(header);
  table.PrintEmpty();
  for (size_t k = 0; k < table.rows.size(); ++k) table.PrintRow(static_cast<int>(k));
  for (int k = 0; k < blanks; ++k) table.PrintEmpty();
}

}  // namespace

Table SystemDataTable(const LensSystem& lens) {
  Table table;
  table.title = "SYSTEM DATA";
  // The clear radius stands two columns right of the separation's column end.
  table.columns = {{"surf", "", IntegerFormat(2)},  {"curv", "", kLensFormat},
                   {"separation", "", kLensFormat}, {"clrad", "", kLensFormat, 15},
                   {"nd", "", kLensFormat},         {"V", "", kLensFormat}};
  // The glass column only where a gap has a catalogue glass: a lens of model glasses is listed
  // as it always was, in every output.
  std::string header(kHeader);
  const bool glasses = HasCatalogueGlass(lens) || HasMirrors(lens);
  if (glasses || HasAspheres(lens)) {
    int end = 0;  // where the V column ends
    for (const Column& column : table.columns) end += column.ScreenWidth();
    Column glass{
        glasses ? std::string(kGlassHeading) : std::string(kShapeHeading), "", {}, kGlassWidth};
    glass.gap = kGlassBlanks;
    glass.cutOnScreen = true;
    table.columns.push_back(glass);
    header.resize(static_cast<size_t>(end + kGlassBlanks), ' ');
    header += glasses ? kGlassHeading : kShapeHeading;
  }
  const int n = lens.lastSurface;
  for (int i = 0; i <= n; ++i) {
    table.AddRow(SurfaceLine(lens, i));
    table.AddRow(GapLine(lens, i));
  }
  table.AddRow(SurfaceLine(lens, n + 1));

  // Two lines a surface, a page of surfaces at a time; the image surface follows the last
  // surface on its page.
  LayOutUnderHeader(table, header, 2 * kSurfacesPerPage, 2 * (n + 1), 2);
  return table;
}

Table SurfaceShapeTable(const LensSystem& lens) {
  Table table;
  table.title = "SURFACE SHAPES";
  table.columns = {{"surf", "", IntegerFormat(6)},
                   {"term", "", {}, 10},
                   {"coefficient", "", ScientificFormat(17)}};
  const std::string header = "  surf  term          coefficient";
  for (int i = 1; i <= lens.lastSurface; ++i) {
    if (!IsAspheric(lens, i)) continue;
    if (lens.conic[i] != 0)
      table.AddRow(Row{
          {TableCell::Number(i), TableCell::Text("  conic"), TableCell::Number(lens.conic[i])}});
    for (int j = 0; j < kAsphericTerms; ++j) {
      if (lens.aspheric[i][j] == 0) continue;
      table.AddRow(Row{{TableCell::Number(i), TableCell::Text("  a" + std::to_string(2 * j + 2)),
                        TableCell::Number(lens.aspheric[i][j])}});
    }
  }
  constexpr size_t kRowsPerPage = 16;
  LayOutUnderHeader(table, header, kRowsPerPage, table.rows.size(), 1);
  return table;
}

}  // namespace lumivane
