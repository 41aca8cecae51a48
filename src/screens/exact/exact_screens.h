#pragma once
// The exact ray tracing menu, its screens, and the tables they show and print, which a report
// can build from the same results.

#include "core/exact/exact_analyses.h"
#include "core/exact/exact_trace.h"
#include "screens/session.h"
#include "ui/table.h"

namespace lumivane {

// The exact ray tracing menu and its screens.  F3 there opens the wave-optics menu.
void ExactRayMenu(Session& session);
inline constexpr std::string_view kWaveOpticsHint = "F3 wave optics";

// The listing of one traced ray, surface by surface (points, and the directions after each
// lens surface), ending with the image point or the message of the surface that stopped it.
// `ray` holds the trace of a lens of `lastSurface` surfaces; entry 0 is listed as it stands.
TextTable ExactRayTable(const ExactRay& ray, int lastSurface);
// Longitudinal spherical aberration at d, C and F, zone by zone.
TextTable LsaDataTable(const LsaTable& lsa);
// The image-plane coordinates of a ray fan at d, C and F: y of the tangential fan, x of the
// sagittal one.
TextTable RayFanTable(const RayFan& fan);
// Tangential and sagittal focus, field by field.
TextTable AstigmatismDataTable(const AstigmatismTable& astigmatism);
// Distortion in percent, field by field.
TextTable DistortionDataTable(const ZoneTable& distortionPercent);
// The image-plane points of a spot diagram, with the centre and rms size of the spot.
TextTable SpotListTable(const SpotDiagram& spot);

}  // namespace lumivane
