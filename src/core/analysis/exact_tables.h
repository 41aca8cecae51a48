#pragma once
// The tables of the exact ray tracing screens, which a report can build from the same results:
// a traced ray surface by surface, the zone tables (longitudinal spherical aberration,
// astigmatism, distortion), the ray fans and the spot list.  A ray that failed is an outcome
// cell saying how it ended; the zone tables and the fans write it as its marker (missMarker or
// tirMarker) where its value would stand, as the screens always have.

#include "core/exact/exact_analyses.h"
#include "core/exact/exact_trace.h"
#include "core/table/table.h"

namespace lumivane {

// The listing of one traced ray, surface by surface (points, and the directions after each
// lens surface), ending with the image point or the message of the surface that stopped it.
// `ray` holds the trace of a lens of `lastSurface` surfaces; entry 0 is listed as it stands.
// A point and a direction are rows of their own, as they stand on two lines; the message is a
// note whose row holds the outcome.
Table ExactRayTable(const ExactRay& ray, int lastSurface);
// Longitudinal spherical aberration at d, C and F, zone by zone; the columns are headed by the
// names of the system's `wavelengths` (core/lens/band_words.h).
Table LsaDataTable(const LsaTable& lsa, const Wavelengths& wavelengths);
// The image-plane coordinates of a ray fan at d, C and F: y of the tangential fan, x of the
// sagittal one; headed as the LSA is.
Table RayFanTable(const RayFan& fan, const Wavelengths& wavelengths);
// Tangential and sagittal focus, field by field.
Table AstigmatismDataTable(const AstigmatismTable& astigmatism);
// Distortion in percent, field by field.
Table DistortionDataTable(const ZoneTable& distortionPercent);
// The image-plane points of a spot diagram, with the centre and rms size of the spot.
Table SpotListTable(const SpotDiagram& spot);

}  // namespace lumivane
