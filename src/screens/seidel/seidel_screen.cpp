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
  const StopsAndPupils rays = ComputeStopsAndPupils(session.lens);
  // A closed stop would show a perfect lens of zeros.
  if (RefuseSystem(ui, CheckAperture(session.lens, rays))) return;
  ShowAndOfferToPrint(ui, SeidelTable(ComputeSeidelCoefficients(session.lens, rays)),
                      "Send Seidel aberration coefficients to printer?");
}

}  // namespace lumivane
