#pragma once
// The optimization run as its screen drives it, with the measurement of the lens passed in.

#include "core/optimize/damped_least_squares.h"
#include "screens/session.h"

namespace lumivane {

// Refuses more variables than the matrices hold (message on row 22), checks the printer once
// when any output switch is set, then runs the iteration on session.lens with the status screen,
// the question between iterations and the printed blocks.
OptimizationResult RunOptimizationScreen(Session& session, const AberrationEvaluator& evaluate);

}  // namespace lumivane
