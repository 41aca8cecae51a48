#include <string>

#include "core/paraxial/vignetting.h"
#include "screens/paraxial/paraxial_screen_parts.h"
#include "ui/format.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

constexpr int kHeaderRow = 4;
constexpr std::string_view kHeader = "Surf   radius       displacement";

constexpr int SurfaceRow(int j) { return 2 * (j % 8) + 6; }

// A projection without a finite size shows INFINITY in both columns.
std::string SurfaceLine(const Vignetting& v, int j) {
  return Integer(j, 2) + DistanceField(v.projectedRadius[j], v.unbounded[j]) +
         DistanceField(v.projectedDisplacement[j], v.unbounded[j]);
}

std::string FactorLine(const Vignetting& v) {
  return std::string("Vignetting factor = ") +
         (v.factorDefined ? Fixed(v.vignettingFactor, 5, 3) : "UNDEFINED");
}

void WriteHead(Ui& ui) {
  ShowTitle(ui, "VIGNETTING");
  ui.console.MoveCursor(kTableColumn, kHeaderRow);
  ui.console.Write(kHeader);
}

}  // namespace

void ShowVignetting(Session& session) {
  Ui& ui = session.ui;
  Console& console = ui.console;
  WriteHead(ui);
  ParaxialWork work;
  const Vignetting v = ComputeVignetting(session.lens, work);
  if (RefuseSystem(ui, v.stops.check)) return;
  const int n = session.lens.lastSurface;
  for (int j = 1; j <= n; ++j) {
    console.MoveCursor(kTableColumn, SurfaceRow(j));
    console.Write(SurfaceLine(v, j));
    if (PageFull(j, n, 8)) {
      WaitForKey(ui);
      WriteHead(ui);
    }
  }
  // One empty row after the last surface.
  console.MoveCursor(1, SurfaceRow(n) + 2);
  console.Write(FactorLine(v));
  if (!AskToPrint(ui, "Send vignetting data to printer?")) return;
  Printout printout(ui);
  printout.Line(kHeader);
  printout.RawLine("");
  for (int j = 1; j <= n; ++j) {
    printout.Line(SurfaceLine(v, j));
    printout.RawLine("");
  }
  printout.Line(FactorLine(v));
  printout.RawLine("");
  printout.RawLine("");
}

}  // namespace lumivane
