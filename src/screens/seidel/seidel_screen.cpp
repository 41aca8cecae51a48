#include <string>

#include "core/paraxial/imaged_system.h"
#include "core/paraxial/paraxial_core.h"
#include "core/seidel/seidel.h"
#include "screens/paraxial/paraxial_screen_parts.h"
#include "screens/seidel/seidel_screens.h"
#include "ui/format.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

constexpr int kInvariantColumn = 20;
constexpr int kInvariantRow = 4;
constexpr int kHeaderRow = 6;
constexpr int kFirstSurfaceRow = 8;
constexpr int kValueWidth = 10;
constexpr int kValueDecimals = 6;
constexpr int kSurfaceWidth = 2;
// Up to this many surface rows the whole table fits above the question on row 23; a longer
// one is shown in pages of kSurfacesPerPage.
constexpr int kUnpagedSurfaces = 11;
constexpr int kSurfacesPerPage = 8;

constexpr std::string_view kTitle = "SEIDEL ABERRATION COEFFICIENTS";
constexpr std::string_view kInvariantText = "The Optical Invariant is = ";
constexpr std::string_view kHeader =
    "surf   S         C         A         P         D         AC        LC";
// In place of the image-space values when the image lies at infinity.
constexpr std::string_view kImageAtInfinityText = "  IMAGE AT INFINITY: NO IMAGE-SPACE VALUES";

std::string Value(double value) { return Fixed(value, kValueWidth, kValueDecimals); }

// The seven values after a surface number, or after two blanks for the sums.
TableRow ValuesRow(std::string lead, const SeidelRow& values) {
  TableRow row;
  row.cells.push_back(std::move(lead));
  for (double value : values) row.cells.push_back(Value(value));
  return row;
}

}  // namespace

Table SeidelTable(const SeidelCoefficients& seidel) {
  Table table;
  table.title = std::string(kTitle);
  table.columns = {"surf", "S", "C", "A", "P", "D", "AC", "LC"};
  const int last = seidel.lastSurface;
  for (int j = 1; j <= last; ++j)
    table.rows.push_back(ValuesRow(Integer(j, kSurfaceWidth), seidel.surface[j]));
  const std::string invariant = std::string(kInvariantText) + Value(seidel.opticalInvariant);
  const std::string sums = ValuesRow("  ", seidel.sums).Text();
  const std::string imageSpace = seidel.imageAtInfinity ? std::string(kImageAtInfinityText)
                                                        : ValuesRow("  ", seidel.imageSpace).Text();
  table.notes = {invariant, sums, imageSpace};

  // Every page: the invariant and the column head above its surface rows.
  int row = kFirstSurfaceRow;
  auto pageHead = [&] {
    table.NewPage();
    table.Place(kInvariantColumn, kInvariantRow, invariant);
    table.Place(1, kHeaderRow, std::string(kHeader));
    row = kFirstSurfaceRow;
  };
  pageHead();
  const bool paged = last > kUnpagedSurfaces;
  for (int j = 1; j <= last; ++j) {
    table.Place(1, row++, table.rows[j - 1].Text());
    if (paged && PageFull(j - 1, last - 1, kSurfacesPerPage)) pageHead();
  }
  // The sums and the image-space values below the last surface, each after an empty row.
  table.Place(1, row + 1, sums);
  table.Place(1, row + 3, imageSpace);

  table.PrintWithMargin(invariant);
  table.PrintRaw();
  table.PrintWithMargin(std::string(kHeader));
  table.PrintRaw();
  for (const TableRow& line : table.rows) table.PrintWithMargin(line.Text());
  table.PrintRaw();
  table.PrintWithMargin(sums);
  table.PrintRaw();
  table.PrintWithMargin(imageSpace);
  table.PrintRaw();
  table.PrintRaw();
  return table;
}

void ShowSeidelCoefficients(Session& session) {
  Ui& ui = session.ui;
  ShowTitle(ui, kTitle);
  const ImagedSystem imaged = ImageSystem(session.lens);
  WriteImage(session.lens, imaged.image);
  // A closed stop would show a perfect lens of zeros.
  if (RefuseSystem(ui, CheckAperture(imaged.lens, imaged.stops))) return;
  ShowAndOfferToPrint(ui, SeidelTable(ComputeSeidelCoefficients(imaged)),
                      "Send Seidel aberration coefficients to printer?");
}

}  // namespace lumivane
