#pragma once
// The lens model's screens: create, edit, modify and display.

#include "core/analysis/system_tables.h"
#include "screens/session.h"
#include "ui/table.h"

namespace lumivane {

// Offers to save the current system, resets it, asks the surface count and edits every surface.
void CreateSystem(Session& session);
// The surface editor for surface s (0..lastSurface).
void EditSurface(Session& session, int s);
// The modify menu: edit, add, delete and scale surfaces.
void ModifySystem(Session& session);
// Lists the prescription with the paraxial image distance and size, and offers a printout.
void DisplaySystemData(Session& session);

}  // namespace lumivane
