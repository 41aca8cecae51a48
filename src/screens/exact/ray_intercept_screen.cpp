// The ray intercept plot: a tangential or sagittal fan at d, C and F, tabulated as image-plane
// coordinates.

#include <string>

#include "core/exact/exact_analyses.h"
#include "screens/exact/exact_dialogue.h"
#include "ui/format.h"
#include "ui/menu.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

constexpr int kTableColumn = 20;

void ChooseFanDirection(Session& session) {
  static constexpr LetterChoice directions[] = {{'s', kSagittalLabel}, {'t', kTangentialLabel}};
  const LetterChoice* direction = ChooseLetter(session.ui, "Enter ray fan direction (s, t) ",
                                               "INPUT SINGLE LETTER: 's' or 't' ", directions);
  if (!direction) return;
  session.exact.fanDirection = direction->letter;
  session.exact.fanLabel = direction->label;
}

using Coordinates = std::array<double, kImagePointSlots + 1>;

// A table row: the relative pupil height of offset `slot`, then the coordinate of that ray at
// d, C and F.
std::string FanRow(const Coordinates& coordinate, int slot) {
  const double height = (slot - kFanReferenceSlot) / 10.0;
  return "    " + Fixed(height, 4, 1) + "  " + Fixed(coordinate[kFanBlockD + slot], 13, 6) +
         Fixed(coordinate[kFanBlockC + slot], 13, 6) + Fixed(coordinate[kFanBlockF + slot], 13, 6);
}

void WriteTableHead(Ui& ui, std::string_view title, std::string_view header) {
  ShowTitle(ui, title);
  ui.console.MoveCursor(kTableColumn, 4);
  ui.console.Write(header);
}

// Eleven rows, from offset `first` on, on rows 6 to 16.
void WriteFanPage(Ui& ui, const Coordinates& coordinate, int first) {
  for (int k = 0; k <= 10; ++k) {
    ui.console.MoveCursor(kTableColumn, k + 6);
    ui.console.Write(FanRow(coordinate, first + k));
  }
}

// The printed table: the header and the rows from offset `first` up to height 1.0, with no
// empty lines after them.
void PrintFan(Ui& ui, std::string_view question, std::string_view header,
              const Coordinates& coordinate, int first) {
  if (!AskToPrint(ui, question)) return;
  Printout printout(ui);
  printout.Line(header);
  for (int slot = first; slot <= kFanReferenceSlot + 10; ++slot)
    printout.Line(FanRow(coordinate, slot));
}

void ShowTangentialTable(Ui& ui, const ImagePoints& points) {
  constexpr std::string_view header = "Rel Aperture     d-Y          C-Y          F-Y";
  WriteTableHead(ui, "TANGENTIAL RAY INTERCEPT DATA", header);
  WriteFanPage(ui, points.imagePointY, 1);  // heights -1.0 to 0.0
  PauseForKey(ui);
  // The heights 0.0 to 1.0, written over the first page.
  WriteFanPage(ui, points.imagePointY, kFanReferenceSlot);
  PrintFan(ui, "Send tangential ray fan data to printer?", header, points.imagePointY, 1);
}

void ShowSagittalTable(Ui& ui, const ImagePoints& points) {
  constexpr std::string_view header = "Rel Aperture     d-X          C-X          F-X";
  WriteTableHead(ui, "SAGITTAL RAY INTERCEPT DATA", header);
  WriteFanPage(ui, points.imagePointX, kFanReferenceSlot);
  PrintFan(ui, "Send sagittal ray fan data to printer?", header, points.imagePointX,
           kFanReferenceSlot);
}

}  // namespace

void RayInterceptScreen(Session& session) {
  Ui& ui = session.ui;
  ExactState& exact = session.exact;
  exact.relObjectSize = 0;
  exact.fanDirection = 't';
  exact.fanLabel = kTangentialLabel;
  int16_t choice = 1;
  for (;;) {
    ShowTitle(ui, "RAY INTERCEPT PLOT");
    WriteValue(ui, MenuRow(1), exact.relObjectSize);
    WriteValue(ui, MenuRow(2), exact.fanLabel);
    RunMenu(ui, rayInterceptMenuColumn, rayInterceptMenu, choice);
    switch (choice) {
      case 1:
        EnterRelativeObjectSize(session);
        break;
      case 2:
        ChooseFanDirection(session);
        break;
      case 3:
        ui.console.ClearScreen();
        ui.console.MoveCursor(1, kMessageRow);
        ui.console.Write("WORKING ... ");
        ComputeRayFan(session.lens, exact.pupil, exact.relObjectSize, exact.fanDirection, exact.ray,
                      exact.imagePoints);
        if (exact.fanDirection == 't')
          ShowTangentialTable(ui, exact.imagePoints);
        else
          ShowSagittalTable(ui, exact.imagePoints);
        break;
      default:
        return;
    }
  }
}

}  // namespace lumivane
