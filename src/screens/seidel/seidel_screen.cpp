#include <string>

#include "core/paraxial/imaged_system.h"
#include "core/paraxial/paraxial_core.h"
#include "core/seidel/seidel.h"
#include "screens/paraxial/paraxial_screen_parts.h"
#include "screens/seidel/seidel_screens.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

constexpr std::string_view kTitle = "SEIDEL ABERRATION COEFFICIENTS";

}  // namespace

void ShowSeidelCoefficients(Session& session) {
  Ui& ui = session.ui;
  ShowTitle(ui, kTitle);
  const ImagedSystem imaged = ImageSystem(session.lens);
  WriteImage(session.lens, imaged.image);
  // A closed stop would show a perfect lens of zeros.
  if (RefuseSystem(ui, CheckAperture(imaged.lens, imaged.stops))) return;
  ShowAndOfferToPrint(ui, SeidelTable(ComputeSeidelCoefficients(imaged)),
                      "Send Seidel aberration coefficients to printer?");
}

}  // namespace lumivane
