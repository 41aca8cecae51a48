#pragma once
// The exact (real, skew) ray trace through the centred spherical surfaces of the lens, and the
// pieces every exact analysis shares: the start ray, the failure markers, the image-point
// store and the temporary move of the object surface for an object at infinity.

#include <array>
#include <cstdint>

#include "core/lens/lens_system.h"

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

// What a failed ray records in place of the number it would have given.
inline constexpr double missMarker = 1024.0;  // it missed a surface
inline constexpr double tirMarker = -1024.0;  // it was totally internally reflected
// missMarker for a miss (traceResult > 0), tirMarker for a reflection (< 0), 0 for success.
double FailureMarker(int16_t traceResult);

// The two tests for an object at infinity: the separation itself, or its magnitude (which also
// counts an object surface 1.0E6 or more to the right as infinitely far).
bool ObjectAtInfinityBySign(const LensSystem& lens);
bool ObjectAtInfinityByMagnitude(const LensSystem& lens);

// The index set of a wavelength letter: 's' nShort, 'l' nLong, anything else nd.
WavelengthBand BandOfLetter(char wavelengthLetter);

// For an object at infinity moves the object surface onto the entrance pupil plane,
// separation[0] := -entrancePupilPos, for the rays of one run, and puts the object distance
// back when it goes out of scope, also when a run ends early.  A finite object is left alone.
class ObjectSurfaceMove {
 public:
  ObjectSurfaceMove(LensSystem& lens, bool objectAtInfinity, double entrancePupilPos);
  ~ObjectSurfaceMove() { Restore(); }
  ObjectSurfaceMove(const ObjectSurfaceMove&) = delete;
  ObjectSurfaceMove& operator=(const ObjectSurfaceMove&) = delete;

  // Puts separation[0] back now; later calls (and the destructor) do nothing more.
  void Restore();
  double savedObjectSeparation() const { return savedObjectSeparation_; }

 private:
  LensSystem& lens_;
  double savedObjectSeparation_;
  bool moved_;
};

// Fills entry 0 of `ray` for the object point of relative size f (a fraction of clrad[0]) and
// the point (px, py) of the entrance pupil plane, which lies entrancePupilPos from surface 1.
// Finite object: the ray runs along the line through the object point (0, f*clrad[0], 0) and
// the pupil point, always towards +z (for a pupil left of the object point it comes from the
// pupil point).  If that point is the object point itself the ray has no direction (all
// cosines 0) and the trace reports it as missing surface 1.
// Object at infinity: the ray starts at the pupil point on the object surface, which
// ObjectSurfaceMove has put on the pupil plane, at the field angle arctan(f*clrad[0]) in the
// meridional plane; all rays of one field point are parallel.
void SetUpStartRay(const LensSystem& lens, bool objectAtInfinity, double entrancePupilPos, double f,
                   double px, double py, ExactRay& ray);

// The image-plane points of one ray-intercept or spot-diagram run, slots 1..100.
inline constexpr int kImagePointSlots = 100;
struct ImagePoints {
  std::array<double, kImagePointSlots + 1> imagePointX{};
  std::array<double, kImagePointSlots + 1> imagePointY{};
};

// Records the image-plane point (exactX, exactY)[N+1] of a traced ray in `slot`, or the
// failure marker in both coordinates.  A slot outside 1..100 is refused (false).
bool StoreImagePoint(const ExactRay& ray, int lastSurface, int slot, ImagePoints& points);

// Where a ray of image-plane coordinate `height` and direction cosines (`cosine` across, `zCosine`
// along the axis) crosses the axis, measured along it from the image plane, positive to the
// right: -height*zCosine/cosine.  A ray parallel to the axis meets it nowhere and gives the
// program's infinite distance, unless it runs on the axis, which it then crosses right here (0).
double AxialCrossing(double height, double cosine, double zCosine);
// A quotient that stands for a distance: numerator/denominator, or for a zero denominator the
// infinite distance (0 when the numerator is 0 as well).
double DistanceQuotient(double numerator, double denominator);

}  // namespace lumivane
