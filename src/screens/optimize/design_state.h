#pragma once
// What the design optimization screen keeps between visits: the problem and the search
// settings typed on it or read from a setup file.  Never saved with a system, as the damped
// least-squares settings are not.

#include <cstdint>

#include "core/design/design_problem.h"
#include "core/design/design_search.h"

namespace lumivane {

// A run from the screen has no budget unless the user sets one (Search and budget) or a setup
// file brings one: Esc ends it, keeping the best system found so far.
struct DesignState {
  DesignProblem problem;
  DesignSettings settings;
  int16_t menuChoice = 1;
};

}  // namespace lumivane
