#include "core/paraxial/paraxial_core.h"

#include <algorithm>
#include <cmath>

#include "core/lens/surface_shape.h"

namespace lumivane {
namespace {

// Trial rays start with this slope (or a height of 1) and are scaled afterwards: paraxial rays
// are linear in their start values.
constexpr double kTrialSlope = 0.1;

// The test the core applies to the distances it computes itself.
bool BeyondInfinity(double distance) { return !(std::fabs(distance) <= kInfinity); }

// The highest surface a forward step may start from, so that i+1 stays inside the arrays.
constexpr int kLastForwardStart = kEntries - 2;

}  // namespace

ParaxialCheck CheckParaxialSystem(const LensSystem& lens) {
  const int n = lens.lastSurface;
  if (n < 1 || n > kMaxLastSurface) return {ParaxialStatus::kNoLensSurface, 0};
  for (int i = 0; i <= n; ++i)
    if (lens.nMiddle[i] == 0) return {ParaxialStatus::kZeroIndex, static_cast<int16_t>(i)};
  return {};
}

std::string ParaxialProblemText(const ParaxialCheck& check) {
  switch (check.status) {
    case ParaxialStatus::kOk:
      return "";
    case ParaxialStatus::kNoLensSurface:
      return "THE SYSTEM HAS NO LENS SURFACE";
    case ParaxialStatus::kZeroIndex:
      return "THE INDEX AFTER SURFACE " + std::to_string(check.surface) + " IS ZERO";
    case ParaxialStatus::kNoApertureStop:
      return "NO LENS SURFACE LIMITS THE AXIAL RAY: THERE IS NO APERTURE STOP";
    case ParaxialStatus::kNoFieldStop:
      return "NO SURFACE LIMITS THE CHIEF RAY: THERE IS NO FIELD STOP";
    case ParaxialStatus::kClosedApertureStop:
      return "THE APERTURE STOP, SURFACE " + std::to_string(check.surface) +
             ", HAS A CLEAR RADIUS OF 0";
  }
  return "";
}

void SetUpReducedData(const LensSystem& lens, ParaxialWork& work) {
  const int n = std::clamp<int>(lens.lastSurface, 0, kMaxLastSurface);
  for (int i = 1; i <= n; ++i) {
    work.tau[i - 1] = lens.separation[i - 1] / lens.nMiddle[i - 1];
    // Between two equal media the surface is a thin lens whose curv entry holds its power.
    if (lens.nMiddle[i] == lens.nMiddle[i - 1])
      work.phi[i] = lens.curv[i];
    else
      work.phi[i] = (lens.nMiddle[i] - lens.nMiddle[i - 1]) * VertexCurvature(lens, i);
  }
  work.tau[n] = lens.separation[n] / lens.nMiddle[n];
}

void TraceForward(const LensSystem& lens, ParaxialWork& work, int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, kLastForwardStart);
  for (int i = first; i <= last; ++i) {
    work.rayY[i + 1] = work.rayY[i] + work.tau[i] * work.rayNu[i];
    work.rayNu[i + 1] = work.rayNu[i] - work.rayY[i + 1] * work.phi[i + 1];
    work.rayU[i + 1] = work.rayNu[i + 1] / lens.nMiddle[i + 1];
  }
}

void TraceBackward(const LensSystem& lens, ParaxialWork& work, int first, int last) {
  first = std::min(first, kEntries - 1);
  last = std::max(last, 1);
  for (int i = first; i >= last; --i) {
    work.rayNu[i - 1] = work.rayNu[i] + work.phi[i] * work.rayY[i];
    work.rayY[i - 1] = work.rayY[i] - work.tau[i - 1] * work.rayNu[i - 1];
    work.rayU[i - 1] = work.rayNu[i - 1] / lens.nMiddle[i - 1];
  }
}

