#include <optional>
#include <string>

#include "core/paraxial/paraxial_core.h"
#include "screens/exact/exact_dialogue.h"
#include "screens/exact/exact_screens.h"
#include "ui/format.h"
#include "ui/menu.h"
#include "ui/prompts.h"

namespace lumivane {

std::optional<std::string> ApertureProblem(const LensSystem& lens, const StopsAndPupils& stops) {
  if (lens.clrad[stops.apertureStop] != 0.0) return std::nullopt;
  return "THE APERTURE STOP, SURFACE " + Integer(stops.apertureStop) + ", HAS A CLEAR RADIUS OF 0";
}

void ExactRayMenu(Session& session) {
  Ui& ui = session.ui;
  ExactState& exact = session.exact;
  exact.exactMenuChoice = 1;
  // Fixes the pupils and writes the paraxial image distance into separation[N], so every exact
  // trace from this menu ends on the paraxial image plane of the middle wavelength.
  const StopsAndPupils stops = ComputeStopsAndPupils(session.lens);
  if (stops.check.status != ParaxialStatus::kOk) {
    ShowTitle(ui, "EXACT RAY TRACING");
    Message(ui, ParaxialProblemText(stops.check));
    WaitForKey(ui);
    return;
  }
  if (const std::optional<std::string> problem = ApertureProblem(session.lens, stops)) {
    ShowTitle(ui, "EXACT RAY TRACING");
    Message(ui, *problem);
    WaitForKey(ui);
    return;
  }
  exact.pupil = {stops.entrancePupilPos, stops.entrancePupilRadius};

  using Screen = void (*)(Session&);
  static constexpr Screen screens[] = {AbsoluteRayScreen,  RelativeRayScreen, LsaScreen,
                                       RayInterceptScreen, AstigmatismScreen, DistortionScreen,
                                       SpotDiagramScreen};
  for (;;) {
    ShowTitle(ui, "EXACT RAY TRACING");
    RunMenu(ui, exactMenuColumn, exactMenu, exact.exactMenuChoice);
    if (exact.exactMenuChoice == exactMenu.count) return;
    screens[exact.exactMenuChoice - 1](session);
  }
}

}  // namespace lumivane
