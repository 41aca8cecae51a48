#include <string>

#include "core/analysis/system_tables.h"
#include "core/lens/surface_shape.h"
#include "core/paraxial/imaged_system.h"
#include "core/paraxial/paraxial_core.h"
#include "core/plot/lens_pictures.h"
#include "screens/lens/lens_screens.h"
#include "ui/picture_offer.h"
#include "ui/prompts.h"
#include "ui/table.h"

namespace lumivane {

void DisplaySystemData(Session& session) {
  Ui& ui = session.ui;
  // The last separation and the image surface's clear radius list the paraxial image.
  const ImagedSystem imaged = ImageSystem(session.lens);
  WriteImage(session.lens, imaged.image);
  const Table table = SystemDataTable(session.lens);
  ShowTable(ui, table);
  if (imaged.image.check.status != ParaxialStatus::kOk)
    Message(ui, "NO PARAXIAL IMAGE: " + ParaxialProblemText(imaged.image.check));
  const PictureOffer layout =
      OfferPicture(LayoutPicture(imaged, ContextOf(imaged.lens)), "layout", session.startDirectory);
  if (AskToPrint(ui, "Send system data to printer?", &layout)) PrintTable(ui, table);
  // The shapes of the surfaces that are no sphere, which the list above only marks.
  if (HasAspheres(session.lens)) {
    const Table shapes = SurfaceShapeTable(session.lens);
    ShowTable(ui, shapes);
    if (AskToPrint(ui, "Send surface shapes to printer?", nullptr)) PrintTable(ui, shapes);
  }
}

}  // namespace lumivane
