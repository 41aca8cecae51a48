#include <string>

#include "core/paraxial/paraxial_core.h"
#include "screens/lens/lens_screens.h"
#include "ui/format.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

constexpr std::string_view kHeader =
    "surf   curv        separation     clrad        nd           V";
constexpr std::string_view kFifteenSpaces = "               ";

// Line A: the surface, its curvature and clear radius.
std::string SurfaceLine(const LensSystem& lens, int i) {
  return Integer(i, 2) + LensValue(lens.curv[i]) + std::string(kFifteenSpaces) +
         LensValue(lens.clrad[i]);
}

// Line B: the gap after the surface and its medium.  The test is on the signed value.
std::string GapLine(const LensSystem& lens, int i) {
  const bool infinite = lens.separation[i] >= kInfinity;
  return std::string(kFifteenSpaces) +
         (infinite ? std::string(kInfinityField) : LensValue(lens.separation[i])) +
         std::string(kFifteenSpaces) + LensValue(lens.nd[i]) + LensValue(lens.abbe[i]);
}

void WritePageHead(Ui& ui) {
  ShowTitle(ui, "SYSTEM DATA");
  Console& console = ui.console;
  console.WriteLine();
  console.WriteLine(kHeader);
  console.WriteLine();
}

}  // namespace

void DisplaySystemData(Session& session) {
  Ui& ui = session.ui;
  Console& console = ui.console;
  LensSystem& lens = session.lens;
  WritePageHead(ui);
  // The last separation and the image surface's clear radius list the paraxial image.
  const ParaxialCheck image = LocateImage(lens);
  const int n = lens.lastSurface;
  for (int i = 0; i <= n; ++i) {
    console.WriteLine(SurfaceLine(lens, i));
    console.WriteLine(GapLine(lens, i));
    if (PageFull(i, n, 8)) {
      WaitForKey(ui);
      WritePageHead(ui);
    }
  }
  console.WriteLine(SurfaceLine(lens, n + 1));
  if (image.status != ParaxialStatus::kOk)
    Message(ui, "NO PARAXIAL IMAGE: " + ParaxialProblemText(image));
  if (!AskToPrint(ui, "Send system data to printer?")) return;
  Printout printout(ui);
  printout.Line(kHeader);
  printout.RawLine("");
  for (int i = 0; i <= n; ++i) {
    printout.Line(SurfaceLine(lens, i));
    printout.Line(GapLine(lens, i));
  }
  printout.Line(SurfaceLine(lens, n + 1));
  printout.RawLine("");
  printout.RawLine("");
}

}  // namespace lumivane
