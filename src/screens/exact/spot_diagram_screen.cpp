// The spot diagram: rings of rays over half the pupil, listed as image-plane coordinates with
// the centre and rms size of the spot.

#include <optional>
#include <string>

#include "core/analysis/exact_tables.h"
#include "core/analysis/settings_words.h"
#include "core/exact/exact_analyses.h"
#include "core/plot/lens_pictures.h"
#include "core/text/number_format.h"
#include "screens/exact/exact_dialogue.h"
#include "screens/exact/exact_screens.h"
#include "ui/menu.h"
#include "ui/picture_offer.h"
#include "ui/prompts.h"
#include "ui/table.h"

namespace lumivane {
namespace {

// Asks until the number is in range or the entry gives nothing, in which case the earlier count
// stays. The count is stored only after the check: 10 rings make 100 rays and just fit, while 11
// would make 121 and are refused.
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
    // The limit is written out in this text, so it must change together with kMaxRings.
    Message(ui, "THE NUMBER OF RINGS MUST BE FROM 1 TO 10 ");
  }
}

}  // namespace

void SpotDiagramScreen(Session& session) {
  Ui& ui = session.ui;
  ExactState& exact = session.exact;
  // The settings live in the session, so without this reset a visit would start from the values
  // left there before.
  exact.ringCount = 4;
  exact.relObjectSize = 0;
  // Letter and label must agree: the letter selects the band that is traced, the label is only
  // what the menu shows.
  exact.wavelengthLetter = 'm';
  exact.wavelengthLabel = kMiddleLabel;
  int16_t choice = 1;
  for (;;) {
    ShowTitle(ui, "SPOT DIAGRAM DATA");
    WriteMenuValues(ui, kValueColumn,
                    {{1, Integer(exact.ringCount, 13)},
                     {2, ValueText(exact.relObjectSize)},
                     {3, std::string(exact.wavelengthLabel)}});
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
        const WavelengthBand band = BandOfLetter(exact.wavelengthLetter);
        // The imaged system is only read here, so it must be ready before this screen opens.
        const SpotDiagram spot =
            ComputeSpotDiagram(exact.imaged, exact.relObjectSize, exact.ringCount, band);
        Table table = SpotListTable(spot);
        const LensSystem& lens = exact.imaged.lens;
        // The settings are built from the same values as the trace, so that the listing states
        // what was computed.
        table.settings = SpotSettings(lens, band, exact.relObjectSize, exact.ringCount);
        const PictureOffer picture = OfferPicture(
            SpotPicture(spot, exact.relObjectSize, exact.ringCount, band, ContextOf(lens)), "spot",
            session.startDirectory);
        ShowAndOfferToPrint(ui, table, "Send exact ray trace data to printer?", &picture);
        break;
      }
      default:
        return;
    }
  }
}

}  // namespace lumivane
