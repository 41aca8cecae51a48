#include "core/analysis/seidel_tables.h"

#include <string>
#include <string_view>

#include "core/text/number_format.h"

namespace lumivane {
namespace {

constexpr int kInvariantColumn = 20;
constexpr int kInvariantRow = 4;
constexpr int kHeaderRow = 6;
constexpr int kFirstSurfaceRow = 8;
constexpr NumberFormat kValueFormat = FixedFormat(10, 6);
// Up to this many surface rows the whole table fits above the question on row 23; a longer
// one is shown in pages of kSurfacesPerPage.
constexpr int kUnpagedSurfaces = 11;

constexpr std::string_view kInvariantText = "The Optical Invariant is = ";
constexpr std::string_view kHeader =
    "surf   S         C         A         P         D         AC        LC";
// In place of the image-space values when the image lies at infinity.
constexpr std::string_view kImageAtInfinityText = "  IMAGE AT INFINITY: NO IMAGE-SPACE VALUES";

// The seven values after the surface's number, or after its empty column for the sums.
Row ValuesRow(TableCell surface, const SeidelRow& values) {
  Row row;
  row.cells.push_back(std::move(surface));
  for (double value : values) row.cells.push_back(TableCell::Number(value));
  return row;
}

// A row of values under the surfaces that is none of them; the screen shows it unnamed.
Row TotalRow(const SeidelRow& values, std::string label) {
  Row row = ValuesRow(TableCell::Empty(), values);
  row.total = true;
  row.label = std::move(label);
  return row;
}

}  // namespace

Table SeidelTable(const SeidelCoefficients& seidel) {
  Table table;
  table.title = "SEIDEL ABERRATION COEFFICIENTS";
  table.columns = {{"surf", "", IntegerFormat(2)}, {"S", "", kValueFormat}, {"C", "", kValueFormat},
                   {"A", "", kValueFormat},        {"P", "", kValueFormat}, {"D", "", kValueFormat},
                   {"AC", "", kValueFormat},       {"LC", "", kValueFormat}};
  const int last = seidel.lastSurface;
  for (int j = 1; j <= last; ++j) table.AddRow(ValuesRow(TableCell::Number(j), seidel.surface[j]));
  const int invariant = table.AddNote(std::string(kInvariantText) +
                                      FormatNumber(seidel.opticalInvariant, kValueFormat));
  table.notes[invariant].values = {TableCell::Number(seidel.opticalInvariant)};
  const int sums = table.AddNote(TotalRow(seidel.sums, "Sum"));
  const int imageSpace = seidel.imageAtInfinity ? table.AddNote(std::string(kImageAtInfinityText))
                                                : table.AddNote(TotalRow(seidel.imageSpace, ""));

  // Every page: the invariant and the column head above its surface rows.
  int row = kFirstSurfaceRow;
  auto pageHead = [&] {
    table.NewPage();
    table.PlaceNote(kInvariantColumn, kInvariantRow, invariant);
    table.Place(1, kHeaderRow, std::string(kHeader));
    row = kFirstSurfaceRow;
  };
  pageHead();
  const bool paged = last > kUnpagedSurfaces;
  for (int j = 1; j <= last; ++j) {
    table.PlaceRow(1, row++, j - 1);
    if (paged && PageFull(j - 1, last - 1, kSurfacesPerPage)) pageHead();
  }
  // The sums and the image-space values below the last surface, each after an empty row.
  table.PlaceNote(1, row + 1, sums);
  table.PlaceNote(1, row + 3, imageSpace);

  table.PrintNote(invariant);
  table.PrintEmpty();
  table.PrintText(std::string(kHeader));
  table.PrintEmpty();
  for (size_t k = 0; k < table.rows.size(); ++k) table.PrintRow(static_cast<int>(k));
  table.PrintEmpty();
  table.PrintNote(sums);
  table.PrintEmpty();
  table.PrintNote(imageSpace);
  table.PrintEmpty();
  table.PrintEmpty();
  return table;
}

}  // namespace lumivane
