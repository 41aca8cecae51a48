#pragma once

#include "screens/session.h"

namespace lumivane {

// The Seidel aberration coefficients screen.
void ShowSeidelCoefficients(Session& session);

}  // namespace lumivane
