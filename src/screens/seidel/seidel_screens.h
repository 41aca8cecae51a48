#pragma once

#include "core/analysis/seidel_tables.h"
#include "core/seidel/seidel.h"
#include "screens/session.h"
#include "ui/table.h"

namespace lumivane {

// The Seidel aberration coefficients screen.
void ShowSeidelCoefficients(Session& session);

}  // namespace lumivane
