// The spot diagram: rings of rays over half the pupil, listed as image-plane coordinates with
// the centre and rms size of the spot.

#include <optional>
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

// The ray number and the image point of ray n, or what stopped it.
TableRow RayRow(const SpotDiagram& spot, int n) {
  const RayHit& hit = spot.hits[n - 1];
  TableRow row{{Integer(n, 3)}};
  switch (hit.outcome) {
    case RayOutcome::kMissed:
      row.cells.push_back("Ray missed surface.");
      break;
    case RayOutcome::kReflected:
      row.cells.push_back("Total internal reflection.");
      break;
    case RayOutcome::kReached:
      row.cells.push_back(Fixed(hit.x, 13, 6));
      row.cells.push_back(Fixed(hit.y, 13, 6));
      break;
  }
  return row;
}

void PlaceListHead(TextTable& table) {
  table.NewPage();
  table.Place(1, 4, "Ray      X            Y");
}

}  // namespace

TextTable SpotListTable(const SpotDiagram& spot) {
  TextTable table;
  table.title = "SPOT DIAGRAM X-Y COORDINATES";
  table.columns = {"Ray", "X", "Y"};
  table.pauseText = std::string(kContinueTextBlank);
  const int m = spot.rayCount;
  for (int n = 1; n <= m; ++n) table.rows.push_back(RayRow(spot, n));
  table.notes = {"The spot center is at Y = " + Fixed(spot.spotCentreY, 13, 6),
                 "The rms spot size is = " + Fixed(spot.spotRms, 13, 6)};

  // Sixteen rays a page; the centre and size stand beside the rays of the last page.
  PlaceListHead(table);
  for (int n = 1; n <= m; ++n) {
    table.Place(1, (n - 1) % kRaysPerPage + 6, table.rows[n - 1].Text());
    if (PageFull(n - 1, m - 1, kRaysPerPage)) PlaceListHead(table);
  }
  table.Place(32, 6, table.notes[0]);
  table.Place(32, 8, table.notes[1]);

  table.PrintWithMargin("Ray      X          Y");
  for (const TableRow& row : table.rows) table.PrintWithMargin(row.Text());
  table.PrintRaw();
  for (const std::string& note : table.notes) table.PrintWithMargin(note);
  table.PrintRaw();
  table.PrintRaw();
  return table;
}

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
        const SpotDiagram spot =
            ComputeSpotDiagram(exact.imaged, exact.relObjectSize, exact.ringCount, band);
        TextTable table = SpotListTable(spot);
        table.settings = WavelengthSetting(band) + ", " + FieldSetting(exact.relObjectSize) + ", " +
                         Integer(exact.ringCount) + (exact.ringCount == 1 ? " ring" : " rings");
        const PictureOffer picture =
            OfferPicture(SpotPicture(spot, exact.relObjectSize, exact.ringCount, band, {}), "spot",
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
