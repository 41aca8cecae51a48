#pragma once

#include "screens/session.h"

namespace lumivane {

// The optimization menu and its screens.
void OptimizationMenu(Session& session);

// The setting screens; each edits session.optimization in place.
void VariableSelectionScreen(Session& session);
void AberrationSelectionScreen(Session& session);
void FocalLengthScreen(Session& session);
void OutputSelectionScreen(Session& session);
void OptimizationControlScreen(Session& session);

// Runs the damped least-squares optimization on session.lens with the status screen, the
// question between iterations and the printed blocks the output switches ask for.
void PerformOptimization(Session& session);

}  // namespace lumivane
