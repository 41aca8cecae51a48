#pragma once
// What the design optimization screen keeps between visits: the problem and the search
// settings typed on it or read from a setup file.  Never saved with a system, as the damped
// least-squares settings are not.

#include <cstdint>

#include "core/design/design_problem.h"
#include "core/design/design_search.h"

namespace lumivane {

// The screen cannot be interrupted from the keyboard while a run goes on, so a run from it is
// held to a minute unless the user asks for more (Search and budget) or a setup file says
// otherwise.
inline constexpr double kScreenRunSeconds = 60;

inline DesignSettings ScreenDesignSettings() {
  DesignSettings settings;
  settings.budget.seconds = kScreenRunSeconds;
  return settings;
}

struct DesignState {
  DesignProblem problem;
  DesignSettings settings = ScreenDesignSettings();
  int16_t menuChoice = 1;
};

}  // namespace lumivane
