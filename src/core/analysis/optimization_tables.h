#pragma once
// The status of an optimization run as a table: what its screen shows and what the first output
// switch prints at the same point.

#include "core/optimize/damped_least_squares.h"
#include "core/table/table.h"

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
Table OptimizationStatusTable(const OptimizationStatus& status);

}  // namespace lumivane