ImagePlane LocateImage(const LensSystem& lens, ParaxialWork& work) {
  ImagePlane image;
  image.check = CheckParaxialSystem(lens);
  if (image.check.status != ParaxialStatus::kOk) return image;
  const int n = lens.lastSurface;
  const auto& nd = lens.nMiddle;
  SetUpReducedData(lens, work);

  // The image lies where the axial ray crosses the axis after the last surface.
  auto setImageDistance = [&] {
    if (work.rayU[n] == 0)
      image.distance = kInfiniteDistance;
    else
      image.distance = -work.rayY[n] / work.rayU[n];
    work.tau[n] = image.distance / nd[n];
  };

  if (!ObjectAtInfinityByMagnitude(lens)) {
    // Axial ray from the foot of the object.
    work.rayY[0] = 0;
    work.rayU[0] = kTrialSlope;
    work.rayNu[0] = kTrialSlope * nd[0];
    TraceForward(lens, work, 0, n - 1);
    setImageDistance();
    if (BeyondInfinity(image.distance)) {
      // Image at infinity: its size is the angle of the ray from the top of the object that
      // enters parallel to the axis.
      work.rayY[0] = lens.clrad[0];
      work.rayU[0] = 0;
      work.rayNu[0] = 0;
      TraceForward(lens, work, 0, n - 1);
      image.size = work.rayU[n];
    } else {
      // Optical invariant: n y u is the same in object and image.
      image.size = lens.clrad[0] * work.rayNu[0] / work.rayNu[n];
    }
  } else {
    // Object at infinity: the axial ray enters parallel to the axis.
    work.rayY[0] = 1;
    work.rayU[0] = 0;
    work.rayNu[0] = 0;
    TraceForward(lens, work, 0, n - 1);
    setImageDistance();
    // A ray through the vertex of surface 1 at the field angle; refraction at the vertex leaves
    // nu unchanged.  Its slope after surface 1 is set here as well, because with a single
    // surface no forward step follows to set it.
    work.rayY[1] = 0;
    work.rayNu[1] = lens.clrad[0] * nd[0];
    work.rayU[1] = work.rayNu[1] / nd[1];
    TraceForward(lens, work, 1, n - 1);
    if (BeyondInfinity(image.distance))
      image.size = work.rayU[n];
    else
      image.size = work.rayY[n] + (image.distance / nd[n]) * work.rayNu[n];
  }
  return image;
}

ImagePlane LocateImage(const LensSystem& lens) {
  ParaxialWork work;
  return LocateImage(lens, work);
}

void WriteImage(LensSystem& lens, const ImagePlane& image) {
  if (image.check.status != ParaxialStatus::kOk) return;
  lens.separation[lens.lastSurface] = image.distance;
  lens.clrad[lens.lastSurface + 1] = image.size;
}

ParaxialRay TraceParaxialRay(const LensSystem& lens, int startSurface, double height,
                             double slope) {
  ParaxialWork work;
  SetUpReducedData(lens, work);
  const int n = lens.lastSurface;
  const int s = std::clamp(startSurface, 0, n);
  work.rayY[s] = height;
  work.rayU[s] = slope;
  work.rayNu[s] = lens.nMiddle[s] * slope;
  TraceForward(lens, work, s, n - 1);
  work.rayY[n + 1] = work.rayY[n] + work.tau[n] * work.rayNu[n];
  if (s > 0) TraceBackward(lens, work, s, 1);
  ParaxialRay ray;
  ray.lastSurface = static_cast<int16_t>(n);
  ray.y = work.rayY;
  ray.u = work.rayU;
  ray.nu = work.rayNu;
  return ray;
}

LimitingSurface FindLimitingSurface(const LensSystem& lens, const ParaxialWork& work, int first,
                                    int last, int passedThrough) {
  LimitingSurface result;
  first = std::max(first, 0);
  last = std::min(last, kEntries - 1);
  result.surface = static_cast<int16_t>(first);
  for (int i = first; i <= last; ++i) {
    // A surface followed by an infinite gap cannot limit a finite ray (signed test: a large
    // negative separation does not skip).
    if (lens.separation[i] >= kInfinity || i == passedThrough) continue;
    double ratio;
    if (work.rayY[i] != 0)
      ratio = std::fabs(lens.clrad[i] / work.rayY[i]);
    else if (work.rayU[i] != 0)
      ratio = std::fabs(lens.clrad[i] / work.rayU[i]);
    else
      continue;
    if (ratio <= result.ratio) {  // a tie goes to the later surface
      result.ratio = ratio;
      result.surface = static_cast<int16_t>(i);
      result.found = true;
    }
  }
  return result;
}

StopsAndPupils ComputeStopsAndPupils(const LensSystem& lens, ParaxialWork& work) {
  const ImagePlane image = LocateImage(lens, work);
  if (image.check.status != ParaxialStatus::kOk) {
    StopsAndPupils refused;
    refused.check = image.check;
    return refused;
  }
  // The image takes part as a surface: its size may limit the field, and the chief and window
  // rays run to its plane.
  LensSystem imaged = lens;
  WriteImage(imaged, image);
  return paraxial_detail::StopsOfImagedLens(imaged, work);
}

