// The spot diagram: rings of rays over half the pupil, listed as image-plane coordinates with
// the centre and rms size of the spot.

#include <optional>
#include <string>

#include "core/exact/exact_analyses.h"
#include "screens/exact/exact_dialogue.h"
#include "ui/format.h"
#include "ui/menu.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

constexpr int kRaysPerPage = 16;

void EnterRingCount(Session& session) {
  Ui& ui = session.ui;
  for (;;) {
    Prompt(ui, "Enter Number of Rings in Diagram ");
    const std::optional<int> rings = EnterWholeNumber(ui);
    if (!rings) return;
    // R rings trace R^2 rays, and the store holds 100.
    if (*rings >= 1 && *rings <= kMaxRings) {
      session.exact.ringCount = *rings;
      return;
    }
    Message(ui, "THE NUMBER OF RINGS MUST BE FROM 1 TO 10 ");
  }
}

void WriteListHead(Ui& ui) {
  ShowTitle(ui, "SPOT DIAGRAM X-Y COORDINATES");
  ui.console.MoveCursor(1, 4);
  ui.console.Write("Ray      X            Y");
}

std::string RayText(const ImagePoints& points, int n) {
  const double x = points.imagePointX[n];
  std::string text = Integer(n, 3);
  if (x == missMarker) return text + "Ray missed surface.";
  if (x == tirMarker) return text + "Total internal reflection.";
  return text + Fixed(x, 13, 6) + Fixed(points.imagePointY[n], 13, 6);
}

void ShowSpotList(Ui& ui, const ImagePoints& points, const SpotStatistics& spot) {
  const int m = spot.rayCount;
  WriteListHead(ui);
  for (int n = 1; n <= m; ++n) {
    ui.console.MoveCursor(1, (n - 1) % kRaysPerPage + 6);
    ui.console.Write(RayText(points, n));
    if (PageFull(n - 1, m - 1, kRaysPerPage)) {
      PauseForKey(ui);
      WriteListHead(ui);
    }
  }
  const std::string centre = "The spot center is at Y = " + Fixed(spot.spotCentreY, 13, 6);
  const std::string rms = "The rms spot size is = " + Fixed(spot.spotRms, 13, 6);
  ui.console.MoveCursor(32, 6);
  ui.console.Write(centre);
  ui.console.MoveCursor(32, 8);
  ui.console.Write(rms);

  if (!AskToPrint(ui, "Send exact ray trace data to printer?")) return;
  Printout printout(ui);
  printout.Line("Ray      X          Y");
  for (int n = 1; n <= m; ++n) printout.Line(RayText(points, n));
  printout.RawLine("");
  printout.Line(centre);
  printout.Line(rms);
  printout.RawLine("");
  printout.RawLine("");
}

}  // namespace

void SpotDiagramScreen(Session& session) {
  Ui& ui = session.ui;
  ExactState& exact = session.exact;
  exact.ringCount = 4;
  exact.relObjectSize = 0;
  exact.wavelengthLetter = 'm';
  exact.wavelengthLabel = kMiddleLabel;
  int16_t choice = 1;
  for (;;) {
    ShowTitle(ui, "SPOT DIAGRAM DATA");
    ui.console.MoveCursor(kValueColumn, MenuRow(1));
    ui.console.Write(Integer(exact.ringCount, 13));
    WriteValue(ui, MenuRow(2), exact.relObjectSize);
    WriteValue(ui, MenuRow(3), exact.wavelengthLabel);
    RunMenu(ui, spotDiagramMenuColumn, spotDiagramMenu, choice);
    switch (choice) {
      case 1:
        EnterRingCount(session);
        break;
      case 2:
        EnterRelativeObjectSize(session);
        break;
      case 3:
        ChooseWavelength(session);
        break;
      case 4: {
        const SpotStatistics spot =
            ComputeSpotDiagram(session.lens, exact.pupil, exact.relObjectSize, exact.ringCount,
                               BandOfLetter(exact.wavelengthLetter), exact.ray, exact.imagePoints);
        ShowSpotList(ui, exact.imagePoints, spot);
        break;
      }
      default:
        return;
    }
  }
}

}  // namespace lumivane
