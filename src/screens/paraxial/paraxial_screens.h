#pragma once

#include "screens/session.h"

namespace lumivane {

// The paraxial optics menu and its screens.
void ParaxialRayTracing(Session& session);

}  // namespace lumivane
