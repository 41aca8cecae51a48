#pragma once
// The whole state of one run of the program: the console and printer, the lens system and what
// every screen keeps between visits.  Everything starts from fixed values.

#include <cstdint>
#include <string>

#include "core/lens/lens_system.h"
#include "core/optimize/optimization_settings.h"
#include "screens/exact/exact_state.h"
#include "screens/optimize/design_state.h"
#include "screens/paraxial/paraxial_state.h"
#include "screens/wave/wave_state.h"
#include "ui/ui.h"

namespace lumivane {

struct Session {
  Session(Console& console, Printer& printer, std::string startDirectory = ".")
      : ui{console, printer}, startDirectory(std::move(startDirectory)) {}

  Ui ui;
  LensSystem lens;
  // True when the lens data may differ from the last saved or loaded file.
  bool unsavedChanges = false;
  // The directory the program started in: the printer file and the recovery file live here.
  std::string startDirectory;

  int16_t mainMenuChoice = 1;    // never reset: the main menu shows the item last chosen
  int16_t modifyMenuChoice = 1;  // never reset either
  ParaxialState paraxial;
  ExactState exact;
  OptimizationSettings optimization;
  DesignState design;  // the designer's optimizer (F3 at the optimization menu)
  WaveState wave;
};

}  // namespace lumivane
