#pragma once
// First-order (paraxial) optics of the lens system at the middle wavelength: y-nu traces of one
// work ray, the paraxial image, the aperture and field stops with the marginal and chief rays,
// the pupils and windows, and the cardinal points.
//
// Only nd is used.  Heights y are lengths, slopes u paraxial angles in radians (positive when
// the height grows along the light), nu = nd * u the reduced slope.  Positions are signed,
// positive to the right: object-side ones from surface 1, image-side ones from the last surface.
// A distance that comes out infinite is stored as kInfiniteDistance; the size of something at
// infinity is an angle in radians.
//
// Every function needs a usable system (see CheckParaxialSystem).  The high-level functions
// check it themselves and report the problem in their status instead of computing nonsense.

#include <cstdint>
#include <string>

#include "core/lens/lens_system.h"

namespace lumivane {

// Scratch space of every trace, indexed by surface number like the lens arrays.
struct ParaxialWork {
  SurfaceArray tau{};    // reduced separation separation[i] / nd[i] after surface i
  SurfaceArray phi{};    // power of surface i
  SurfaceArray rayY{};   // height of the work ray at surface i
  SurfaceArray rayU{};   // slope of the work ray after surface i
  SurfaceArray rayNu{};  // reduced slope nd[i] * rayU[i] after surface i
};

// Why a paraxial computation could not be made.  kOk when it was.
enum class ParaxialStatus : int8_t {
  kOk,
  kNoLensSurface,       // lastSurface is 0 (or outside the arrays): nothing forms an image
  kZeroIndex,           // a medium 0..N has nd = 0: slopes and reduced distances are undefined
  kNoApertureStop,      // no lens surface limits the axial ray (every following gap infinite)
  kNoFieldStop,         // no surface limits the chief ray
  kClosedApertureStop,  // the aperture stop has a clear radius of 0: no light passes
};

struct ParaxialCheck {
  ParaxialStatus status = ParaxialStatus::kOk;
  // For kZeroIndex: the surface after which the medium has nd = 0; for kClosedApertureStop:
  // the aperture stop.
  int16_t surface = 0;
};

// Whether the paraxial equations can be applied to `lens`: at least one lens surface, and
// every medium from object space to image space with a non-zero index.
ParaxialCheck CheckParaxialSystem(const LensSystem& lens);

// The program's one-line explanation of a failed check, for row 22 (empty for kOk).
std::string ParaxialProblemText(const ParaxialCheck& check);

// Fills tau[0..N] and phi[1..N].  Between two equal media (a thin lens) curv[i] is the power.
void SetUpReducedData(const LensSystem& lens, ParaxialWork& work);

// Steps the work ray from surface i to i+1 for i = first..last (nothing when first > last).
// rayY[first] and rayNu[first] must be set.
void TraceForward(const LensSystem& lens, ParaxialWork& work, int first, int last);

// Steps the work ray from surface i to i-1 for i = first down to last (nothing when
// first < last).  rayY[first] and rayNu[first] must be set.
void TraceBackward(const LensSystem& lens, ParaxialWork& work, int first, int last);

// The paraxial image plane of a lens: where the axial ray crosses the axis after the last
// surface and how large the image of the object is there.
struct ImagePlane {
  ParaxialCheck check;  // status kOk when distance and size were found
  // From the last surface, the value separation[N] takes (kInfiniteDistance for an afocal
  // system).
  double distance = 0;
  // The value clrad[N+1] takes: the image height, or the emerging slope angle when the image
  // is at infinity.
  double size = 0;
};

// Finds the paraxial image of `lens`, which is not changed (its separation[N] and clrad[N+1]
// play no part).  Afterwards tau[N] holds the reduced image distance.  When the check fails
// the failed check is returned with distance and size 0.
ImagePlane LocateImage(const LensSystem& lens, ParaxialWork& work);
ImagePlane LocateImage(const LensSystem& lens);

// WRITES THE IMAGE INTO THE LENS DATA: separation[N] becomes the image distance and
// clrad[N+1] the image size, so that later traces end on the image plane and the system data
// list it.  Writes nothing when the image could not be located.
void WriteImage(LensSystem& lens, const ImagePlane& image);

// One paraxial ray given by its height and slope on a start surface, traced forward to the
// image plane and back to the object.
struct ParaxialRay {
  int16_t lastSurface = 0;
  SurfaceArray y{};   // heights on surfaces 0..N and on the image plane N+1
  SurfaceArray u{};   // slopes after surfaces 0..N
  SurfaceArray nu{};  // reduced slopes nd * u after surfaces 0..N
};

// Traces the ray of height `height` on surface `startSurface` (0..N) and slope `slope` after
// it.  The lens must be usable (CheckParaxialSystem) and carry its image (WriteImage): the
// last step runs to the image plane at separation[N].
ParaxialRay TraceParaxialRay(const LensSystem& lens, int startSurface, double height, double slope);

// The ratio FindLimitingSurface reports when no surface qualifies.
inline constexpr double kNoLimitRatio = 9.99999E37;

struct LimitingSurface {
  int16_t surface = 0;
  double ratio = kNoLimitRatio;  // scale that brings the work ray to the rim of that surface
  bool found = false;            // false when no surface between first and last qualified
};

// The surface among first..last whose clear radius limits the current work ray most: the
// smallest |clrad / rayY| (or |clrad / rayU| where the height is 0).  A surface followed by an
// infinite separation is skipped, and so is `passedThrough`, a surface the ray crosses on the
// axis (it cannot limit a ray it meets at its centre); a tie goes to the later surface.
LimitingSurface FindLimitingSurface(const LensSystem& lens, const ParaxialWork& work, int first,
                                    int last, int passedThrough = -1);

struct StopsAndPupils {
  ParaxialCheck check;       // status kOk when every value below was computed
  int16_t apertureStop = 1;  // 1..N
  int16_t fieldStop = 0;     // 0..N; 0 also when the image size limits the field
  // Marginal ray (axial object point through the stop rim), surfaces 0..N.
  SurfaceArray marginalY{};
  SurfaceArray marginalU{};
  // Chief ray (stop centre, field stop rim): heights 0..N+1 (N+1 on the image plane), slopes
  // 0..N.
  SurfaceArray chiefY{};
  SurfaceArray chiefU{};
  double entrancePupilPos = kInfiniteDistance;  // from surface 1
  double entrancePupilRadius = 0;
  double exitPupilPos = kInfiniteDistance;  // from the last surface
  double exitPupilRadius = 0;
  double entranceWindowPos = kInfiniteDistance;  // from surface 1
  double entranceWindowRadius = 0;
  double exitWindowPos = kInfiniteDistance;  // from the last surface
  double exitWindowRadius = 0;
};

// Finds the stops, the marginal and chief rays, the pupils and the windows of `lens` with its
// paraxial image located (on a copy: the image size may limit the field, and the rays end on
// the image plane); `lens` itself is not changed.  Radii keep their sign: a negative one is an
// inverted image of the stop.  Afterwards the work arrays hold the window ray.
StopsAndPupils ComputeStopsAndPupils(const LensSystem& lens, ParaxialWork& work);
StopsAndPupils ComputeStopsAndPupils(const LensSystem& lens);

namespace paraxial_detail {
// The same for a lens that already carries its located image (WriteImage), without locating
// it again on another copy.  Only ImageSystem calls it, on the copy it has just imaged.
StopsAndPupils StopsOfImagedLens(const LensSystem& imagedLens, ParaxialWork& work);
}  // namespace paraxial_detail

// Whether the aperture found in `stops` lets light through: stops.check when that failed,
// kClosedApertureStop (with the stop's surface number) when the stop of `lens` has a clear
// radius of 0, else kOk.  With a closed stop every ray of the aperture is the axis and every
// aberration 0, which would read as a perfect lens: a screen that depends on the aperture
// refuses with ParaxialProblemText instead of showing those zeros.
ParaxialCheck CheckAperture(const LensSystem& lens, const StopsAndPupils& stops);

struct CardinalPoints {
  ParaxialCheck check;
  bool afocal = false;   // no power: the focal lengths and points are at infinity
  double lensPower = 0;  // nd[N] / rearFocalLength
  double rearFocalLength = kInfiniteDistance;     // F'
  double backFocalDistance = kInfiniteDistance;   // LF', from the last surface
  double rearPrincipalPos = kInfiniteDistance;    // LH', from the last surface
  double rearNodalPos = kInfiniteDistance;        // LN', from the last surface
  double frontFocalLength = kInfiniteDistance;    // F (negative for a converging system)
  double frontFocalDistance = kInfiniteDistance;  // LF, from surface 1
  double frontPrincipalPos = kInfiniteDistance;   // LH, from surface 1
  double frontNodalPos = kInfiniteDistance;       // LN, from surface 1
};

// Power, focal lengths and the six cardinal points of the whole system; object distance,
// clear radii and stop play no part.  The lens is not changed.  An afocal system (a
// plane-parallel plate, a telescope) has power 0 and every length and position at
// kInfiniteDistance.  Afterwards the work arrays hold the backward ray from the last surface.
CardinalPoints ComputeCardinalPoints(const LensSystem& lens, ParaxialWork& work);
CardinalPoints ComputeCardinalPoints(const LensSystem& lens);

}  // namespace lumivane
