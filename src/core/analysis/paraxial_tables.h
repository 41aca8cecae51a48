#pragma once
// The tables of the paraxial optics screens.  Each table is a pure function of its result, so
// that a report can print the same table.

#include "core/lens/lens_system.h"
#include "core/paraxial/paraxial_core.h"
#include "core/paraxial/vignetting.h"
#include "core/table/table.h"

namespace lumivane {

// The column every paraxial table starts in on the screen.
inline constexpr int kParaxialTableColumn = 20;

// The y-nu table: the negative power of each surface and the reduced separation before it.  A
// lens that fails CheckParaxialSystem gives the table head alone (the screen shows it above its
// refusal).
Table ParaxialTable(const LensSystem& lens);

// The paraxial image of a lens whose image LocateImage has found: its distance separation[N]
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
