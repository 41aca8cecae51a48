// The ray intercept plot: a tangential or sagittal fan at d, C and F, tabulated as image-plane
// coordinates.

#include <string>

#include "core/exact/exact_analyses.h"
#include "core/plot/lens_pictures.h"
#include "screens/exact/exact_dialogue.h"
#include "screens/exact/exact_screens.h"
#include "core/text/number_format.h"
#include "ui/menu.h"
#include "ui/picture_offer.h"
#include "ui/prompts.h"
#include "ui/table.h"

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

// A table row: the relative pupil height of fan ray k, then its image-plane coordinate (a
// failed ray with its marker) at d, C and F.
TableRow FanRow(const RayFan& fan, int k) {
  TableRow row{{"    " + Fixed((k - kFanCentre) / 10.0, 4, 1) + "  "}};
  for (int line = 0; line < kTableLines; ++line) {
    const RayHit& hit = fan.hits[line][k];
    row.cells.push_back(Fixed(fan.tangential ? MarkedY(hit) : MarkedX(hit), 13, 6));
  }
  return row;
}

}  // namespace

TextTable RayFanTable(const RayFan& fan) {
  TextTable table;
  table.title = fan.tangential ? "TANGENTIAL RAY INTERCEPT DATA" : "SAGITTAL RAY INTERCEPT DATA";
  const std::string header = fan.tangential ? "Rel Aperture     d-Y          C-Y          F-Y"
                                            : "Rel Aperture     d-X          C-X          F-X";
  table.columns = fan.tangential ? std::vector<std::string>{"Rel Aperture", "d-Y", "C-Y", "F-Y"}
                                 : std::vector<std::string>{"Rel Aperture", "d-X", "C-X", "F-X"};
  table.pauseText = std::string(kContinueTextBlank);
  // The tangential fan runs from -1.0 to 1.0, the sagittal one from 0.0.
  const int first = fan.tangential ? 0 : kFanCentre;
  for (int k = first; k < kFanRays; ++k) table.rows.push_back(FanRow(fan, k));

  // Eleven rows a page on rows 6 to 16: the tangential fan shows -1.0 to 0.0, then 0.0 to 1.0.
  for (int pageFirst = first; pageFirst + 10 < kFanRays; pageFirst += 10) {
    table.NewPage();
    table.Place(kTableColumn, 4, header);
    for (int k = 0; k <= 10; ++k)
      table.Place(kTableColumn, k + 6, table.rows[pageFirst - first + k].Text());
  }

  // The printout: the header and every row, with no empty lines after them.
  table.PrintWithMargin(header);
  for (const TableRow& row : table.rows) table.PrintWithMargin(row.Text());
  return table;
}

void RayInterceptScreen(Session& session) {
  Ui& ui = session.ui;
  ExactState& exact = session.exact;
  exact.relObjectSize = 0;
  exact.fanDirection = 't';
  exact.fanLabel = kTangentialLabel;
  int16_t choice = 1;
  for (;;) {
    ShowTitle(ui, "RAY INTERCEPT PLOT");
    WriteMenuValues(ui, kValueColumn,
                    {{1, ValueText(exact.relObjectSize)}, {2, std::string(exact.fanLabel)}});
    RunMenu(ui, rayInterceptMenuColumn, rayInterceptMenu, choice);
    switch (choice) {
      case 1:
        EnterRelativeObjectSize(session);
        break;
      case 2:
        ChooseFanDirection(session);
        break;
      case 3: {
        ui.console.ClearScreen();
        ui.console.MoveCursor(1, kMessageRow);
        ui.console.Write("WORKING ... ");
        const bool tangential = exact.fanDirection == 't';
        const RayFan fan = ComputeRayFan(exact.imaged, exact.relObjectSize, tangential);
        TextTable table = RayFanTable(fan);
        table.settings =
            std::string(kThreeWavelengthsSetting) + ", " + FieldSetting(exact.relObjectSize);
        const PictureOffer picture =
            OfferPicture(RayFanPicture(fan, exact.relObjectSize, {}),
                         tangential ? "tangential-fan" : "sagittal-fan", session.startDirectory);
        ShowAndOfferToPrint(ui, table,
                            tangential ? "Send tangential ray fan data to printer?"
                                       : "Send sagittal ray fan data to printer?",
                            &picture);
        break;
      }
      default:
        return;
    }
  }
}

}  // namespace lumivane