StopsAndPupils paraxial_detail::StopsOfImagedLens(const LensSystem& lens, ParaxialWork& work) {
  StopsAndPupils result;
  result.check = CheckParaxialSystem(lens);
  if (result.check.status != ParaxialStatus::kOk) return result;
  SetUpReducedData(lens, work);  // tau[N] from the image distance
  const int n = lens.lastSurface;
  const auto& nd = lens.nMiddle;
  const auto& clrad = lens.clrad;
  auto& y = work.rayY;
  auto& u = work.rayU;
  auto& nu = work.rayNu;

  // Axial trial ray: from the axial object point, or parallel to the axis from infinity.
  if (!ObjectAtInfinityByMagnitude(lens)) {
    y[0] = 0;
    u[0] = kTrialSlope;
  } else {
    y[0] = 1;
    u[0] = 0;
  }
  nu[0] = u[0] * nd[0];
  TraceForward(lens, work, 0, n - 1);
  const LimitingSurface aperture = FindLimitingSurface(lens, work, 1, n);
  if (!aperture.found) {
    result.check.status = ParaxialStatus::kNoApertureStop;
    return result;
  }
  result.apertureStop = aperture.surface;
  for (int i = 0; i <= n; ++i) {
    result.marginalY[i] = aperture.ratio * y[i];
    result.marginalU[i] = aperture.ratio * u[i];
  }

  // Chief trial ray through the centre of the stop, carried to the image plane and back to
  // the object.
  const int s = result.apertureStop;
  y[s] = 0;
  u[s] = kTrialSlope;
  nu[s] = kTrialSlope * nd[s];
  TraceForward(lens, work, s, n - 1);
  y[n + 1] = y[n] + work.tau[n] * nu[n];
  // No slope belongs to the image plane.  Where the chief ray meets the axis there (the stop is
  // imaged onto the image), the image cannot limit the field and must be skipped, not judged by
  // whatever an earlier trace left in this entry.
  u[n + 1] = 0;
  TraceBackward(lens, work, s, 1);
  // Object and image surfaces compete with the lens openings: clrad[0] is the object size,
  // clrad[N+1] the image size.  The aperture stop itself is left out: the chief ray passes its
  // centre, so it cannot limit the field (its ratio would be a length over a slope, and the
  // answer would depend on the unit of length).
  const LimitingSurface field = FindLimitingSurface(lens, work, 0, n + 1, s);
  if (!field.found) {
    result.check.status = ParaxialStatus::kNoFieldStop;
    return result;
  }
  const double c = field.ratio;
  for (int i = 0; i <= n; ++i) {
    result.chiefY[i] = c * y[i];
    result.chiefU[i] = c * u[i];
  }
  result.chiefY[n + 1] = c * y[n + 1];

  // Pupils: the images of the stop.  Positions and radii are ratios of the chief ray, so they
  // are taken from the unscaled trial ray; they then stay defined when the field is zero (an
  // object of height 0 scales the chief ray to nothing).  nd[s] u[s] clrad[s] is the reduced
  // slope of the chief trial ray scaled to the stop rim.
  const double stopInvariant = nd[s] * u[s] * clrad[s];
  auto quotient = [](double numerator, double denominator) {
    return denominator == 0 ? 0.0 : numerator / denominator;
  };
  result.entrancePupilPos = u[0] == 0 ? kInfiniteDistance : -y[1] / u[0];
  if (BeyondInfinity(result.entrancePupilPos))
    result.entrancePupilRadius = -quotient(stopInvariant, nd[0] * y[0]);  // an angle
  else
    result.entrancePupilRadius = quotient(stopInvariant, nd[0] * u[0]);
  result.exitPupilPos = u[n] == 0 ? kInfiniteDistance : -y[n] / u[n];
  if (BeyondInfinity(result.exitPupilPos))
    result.exitPupilRadius = -quotient(stopInvariant, nd[n] * y[n]);  // an angle
  else
    result.exitPupilRadius = quotient(stopInvariant, nd[n] * u[n]);

  // Object and image are conjugate: a field limited by the image is named by the object.
  result.fieldStop = field.surface == n + 1 ? 0 : field.surface;
  const int f = result.fieldStop;

  // Window ray from the axial point of the field stop (parallel to the axis when that point
  // is at infinity), imaged forward into image space and backward into object space.
  const bool fieldStopAtInfinity = lens.separation[f] > kInfinity;
  if (fieldStopAtInfinity) {
    y[f] = 1;
    u[f] = 0;
  } else {
    y[f] = 0;
    u[f] = kTrialSlope;
  }
  nu[f] = u[f] * nd[f];
  TraceForward(lens, work, f, n - 1);
  y[n + 1] = y[n] + work.tau[n] * nu[n];
  if (f > 1) TraceBackward(lens, work, f, 2);
  // Into object space without a height on surface 0, which may lie at infinity.
  nu[0] = nu[1] + work.phi[1] * y[1];
  u[0] = nu[0] / nd[0];

  result.entranceWindowPos = u[0] == 0 ? kInfiniteDistance : -y[1] / u[0];
  if (BeyondInfinity(result.entranceWindowPos))
    result.entranceWindowRadius = result.chiefU[0];  // the field angle in object space
  else
    result.entranceWindowRadius = nu[f] * clrad[f] / nu[0];
  result.exitWindowPos = u[n] == 0 ? kInfiniteDistance : -y[n] / u[n];
  if (BeyondInfinity(result.exitWindowPos))
    result.exitWindowRadius = result.chiefU[n];
  else if (fieldStopAtInfinity)
    // The field stop is the object field at infinity; its image is the paraxial image itself.
    // (The window ray enters parallel, so the invariant form would give 0.)
    result.exitWindowRadius = clrad[n + 1];
  else
    result.exitWindowRadius = nu[f] * clrad[f] / nu[n];
  return result;
}

