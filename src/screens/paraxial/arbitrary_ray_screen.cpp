#include <cmath>
#include <optional>
#include <string>

#include "screens/paraxial/paraxial_screen_parts.h"
#include "ui/format.h"
#include "ui/menu.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

enum ArbitraryItem { kSurfaceItem = 1, kHeightItem, kSlopeItem, kPerformItem, kQuitItem };

constexpr std::string_view kTitle = "ARBITRARY PARAXIAL RAY TRACE";
constexpr int kHeaderRow = 4;
constexpr std::string_view kHeader = "Surf         y          alpha          u";
// The printed header keeps its own spacing and the tab characters before "u".
constexpr std::string_view kPrintedHeader = "Surf      y          alpha     \t\t\t\t\tu";
constexpr std::string_view kFifteenSpaces = "               ";

// Row of the height line of surface i on its page; the slopes go on the row below.
constexpr int HeightRow(int i) { return 2 * (i % 8) + 6; }

std::string HeightLine(const ParaxialWork& work, int i) {
  return Integer(i, 2) + DistanceField(work.rayY[i], std::fabs(work.rayY[i]) > kInfinity);
}
// alpha is the reduced slope nu, u the slope.
std::string SlopeLine(const ParaxialWork& work, int i) {
  return std::string(kFifteenSpaces) + LensValue(work.rayNu[i]) + LensValue(work.rayU[i]);
}

void WriteAt(Console& console, int column, int row, std::string_view text) {
  console.MoveCursor(column, row);
  console.Write(text);
}

void WriteTableHead(Ui& ui) {
  ShowTitle(ui, kTitle);
  WriteAt(ui.console, kTableColumn, kHeaderRow, kHeader);
}

void NextPage(Ui& ui) {
  WaitForKey(ui);
  // The later pages show the same header as the first, so the columns still line up.
  WriteTableHead(ui);
}

// The start surface, 0..lastSurface; nothing on Esc.
std::optional<int16_t> EnterStartSurface(Ui& ui, int lastSurface) {
  for (;;) {
    Prompt(ui, "Enter Surface Where Ray Trace Begins ");
    const std::optional<int> s = EnterWholeNumber(ui);
    if (!s) return std::nullopt;
    if (*s >= 0 && *s <= lastSurface) return static_cast<int16_t>(*s);
    Message(ui, "YOU MUST ENTER A NUMBER BETWEEN 0 AND " + Integer(lastSurface));
  }
}

// Traces the ray from the start surface forward to the image plane and back to the object.
void Trace(const LensSystem& lens, ParaxialWork& work, const ParaxialState& ray) {
  const int n = lens.lastSurface;
  const int s = ray.startSurface;
  work.rayY[s] = ray.startHeight;
  work.rayU[s] = ray.startSlope;
  work.rayNu[s] = lens.nd[s] * ray.startSlope;
  TraceForward(lens, work, s, n - 1);
  work.rayY[n + 1] = work.rayY[n] + work.tau[n] * work.rayNu[n];
  if (s > 0) TraceBackward(lens, work, s, 1);
}

void ShowTrace(Session& session, ParaxialWork& work) {
  Ui& ui = session.ui;
  Console& console = ui.console;
  const LensSystem& lens = session.lens;
  const int n = lens.lastSurface;
  Trace(lens, work, session.paraxial);
  WriteTableHead(ui);
  for (int i = 0; i <= n; ++i) {
    WriteAt(console, kTableColumn, HeightRow(i), HeightLine(work, i));
    WriteAt(console, kTableColumn, HeightRow(i) + 1, SlopeLine(work, i));
    if (PageFull(i, n, 8)) NextPage(ui);
  }
  // The image surface line takes the next free row; when the last page is full it goes on a
  // page of its own rather than over the first surface of the page.
  if ((n + 1) % 8 == 0) NextPage(ui);
  WriteAt(console, kTableColumn, HeightRow(n + 1), HeightLine(work, n + 1));

  if (!AskToPrint(ui, "Send paraxial ray trace data to printer?")) return;
  Printout printout(ui);
  printout.Line(kPrintedHeader);
  printout.RawLine("");
  for (int i = 0; i <= n; ++i) {
    printout.Line(HeightLine(work, i));
    printout.Line(SlopeLine(work, i));
  }
  printout.Line(HeightLine(work, n + 1));
  printout.RawLine("");
  printout.RawLine("");
}

}  // namespace

void TraceArbitraryRay(Session& session) {
  Ui& ui = session.ui;
  Console& console = ui.console;
  LensSystem& lens = session.lens;
  ParaxialState& ray = session.paraxial;
  ray.startSurface = 0;
  ray.startHeight = 0;
  ray.startSlope = 0.1;
  ShowTitle(ui, kTitle);
  ParaxialWork work;
  // The image distance and tau[N] of the current system carry the ray to the image plane.
  if (RefuseSystem(ui, LocateImage(lens, work))) return;
  int16_t choice = kSurfaceItem;
  do {
    ShowTitle(ui, kTitle);
    const std::string s = Integer(ray.startSurface, 2);
    WriteAt(console, 51, MenuRow(kSurfaceItem), s);
    WriteAt(console, 45, MenuRow(kHeightItem), s + " . . . " + LensValue(ray.startHeight));
    WriteAt(console, 47, MenuRow(kSlopeItem), s + " . . " + LensValue(ray.startSlope));
    RunMenu(ui, arbitraryRayMenuColumn, arbitraryRayMenu, choice);
    switch (choice) {
      case kSurfaceItem:
        if (const auto surface = EnterStartSurface(ui, lens.lastSurface))
          ray.startSurface = *surface;
        break;
      case kHeightItem:
        Prompt(ui, "Enter Ray Height on Surface " + s + " ");
        if (const auto value = EnterReal(ui)) ray.startHeight = *value;
        break;
      case kSlopeItem:
        Prompt(ui, "Enter Slope Angle after Surface " + s + " ");
        if (const auto value = EnterReal(ui)) ray.startSlope = *value;
        break;
      case kPerformItem:
        ShowTrace(session, work);
        break;
      default:
        break;
    }
  } while (choice != kQuitItem);
}

}  // namespace lumivane
