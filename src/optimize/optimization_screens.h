#pragma once

#include "shell/session.h"

namespace lumivane {

// The optimization menu and its screens.
void OptimizationMenu(Session& session);

}  // namespace lumivane
