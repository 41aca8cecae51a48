#include <optional>
#include <string>

#include "core/paraxial/imaged_system.h"
#include "core/paraxial/paraxial_core.h"
#include "core/text/number_format.h"
#include "screens/analysis_screens.h"
#include "screens/exact/exact_dialogue.h"
#include "screens/exact/exact_screens.h"
#include "screens/wave/wave_screens.h"
#include "ui/menu.h"
#include "ui/prompts.h"

namespace lumivane {

void ExactRayMenu(Session& session) {
  Ui& ui = session.ui;
  ExactState& exact = session.exact;
  exact.exactMenuChoice = 1;
  // Fixes the pupils and writes the paraxial image into the lens data, so every exact trace
  // from this menu ends on the paraxial image plane of the middle wavelength.
  exact.imaged = ImageSystem(session.lens);
  WriteImage(session.lens, exact.imaged.image);
  const StopsAndPupils& stops = exact.imaged.stops;
  // A system the paraxial core refuses, or whose aperture stop has no opening, has no rays.
  const ParaxialCheck aperture = CheckAperture(session.lens, stops);
  if (aperture.status != ParaxialStatus::kOk) {
    ShowTitle(ui, "EXACT RAY TRACING");
    Message(ui, ParaxialProblemText(aperture));
    WaitForKey(ui);
    return;
  }

  // F3 opens the wave-optics analyses of the same system, F5 its focus; row 25 says so.
  static constexpr uint8_t kWaveOpticsKey = kF1Code + 2;
  static constexpr uint8_t kFocusKey = kF1Code + 4;
  static constexpr uint8_t functionKeys[] = {kWaveOpticsKey, kFocusKey};
  for (;;) {
    ShowTitle(ui, "EXACT RAY TRACING");
    ui.console.MoveCursor(1, kHintRow);
    ui.console.Write(kWaveOpticsHint);
    const uint8_t key =
        RunMenu(ui, exactMenuColumn, exactMenu, exact.exactMenuChoice, functionKeys);
    if (key == kWaveOpticsKey) {
      WaveOpticsMenu(session);
      continue;
    }
    if (key == kFocusKey) {
      // The analyses of this menu read the imaged system: image it again at the new focus.
      FocusScreen(session);
      exact.imaged = ImageSystem(session.lens);
      continue;
    }
    if (exact.exactMenuChoice == exactMenu.count) return;
    RunAnalysisScreen(session, *AnalysesOfMenu(AnalysisMenu::kExact)[exact.exactMenuChoice - 1]);
  }
}

}  // namespace lumivane
