#pragma once
// The optimization run as its screen drives it, with the measurement of the lens passed in.

#include "core/optimize/damped_least_squares.h"
#include "screens/session.h"
#include "ui/table.h"

namespace lumivane {

// Where a run stands: at its start (no iteration yet) or after a completed iteration.
struct OptimizationStatus {
  bool afterIteration = false;
  IterationSummary iteration;  // at the start: iteration 0 and the starting error
  double initialError = 0;     // of the starting system, shown below the iteration's values
};

// The status of a run as one value: the status screen (title, iteration number, error
// function, after an iteration its change and the damping, then the initial error function) and,
// as its printed lines, the error-function block that the first output switch prints at the
// same point.
TextTable OptimizationStatusTable(const OptimizationStatus& status);

// Refuses a run with no variable or with more than the matrices hold (message on row 22),
// checks the printer once when any output switch is set, then runs the iteration on
// session.lens with the status screen, the question between iterations and the printed blocks.
// A run that ends with a higher error function than the lowest it reached asks whether to put
// that system back (No is the default).
OptimizationResult RunOptimizationScreen(Session& session, const AberrationEvaluator& evaluate);

}  // namespace lumivane
