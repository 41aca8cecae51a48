#include <string>

#include "core/plot/lens_pictures.h"
#include "screens/analysis_screens.h"
#include "screens/paraxial/paraxial_screen_parts.h"
#include "screens/paraxial/paraxial_screens.h"
#include "ui/menu.h"
#include "ui/picture_offer.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {}  // namespace

bool RefuseSystem(Ui& ui, const ParaxialCheck& check) {
  if (check.status == ParaxialStatus::kOk) return false;
  Message(ui, ParaxialProblemText(check));
  WaitForKey(ui);
  return true;
}

void ParaxialRayTracing(Session& session) {
  const std::vector<const Analysis*> analyses = AnalysesOfMenu(AnalysisMenu::kParaxial);
  int16_t& choice = session.paraxial.paraxialMenuChoice;
  choice = 1;
  for (;;) {
    ShowTitle(session.ui, "PARAXIAL RAY TRACING");
    RunMenu(session.ui, paraxialMenuColumn, paraxialMenu, choice);
    if (choice == paraxialMenu.count) return;
    RunAnalysisScreen(session, *analyses[choice - 1]);
  }
}

void ShowParaxialTable(Session& session) {
  Ui& ui = session.ui;
  const Table table = ParaxialTable(session.lens);
  ShowTable(ui, table);
  if (RefuseSystem(ui, CheckParaxialSystem(session.lens))) return;
  const PictureOffer layout = OfferPicture(
      BuildLayoutPicture(session.lens, ContextOf(session.lens)), "layout", session.startDirectory);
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
