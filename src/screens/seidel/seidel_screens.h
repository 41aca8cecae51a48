#pragma once

#include "core/seidel/seidel.h"
#include "screens/session.h"
#include "ui/table.h"

namespace lumivane {

// The Seidel aberration coefficients screen.
void ShowSeidelCoefficients(Session& session);

// The coefficients as the screen shows them (up to 11 surfaces on one screen, a longer table in
// pages of 8 surfaces, each under the invariant and the column head) and as they are printed
// (never paged).
TextTable SeidelTable(const SeidelCoefficients& seidel);

}  // namespace lumivane
