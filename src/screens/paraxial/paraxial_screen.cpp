#include <string>

#include "core/plot/lens_pictures.h"
#include "screens/paraxial/paraxial_screen_parts.h"
#include "screens/paraxial/paraxial_screens.h"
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

void ShowParaxialTable(Session& session) {
  Ui& ui = session.ui;
  const Table table = ParaxialTable(session.lens);
  ShowTable(ui, table);
  if (RefuseSystem(ui, CheckParaxialSystem(session.lens))) return;
  const PictureOffer layout =
      OfferPicture(BuildLayoutPicture(session.lens, {}), "layout", session.startDirectory);
  if (AskToPrint(ui, "Send y-nu ray trace table to printer?", &layout)) PrintTable(ui, table);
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
