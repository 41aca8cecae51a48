#pragma once

#include "screens/session.h"

namespace lumivane {

// The exact ray tracing menu and its screens.
void ExactRayMenu(Session& session);

}  // namespace lumivane
