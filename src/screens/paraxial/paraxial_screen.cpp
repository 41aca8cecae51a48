#include <cmath>
#include <string>

#include "screens/paraxial/paraxial_screen_parts.h"
#include "screens/paraxial/paraxial_screens.h"
#include "ui/format.h"
#include "ui/menu.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

enum ParaxialItem {
  kTableItem = 1,
  kImageItem,
  kArbitraryItem,
  kCardinalItem,
  kStopsItem,
  kVignettingItem,
  kQuitItem
};

constexpr int kTableHeaderRow = 4;
constexpr int kFirstSurfaceRow = 6;
constexpr int kLastSurfaceRow = 20;
constexpr std::string_view kTableHeader = "Surf   -Phi         Tau";
constexpr std::string_view kFifteenSpaces = "               ";

// The reduced separation of the gap before a surface, and the surface's number with its
// negative power.
std::string GapLine(const LensSystem& lens, const ParaxialWork& work, int i) {
  return std::string(kFifteenSpaces) +
         DistanceField(work.tau[i - 1], std::fabs(lens.separation[i - 1]) > kInfinity);
}
std::string SurfaceLine(const ParaxialWork& work, int i) {
  return Integer(i, 2) + LensValue(-work.phi[i]);
}

void WriteTableHead(Ui& ui) {
  ShowTitle(ui, "PARAXIAL RAY TRACE TABLE");
  ui.console.MoveCursor(kTableColumn, kTableHeaderRow);
  ui.console.Write(kTableHeader);
}

void WriteAt(Console& console, int row, std::string_view text) {
  console.MoveCursor(kTableColumn, row);
  console.Write(text);
}

}  // namespace

bool RefuseSystem(Ui& ui, const ParaxialCheck& check) {
  if (check.status == ParaxialStatus::kOk) return false;
  Message(ui, ParaxialProblemText(check));
  WaitForKey(ui);
  return true;
}


void ParaxialRayTracing(Session& session) {
  int16_t& choice = session.paraxial.paraxialMenuChoice;
  choice = kTableItem;
  do {
    ShowTitle(session.ui, "PARAXIAL RAY TRACING");
    RunMenu(session.ui, paraxialMenuColumn, paraxialMenu, choice);
    switch (choice) {
      case kTableItem: ShowParaxialTable(session); break;
      case kImageItem: ShowImageSizeAndLocation(session); break;
      case kArbitraryItem: TraceArbitraryRay(session); break;
      case kCardinalItem: ShowCardinalPoints(session); break;
      case kStopsItem: ShowStopsPupilsWindows(session); break;
      case kVignettingItem: ShowVignetting(session); break;
      default: break;
    }
  } while (choice != kQuitItem);
}

void ShowParaxialTable(Session& session) {
  Ui& ui = session.ui;
  Console& console = ui.console;
  const LensSystem& lens = session.lens;
  WriteTableHead(ui);
  if (RefuseSystem(ui, CheckParaxialSystem(lens))) return;
  ParaxialWork work;
  SetUpReducedData(lens, work);
  const int n = lens.lastSurface;
  // Surfaces stand on every second row with the reduced separation before each between them.
  // A full page ends with a surface on row 20; the next page repeats it on row 6, so every
  // page reads in surface order and shows the gap into its first new surface.
  int row = kFirstSurfaceRow;
  WriteAt(console, row, " 0");
  for (int i = 1; i <= n; ++i) {
    row += 2;
    WriteAt(console, row - 1, GapLine(lens, work, i));
    WriteAt(console, row, SurfaceLine(work, i));
    if (row == kLastSurfaceRow && i < n) {
      WaitForKey(ui);
      WriteTableHead(ui);
      row = kFirstSurfaceRow;
      WriteAt(console, row, SurfaceLine(work, i));
    }
  }
  if (!AskToPrint(ui, "Send y-nu ray trace table to printer?")) return;
  Printout printout(ui);
  printout.Line(kTableHeader);
  printout.RawLine("");
  printout.Line(" 0");
  for (int i = 1; i <= n; ++i) {
    printout.Line(GapLine(lens, work, i));
    printout.Line(SurfaceLine(work, i));
  }
  printout.RawLine("");
  printout.RawLine("");
}

void ShowImageSizeAndLocation(Session& session) {
  Ui& ui = session.ui;
  LensSystem& lens = session.lens;
  ShowTitle(ui, "IMAGE SIZE AND LOCATION");
  ParaxialWork work;
  if (RefuseSystem(ui, LocateImage(lens, work))) return;
  // The image distance and size are now part of the lens data.
  session.unsavedChanges = true;
  const int n = lens.lastSurface;
  const std::string location =
      "Image Is Located at: " +
      DistanceField(lens.separation[n], std::fabs(lens.separation[n]) > kInfinity);
  const std::string size = "Image Size Is:       " + LensValue(lens.clrad[n + 1]);
  WriteAt(ui.console, 4, location);
  WriteAt(ui.console, 6, size);
  if (!AskToPrint(ui, "Send image size and location to printer?")) return;
  Printout printout(ui);
  printout.Line(location);
  printout.Line(size);
  printout.RawLine("");
  printout.RawLine("");
}

}  // namespace lumivane
