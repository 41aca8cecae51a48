#pragma once
// The optimization run as its screen drives it, with the measurement of the lens passed in.

#include "core/analysis/optimization_tables.h"
#include "core/optimize/damped_least_squares.h"
#include "screens/session.h"
#include "ui/table.h"

namespace lumivane {

// Refuses a run with no variable or with more than the matrices hold (message on row 22),
// checks the printer once when any output switch is set, then runs the iteration on
// session.lens with the status screen, the question between iterations and the printed blocks.
// A run that ends with a higher error function than the lowest it reached asks whether to put
// that system back (No is the default).
OptimizationResult RunOptimizationScreen(Session& session, const AberrationEvaluator& evaluate);

}  // namespace lumivane
