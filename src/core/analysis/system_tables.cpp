#include "core/analysis/system_tables.h"

#include <string>

namespace lumivane {
namespace {

constexpr std::string_view kHeader =
    "surf   curv        separation     clrad        nd           V";
constexpr int kHeaderRow = 3;
constexpr int kFirstLineRow = 5;

// Line A: the surface, its curvature and clear radius.
Row SurfaceLine(const LensSystem& lens, int i) {
  return {{TableCell::Number(i), TableCell::Number(lens.curv[i]), TableCell::Empty(),
           TableCell::Number(lens.clrad[i])}};
}

// Line B: the gap after the surface and its medium.  The test is on the signed value.
Row GapLine(const LensSystem& lens, int i) {
  return {{TableCell::Empty(), TableCell::Empty(),
           TableCell::Number(lens.separation[i], lens.separation[i] >= kInfinity),
           TableCell::Empty(), TableCell::Number(lens.nd[i]), TableCell::Number(lens.abbe[i])}};
}

}  // namespace

Table SystemDataTable(const LensSystem& lens) {
  Table table;
  table.title = "SYSTEM DATA";
  // The clear radius stands two columns right of the separation's column end.
  table.columns = {{"surf", "", IntegerFormat(2)},  {"curv", "", kLensFormat},
                   {"separation", "", kLensFormat}, {"clrad", "", kLensFormat, 15},
                   {"nd", "", kLensFormat},         {"V", "", kLensFormat}};
  const int n = lens.lastSurface;
  for (int i = 0; i <= n; ++i) {
    table.AddRow(SurfaceLine(lens, i));
    table.AddRow(GapLine(lens, i));
  }
  table.AddRow(SurfaceLine(lens, n + 1));

  // Two lines a surface, a page of surfaces at a time; the image surface follows the last
  // surface on its page.
  const size_t surfaceLines = 2 * (n + 1);
  int row = kFirstLineRow;
  for (size_t k = 0; k < table.rows.size(); ++k) {
    if (k % (2 * kSurfacesPerPage) == 0 && k < surfaceLines) {
      table.NewPage();
      table.Place(1, kHeaderRow, std::string(kHeader));
      row = kFirstLineRow;
    }
    table.PlaceRow(1, row++, static_cast<int>(k));
  }

  table.PrintText(std::string(kHeader));
  table.PrintEmpty();
  for (size_t k = 0; k < table.rows.size(); ++k) table.PrintRow(static_cast<int>(k));
  table.PrintEmpty();
  table.PrintEmpty();
  return table;
}

}  // namespace lumivane
