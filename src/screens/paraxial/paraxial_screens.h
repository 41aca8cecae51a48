#pragma once
// The paraxial optics menu and its screens; the tables they show and print are built in the
// core (core/analysis/paraxial_tables.h).

#include "core/analysis/paraxial_tables.h"
#include "screens/session.h"
#include "ui/table.h"

namespace lumivane {

// The paraxial optics menu and its screens.
void ParaxialRayTracing(Session& session);

}  // namespace lumivane
