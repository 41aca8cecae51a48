// The ray intercept plot: a tangential or sagittal fan at d, C and F, tabulated as image-plane
// coordinates.

#include <string>

#include "core/analysis/exact_tables.h"
#include "core/analysis/settings_words.h"
#include "core/exact/exact_analyses.h"
#include "core/plot/lens_pictures.h"
#include "screens/exact/exact_dialogue.h"
#include "screens/exact/exact_screens.h"
#include "ui/menu.h"
#include "ui/picture_offer.h"
#include "ui/prompts.h"
#include "ui/table.h"

namespace lumivane {
namespace {

void ChooseFanDirection(Session& session) {
  static constexpr LetterChoice directions[] = {{'s', kSagittalLabel}, {'t', kTangentialLabel}};
  const LetterChoice* direction = ChooseLetter(session.ui, "Enter ray fan direction (s, t) ",
                                               "INPUT SINGLE LETTER: 's' or 't' ", directions);
  if (!direction) return;
  session.exact.fanDirection = direction->letter;
  session.exact.fanLabel = direction->label;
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
        const LensSystem& lens = exact.imaged.lens;
        Table table = RayFanTable(fan, lens.wavelengths);
        table.settings = RayFanSettings(lens, exact.relObjectSize);
        const PictureOffer picture =
            OfferPicture(RayFanPicture(fan, exact.relObjectSize, ContextOf(lens)),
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
