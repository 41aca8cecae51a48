#pragma once
// The exact (real, skew) ray trace through the centred spherical surfaces of the lens, and the
// pieces every exact analysis shares: the lens as the rays of a run see it, the start ray, the
// image-plane point of a traced ray and the markers that stand for a failed ray in a table.

#include <cstdint>

#include "core/lens/lens_system.h"

namespace lumivane {

struct ImagedSystem;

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
// or the numbers are no longer finite), or that meets its sphere only on the far half (beyond
// the hemisphere about the vertex, which no lens surface reaches past, so a clear radius
// larger than the radius of curvature cannot make it pass), is reported as missing surface k.
// With lastSurface 0 the ray is carried straight to the image surface 1.
//
// A conic or aspheric surface (core/lens/surface_shape.h) is met by IntersectAsphere; the ray
// refracts about its normal there by the same vector law.  A ray that finds no point on it
// misses it.
void TraceExactRay(const LensSystem& lens, const SurfaceArray& indexSet, ExactRay& ray);

// Where the ray from (x0, y0) on the vertex plane of surface k along (L, M, N) meets the
// surface if it is not a sphere, and its unit normal there (towards +z): the conic in closed
// form, then Newton's steps on the whole sag from that point until a step is below 1e-12 of the
// distance.  False when there is no such point: the line passes by the conic with no
// polynomial to catch it, the steps leave the zone where the conic exists or do not settle in
// 40 steps, or the point lies on the conic's far sheet.
struct SurfaceHit {
  double s = 0;  // along the ray from the vertex plane
  double x = 0, y = 0, z = 0;
  double nx = 0, ny = 0, nz = 1;
};
bool IntersectAsphere(const LensSystem& lens, int k, double x0, double y0, double L, double M,
                      double N, SurfaceHit& hit);

// How a traced ray ended.
enum class RayOutcome : uint8_t {
  kReached,    // it reached the image surface
  kMissed,     // it missed a surface
  kReflected,  // it was totally internally reflected at a surface
};
RayOutcome OutcomeOf(int16_t traceResult);

// Where a traced ray meets the image plane, or at which surface it failed.
struct RayHit {
  RayOutcome outcome = RayOutcome::kReached;
  int surface = 0;  // the image surface N+1 when reached, else the surface that stopped it
  double x = 0;     // the image-plane point of a ray that reached it (0 otherwise)
  double y = 0;
};
// The image-plane point (exactX, exactY)[N+1] of a traced ray, the one reading of it that the
// screens and the optimizer share.
RayHit ImagePlaneHit(const ExactRay& ray, int lastSurface);

// What the tables and the optimizer's measure show in place of the number a failed ray would
// have given: large enough to stand out, with the sign telling the two failures apart.
inline constexpr double missMarker = 1024.0;  // it missed a surface
inline constexpr double tirMarker = -1024.0;  // it was totally internally reflected
// `value` for a ray that arrived, else the marker of its failure.
double MarkedValue(RayOutcome outcome, double value);
inline double MarkedX(const RayHit& hit) { return MarkedValue(hit.outcome, hit.x); }
inline double MarkedY(const RayHit& hit) { return MarkedValue(hit.outcome, hit.y); }

// The index set of a wavelength letter: 's' nShort, 'l' nLong, anything else nd.
WavelengthBand BandOfLetter(char wavelengthLetter);

// The lens as the rays of one run see it.  Rays from an object at infinity start on the
// entrance pupil plane, so the copy has its object surface there, separation[0] :=
// -entrancePupilPos; a finite object is copied as it is.  The caller's lens is never changed.
LensSystem LensForTrace(const LensSystem& lens, bool objectAtInfinity, double entrancePupilPos);
// The lens the rays of an analysis of `imaged` see: the same, from its entrance pupil, with
// the image surface moved by the system's focus shift.
LensSystem LensForTrace(const ImagedSystem& imaged, bool objectAtInfinity);

// Fills entry 0 of `ray` for the object point of relative size f (a fraction of clrad[0]) and
// the point (px, py) of the entrance pupil plane, which lies entrancePupilPos from surface 1.
// Finite object: the ray runs along the line through the object point (0, f*clrad[0], 0) and
// the pupil point, always towards +z (for a pupil left of the object point it comes from the
// pupil point).  If that point is the object point itself the ray has no direction (all
// cosines 0) and the trace reports it as missing surface 1.
// Object at infinity: the ray starts at the pupil point on the object surface, which
// LensForTrace has put on the pupil plane, at the field angle arctan(f*clrad[0]) in the
// meridional plane; all rays of one field point are parallel.
void SetUpStartRay(const LensSystem& lens, bool objectAtInfinity, double entrancePupilPos, double f,
                   double px, double py, ExactRay& ray);

// Where a ray of image-plane coordinate `height` and direction cosines (`cosine` across, `zCosine`
// along the axis) crosses the axis, measured along it from the image plane, positive to the
// right: -height*zCosine/cosine.  A ray parallel to the axis meets it nowhere and gives the
// program's infinite distance, unless it runs on the axis, which it then crosses right here (0).
double AxialCrossing(double height, double cosine, double zCosine);
// A quotient that stands for a distance: numerator/denominator, or for a zero denominator the
// infinite distance (0 when the numerator is 0 as well).
double DistanceQuotient(double numerator, double denominator);

}  // namespace lumivane
