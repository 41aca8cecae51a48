#pragma once
// The table of the lens data itself: surface by surface, as the system data display lists it.

#include "core/lens/lens_system.h"
#include "core/table/table.h"

namespace lumivane {

// Curvature and clear radius on a surface's line, the separation after it with its medium's nd
// and V on the next; the image surface closes the list.
Table SystemDataTable(const LensSystem& lens);

// The shapes of the surfaces that are no sphere: a line for each conic constant and each
// aspheric term that is not 0, surface by surface (no line for a system of spheres).
Table SurfaceShapeTable(const LensSystem& lens);

}  // namespace lumivane
