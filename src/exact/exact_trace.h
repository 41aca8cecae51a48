#pragma once
// The exact (real, skew) ray trace through the centred spherical surfaces of the lens, and the
// pieces every exact analysis shares: the start ray, the failure markers, the image-point
// store and the temporary move of the object surface for an object at infinity.

#include <array>
#include <cstdint>

#include "lens/lens_system.h"

namespace lumivane {

// One real ray, surface by surface.  Entry i holds the point where the ray meets surface i, in
// the frame of that surface (origin at its vertex, z along the axis, so exactZ is the sag), and
// the direction cosines after refraction at it.  The caller fills entry 0 (the start ray on the
// object surface); TraceExactRay fills the others.
struct ExactRay {
  SurfaceArray exactX{};
  SurfaceArray exactY{};
  SurfaceArray exactZ{};
  SurfaceArray exactL{};
  SurfaceArray exactM{};
  SurfaceArray exactN{};
  // 0: the ray reached the image surface N+1 (points 1..N+1 and directions 1..N valid).
  // +k: the ray missed surface k (entries 1..k-1 valid).
  // -k: total internal reflection at surface k (entries 1..k-1 valid, and the point of k).
  int16_t traceResult = 0;
};

// Traces the start ray in ray entry 0 through surfaces 1..lastSurface to the image surface
// lastSurface+1, with `indexSet` the index after each surface (indexSet[0] the object space).
// The direction cosines of entry 0 are used as they stand, not normalised.  Clear radii are
// not read: the exact trace does not vignette.  Allocates nothing.
//
// A ray that cannot be carried to the vertex plane of surface k (its z direction cosine is 0,
// or the numbers are no longer finite) is reported as missing surface k.  With lastSurface 0
// the ray is carried straight to the image surface 1.
void TraceExactRay(const LensSystem& lens, const SurfaceArray& indexSet, ExactRay& ray);

}  // namespace lumivane