StopsAndPupils ComputeStopsAndPupils(const LensSystem& lens) {
  ParaxialWork work;
  return ComputeStopsAndPupils(lens, work);
}

ParaxialCheck CheckAperture(const LensSystem& lens, const StopsAndPupils& stops) {
  if (stops.check.status != ParaxialStatus::kOk) return stops.check;
  if (lens.clrad[stops.apertureStop] == 0)
    return {ParaxialStatus::kClosedApertureStop, stops.apertureStop};
  return {};
}

CardinalPoints ComputeCardinalPoints(const LensSystem& lens, ParaxialWork& work) {
  CardinalPoints result;
  result.check = CheckParaxialSystem(lens);
  if (result.check.status != ParaxialStatus::kOk) return result;
  const int n = lens.lastSurface;
  SetUpReducedData(lens, work);

  // A ray entering parallel to the axis at height 1 crosses the axis at the rear focal point.
  // Its slope after surface 1 is set here, as a single surface takes no forward step.
  work.rayY[1] = 1;
  work.rayNu[1] = -work.phi[1] * work.rayY[1];
  work.rayU[1] = work.rayNu[1] / lens.nMiddle[1];
  TraceForward(lens, work, 1, n - 1);
  const double rearSlope = work.rayU[n];
  const double rearFocalLength = rearSlope == 0 ? 0 : -work.rayY[1] / rearSlope;
  const double backFocalDistance = work.rayY[n] * rearFocalLength;

  // A ray leaving the last surface parallel to the axis at height 1, traced back, crosses the
  // axis at the front focal point.
  work.rayY[n] = 1;
  work.rayNu[n] = 0;
  work.rayU[n] = 0;
  TraceBackward(lens, work, n, 1);
  const double frontSlope = work.rayU[0];
  // An afocal system sends a parallel ray out parallel: no focal points, no power.
  if (rearSlope == 0 || frontSlope == 0) {
    result.afocal = true;
    return result;
  }
  const double frontFocalLength = -work.rayY[n] / frontSlope;
  const double frontFocalDistance = work.rayY[1] * frontFocalLength;

  result.rearFocalLength = rearFocalLength;
  result.lensPower = lens.nMiddle[n] / rearFocalLength;
  result.backFocalDistance = backFocalDistance;
  result.rearPrincipalPos = backFocalDistance - rearFocalLength;
  result.frontFocalLength = frontFocalLength;
  result.frontFocalDistance = frontFocalDistance;
  result.frontPrincipalPos = frontFocalDistance - frontFocalLength;
  // Nodal points lie one focal length of the other side away from the focal points.
  result.rearNodalPos = backFocalDistance + frontFocalLength;
  result.frontNodalPos = frontFocalDistance + rearFocalLength;
  return result;
}

CardinalPoints ComputeCardinalPoints(const LensSystem& lens) {
  ParaxialWork work;
  return ComputeCardinalPoints(lens, work);
}

}  // namespace lumivane
