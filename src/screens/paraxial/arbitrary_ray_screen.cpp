#include <cmath>
#include <optional>
#include <string>

#include "screens/paraxial/paraxial_screen_parts.h"
#include "screens/paraxial/paraxial_screens.h"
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
constexpr int kSurfacesPerPage = 8;
// The values stand right after the items' labels, the first from this column.
constexpr int kMenuValueColumn = 45;

// Row of the height line of surface i on its page; the slopes go on the row below.
constexpr int HeightRow(int i) { return 2 * (i % kSurfacesPerPage) + 6; }

TableRow HeightLine(const ParaxialRay& ray, int i) {
  return {{Integer(i, 2), DistanceField(ray.y[i], std::fabs(ray.y[i]) > kInfinity)}};
}
// alpha is the reduced slope nu, u the slope.
TableRow SlopeLine(const ParaxialRay& ray, int i) {
  return {{std::string(kFifteenSpaces), LensValue(ray.nu[i]), LensValue(ray.u[i])}};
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

}  // namespace

Table ArbitraryRayTable(const ParaxialRay& ray) {
  Table table;
  table.title = std::string(kTitle);
  table.columns = {"Surf", "y", "alpha", "u"};
  const int n = ray.lastSurface;
  for (int i = 0; i <= n; ++i) {
    table.rows.push_back(HeightLine(ray, i));
    table.rows.push_back(SlopeLine(ray, i));
  }
  table.rows.push_back(HeightLine(ray, n + 1));

  // Eight surfaces a page, each page under the same header so the columns still line up.  The
  // image surface line takes the next free row; when the last page is full it goes on a page of
  // its own rather than over the first surface of the page.
  for (int i = 0; i <= n + 1; ++i) {
    if (i % kSurfacesPerPage == 0) {
      table.NewPage();
      table.Place(kTableColumn, kHeaderRow, std::string(kHeader));
    }
    table.Place(kTableColumn, HeightRow(i), table.rows[2 * i].Text());
    if (i <= n) table.Place(kTableColumn, HeightRow(i) + 1, table.rows[2 * i + 1].Text());
  }

  table.PrintWithMargin(std::string(kPrintedHeader));
  table.PrintRaw();
  for (const TableRow& line : table.rows) table.PrintWithMargin(line.Text());
  table.PrintRaw();
  table.PrintRaw();
  return table;
}

void TraceArbitraryRay(Session& session) {
  Ui& ui = session.ui;
  LensSystem& lens = session.lens;
  ParaxialState& ray = session.paraxial;
  ray.startSurface = 0;
  ray.startHeight = 0;
  ray.startSlope = 0.1;
  ShowTitle(ui, kTitle);
  // The image distance of the current system carries the ray to the image plane.
  const ImagePlane image = LocateImage(lens);
  WriteImage(lens, image);
  if (RefuseSystem(ui, image.check)) return;
  int16_t choice = kSurfaceItem;
  do {
    ShowTitle(ui, kTitle);
    const std::string s = Integer(ray.startSurface, 2);
    // Written before the menu, which then writes its labels over the leading blanks.
    WriteMenuValues(ui, kMenuValueColumn,
                    {{kSurfaceItem, "      " + s},
                     {kHeightItem, s + " . . . " + LensValue(ray.startHeight)},
                     {kSlopeItem, "  " + s + " . . " + LensValue(ray.startSlope)}});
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
        ShowAndOfferToPrint(ui,
                            ArbitraryRayTable(TraceParaxialRay(lens, ray.startSurface,
                                                               ray.startHeight, ray.startSlope)),
                            "Send paraxial ray trace data to printer?");
        break;
      default:
        break;
    }
  } while (choice != kQuitItem);
}

}  // namespace lumivane
