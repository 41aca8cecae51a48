#include "screens/paraxial/paraxial_screen_parts.h"
#include "screens/paraxial/paraxial_screens.h"
#include "ui/prompts.h"

namespace lumivane {

void ShowVignetting(Session& session) {
  Ui& ui = session.ui;
  // The image distance and size go into the lens data, as on the other paraxial screens.
  const ImagedSystem imaged = ImageSystem(session.lens);
  WriteImage(session.lens, imaged.image);
  const Vignetting v = ComputeVignetting(imaged);
  const Table table = VignettingTable(v);
  ShowTable(ui, table);
  if (RefuseSystem(ui, v.check)) return;
  if (AskToPrint(ui, "Send vignetting data to printer?")) PrintTable(ui, table);
}

}  // namespace lumivane
