#include <cmath>
#include <string>

#include "core/plot/lens_pictures.h"
#include "screens/paraxial/paraxial_screen_parts.h"
#include "screens/paraxial/paraxial_screens.h"
#include "ui/format.h"
#include "ui/menu.h"
#include "ui/picture_offer.h"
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
TableRow GapLine(const LensSystem& lens, const ParaxialWork& work, int i) {
  return {{std::string(kFifteenSpaces),
           DistanceField(work.tau[i - 1], std::fabs(lens.separation[i - 1]) > kInfinity)}};
}
TableRow SurfaceLine(const ParaxialWork& work, int i) {
  return {{Integer(i, 2), LensValue(-work.phi[i])}};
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
      case kTableItem:
        ShowParaxialTable(session);
        break;
      case kImageItem:
        ShowImageSizeAndLocation(session);
        break;
      case kArbitraryItem:
        TraceArbitraryRay(session);
        break;
      case kCardinalItem:
        ShowCardinalPoints(session);
        break;
      case kStopsItem:
        ShowStopsPupilsWindows(session);
        break;
      case kVignettingItem:
        ShowVignetting(session);
        break;
      default:
        break;
    }
  } while (choice != kQuitItem);
}

Table ParaxialTable(const LensSystem& lens) {
  Table table;
  table.title = "PARAXIAL RAY TRACE TABLE";
  table.columns = {"Surf", "-Phi", "Tau"};
  table.Place(kTableColumn, kTableHeaderRow, std::string(kTableHeader));
  if (CheckParaxialSystem(lens).status != ParaxialStatus::kOk) return table;
  ParaxialWork work;
  SetUpReducedData(lens, work);
  const int n = lens.lastSurface;
  table.rows.push_back({{" 0"}});
  for (int i = 1; i <= n; ++i) {
    table.rows.push_back(GapLine(lens, work, i));
    table.rows.push_back(SurfaceLine(work, i));
  }

  // Surfaces stand on every second row with the reduced separation before each between them.
  // A full page ends with a surface on row 20; the next page repeats it on row 6, so every
  // page reads in surface order and shows the gap into its first new surface.
  int row = kFirstSurfaceRow;
  table.Place(kTableColumn, row, table.rows[0].Text());
  for (int i = 1; i <= n; ++i) {
    row += 2;
    table.Place(kTableColumn, row - 1, table.rows[2 * i - 1].Text());
    table.Place(kTableColumn, row, table.rows[2 * i].Text());
    if (row == kLastSurfaceRow && i < n) {
      table.NewPage();
      table.Place(kTableColumn, kTableHeaderRow, std::string(kTableHeader));
      row = kFirstSurfaceRow;
      table.Place(kTableColumn, row, table.rows[2 * i].Text());
    }
  }

  table.PrintWithMargin(std::string(kTableHeader));
  table.PrintRaw();
  for (const TableRow& line : table.rows) table.PrintWithMargin(line.Text());
  table.PrintRaw();
  table.PrintRaw();
  return table;
}

void ShowParaxialTable(Session& session) {
  Ui& ui = session.ui;
  const Table table = ParaxialTable(session.lens);
  ShowTable(ui, table);
  if (RefuseSystem(ui, CheckParaxialSystem(session.lens))) return;
  const PictureOffer layout =
      OfferPicture(BuildLayoutPicture(session.lens, {}), "layout", session.startDirectory);
  if (AskToPrint(ui, "Send y-nu ray trace table to printer?", &layout)) PrintTable(ui, table);
}

Table ImageSizeAndLocationTable(const LensSystem& lens) {
  Table table;
  table.title = "IMAGE SIZE AND LOCATION";
  const int n = lens.lastSurface;
  table.columns = {"", "value"};
  table.rows.push_back(
      {{"Image Is Located at: ",
        DistanceField(lens.separation[n], std::fabs(lens.separation[n]) > kInfinity)}});
  table.rows.push_back({{"Image Size Is:       ", LensValue(lens.clrad[n + 1])}});
  table.Place(kTableColumn, 4, table.rows[0].Text());
  table.Place(kTableColumn, 6, table.rows[1].Text());
  for (const TableRow& line : table.rows) table.PrintWithMargin(line.Text());
  table.PrintRaw();
  table.PrintRaw();
  return table;
}

void ShowImageSizeAndLocation(Session& session) {
  Ui& ui = session.ui;
  ShowTitle(ui, "IMAGE SIZE AND LOCATION");
  const ImagePlane image = LocateImage(session.lens);
  WriteImage(session.lens, image);
  if (RefuseSystem(ui, image.check)) return;
  // The image distance and size are now part of the lens data.
  session.unsavedChanges = true;
  ShowAndOfferToPrint(ui, ImageSizeAndLocationTable(session.lens),
                      "Send image size and location to printer?");
}

}  // namespace lumivane
