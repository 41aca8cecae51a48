#include <string>

#include "core/paraxial/vignetting.h"
#include "screens/paraxial/paraxial_screen_parts.h"
#include "screens/paraxial/paraxial_screens.h"
#include "ui/format.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

constexpr int kHeaderRow = 4;
constexpr std::string_view kHeader = "Surf   radius       displacement";
constexpr int kSurfacesPerPage = 8;

constexpr int SurfaceRow(int j) { return 2 * (j % kSurfacesPerPage) + 6; }

// A projection without a finite size shows INFINITY in both columns.
TableRow SurfaceLine(const Vignetting& v, int j) {
  return {{Integer(j, 2), DistanceField(v.projectedRadius[j], v.unbounded[j]),
           DistanceField(v.projectedDisplacement[j], v.unbounded[j])}};
}

std::string FactorLine(const Vignetting& v) {
  return std::string("Vignetting factor = ") +
         (v.factorDefined ? Fixed(v.vignettingFactor, 5, 3) : "UNDEFINED");
}

}  // namespace

Table VignettingTable(const Vignetting& v) {
  Table table;
  table.title = "VIGNETTING";
  table.columns = {"Surf", "radius", "displacement"};
  table.Place(kTableColumn, kHeaderRow, std::string(kHeader));
  if (v.check.status != ParaxialStatus::kOk) return table;
  const int n = v.lastSurface;
  for (int j = 1; j <= n; ++j) {
    table.rows.push_back(SurfaceLine(v, j));
    table.Place(kTableColumn, SurfaceRow(j), table.rows.back().Text());
    if (PageFull(j, n, kSurfacesPerPage)) {
      table.NewPage();
      table.Place(kTableColumn, kHeaderRow, std::string(kHeader));
    }
  }
  table.notes.push_back(FactorLine(v));
  // One empty row after the last surface.
  table.Place(1, SurfaceRow(n) + 2, table.notes.back());

  table.PrintWithMargin(std::string(kHeader));
  table.PrintRaw();
  for (const TableRow& line : table.rows) {
    table.PrintWithMargin(line.Text());
    table.PrintRaw();
  }
  table.PrintWithMargin(table.notes.back());
  table.PrintRaw();
  table.PrintRaw();
  return table;
}

void ShowVignetting(Session& session) {
  Ui& ui = session.ui;
  // The image distance and size go into the lens data, as on the other paraxial screens.
  const ImagedSystem imaged = ImageSystem(session.lens);
  WriteImage(session.lens, imaged.image);
  const Vignetting v = ComputeVignetting(imaged);
  const Table table = VignettingTable(v);
  ShowTable(ui, table);
  if (RefuseSystem(ui, v.check)) return;
  if (AskToPrint(ui, "Send vignetting data to printer?")) PrintTable(ui, table);
}

}  // namespace lumivane
