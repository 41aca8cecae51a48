#include <optional>
#include <string>

#include "core/text/number_format.h"
#include "screens/paraxial/paraxial_screen_parts.h"
#include "screens/paraxial/paraxial_screens.h"
#include "ui/menu.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

enum ArbitraryItem { kSurfaceItem = 1, kHeightItem, kSlopeItem, kPerformItem, kQuitItem };

constexpr std::string_view kTitle = "ARBITRARY PARAXIAL RAY TRACE";
// The values stand right after the items' labels, the first from this column.
constexpr int kMenuValueColumn = 45;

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
