#pragma once
// The paraxial optics menu and its screens, and the tables they show and print.  Each table is a
// pure function of its result, so that a report can print the same table.

#include "core/paraxial/paraxial_core.h"
#include "core/paraxial/vignetting.h"
#include "screens/session.h"
#include "ui/table.h"

namespace lumivane {

// The paraxial optics menu and its screens.
void ParaxialRayTracing(Session& session);

// The y-nu table: the negative power of each surface and the reduced separation before it.  A
// lens that fails CheckParaxialSystem gives the table head alone (the screen shows it above its
// refusal).
Table ParaxialTable(const LensSystem& lens);

// The paraxial image of a lens that carries its image (WriteImage): its distance separation[N]
// and its size clrad[N+1].
Table ImageSizeAndLocationTable(const LensSystem& lens);

// An arbitrary paraxial ray (TraceParaxialRay): height, reduced slope and slope on every
// surface, and the height on the image plane.
Table ArbitraryRayTable(const ParaxialRay& ray);

// Power, focal lengths and cardinal points (a computed result: points.check is kOk).
Table CardinalPointsTable(const CardinalPoints& points);

// Stops, pupils and windows of `lens` (whose clear radii give the stop sizes); stops.check kOk.
Table StopsPupilsWindowsTable(const LensSystem& lens, const StopsAndPupils& stops);

// The projected openings and the vignetting factor.  When vignetting.check failed: the table
// head alone.
Table VignettingTable(const Vignetting& vignetting);

}  // namespace lumivane
