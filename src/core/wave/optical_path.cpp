#include "core/wave/optical_path.h"

#include <cmath>

#include "core/exact/batch_trace.h"
#include "core/exact/exact_trace.h"
#include "core/wave/working_f_number.h"

namespace lumivane {

std::string_view LengthUnitName(LengthUnit unit) {
  switch (unit) {
    case LengthUnit::kCentimetre:
      return "cm";
    case LengthUnit::kInch:
      return "in";
    case LengthUnit::kMillimetre:
      break;
  }
  return "mm";
}

std::optional<LengthUnit> LengthUnitOfName(std::string_view name) {
  for (const LengthUnit unit :
       {LengthUnit::kMillimetre, LengthUnit::kCentimetre, LengthUnit::kInch})
    if (name == LengthUnitName(unit)) return unit;
  return std::nullopt;
}

double WavelengthInLensUnits(double nanometres, LengthUnit unit) {
  const double millimetres = nanometres * 1e-6;
  switch (unit) {
    case LengthUnit::kCentimetre:
      return millimetres / 10;
    case LengthUnit::kInch:
      return millimetres / 25.4;
    default:
      return millimetres;
  }
}

OpticalPathDifferences ComputeOpticalPathDifferences(const ImagedSystem& imaged,
                                                     const WaveSettings& settings,
                                                     const std::vector<double>& px,
                                                     const std::vector<double>& py) {
  OpticalPathDifferences result;
  WaveReference& ref = result.reference;
  ref.wavelength = WavelengthInLensUnits(Wavelength(imaged.lens, settings.band), settings.unit);
  ref.focusShift = imaged.lens.focusShift;
  const size_t count = std::min(px.size(), py.size());
  result.opdWaves.assign(count, NAN);
  result.traceResult.assign(count, 0);

  const LensSystem& located = imaged.lens;
  const StopsAndPupils& stops = imaged.stops;
  if (stops.check.status != ParaxialStatus::kOk) {
    ref.status = WaveStatus::kParaxialFailure;
    ref.check = stops.check;
    return result;
  }
  const int last = located.lastSurface;
  if (std::fabs(located.separation[last]) >= kInfinity) {
    ref.status = WaveStatus::kImageAtInfinity;
    return result;
  }
  ref.objectAtInfinity = ObjectAtInfinityByMagnitude(located);
  ref.entrancePupilPos = stops.entrancePupilPos;
  ref.entrancePupilRadius = std::fabs(stops.entrancePupilRadius);
  ref.exitPupilPos = stops.exitPupilPos;
  ref.imageIndex = IndexArray(located, settings.band)[last];
  ref.workingFNumber = 1 / (2 * std::fabs(located.nMiddle[last] * stops.marginalU[last]));
  // For an object at infinity the rays start on the entrance pupil plane.
  const LensSystem lens = LensForTrace(imaged, ref.objectAtInfinity);
  const SurfaceArray& index = IndexArray(lens, settings.band);

  // The chief ray, through the centre of the entrance pupil.
  ExactRay chief;
  SetUpStartRay(lens, ref.objectAtInfinity, stops.entrancePupilPos, settings.fieldFraction, 0, 0,
                chief);
  const ExactRay chiefStart = chief;
  TraceExactRay(lens, index, chief);
  if (chief.traceResult != 0) {
    ref.status = WaveStatus::kChiefRayFailed;
    ref.chiefTraceResult = chief.traceResult;
    return result;
  }
  const RealFNumbers real =
      TraceWorkingFNumbers(lens, index, ref.objectAtInfinity, stops.entrancePupilPos,
                           ref.entrancePupilRadius, settings.fieldFraction);
  ref.tangentialFNumber = real.tangential;
  ref.sagittalFNumber = real.sagittal;

  // The chief ray and the pupil rays in one batch (the chief ray last).
  RayBatch rays(count + 1);
  ExactRay start;
  for (size_t i = 0; i <= count; ++i) {
    const double x = i < count ? px[i] * ref.entrancePupilRadius : 0;
    const double y = i < count ? py[i] * ref.entrancePupilRadius : 0;
    if (ref.objectAtInfinity) {
      // Parallel rays: the chief ray's direction from another point of the pupil plane.
      rays.x[i] = x;
      rays.y[i] = y;
      rays.z[i] = 0;
      rays.l[i] = chiefStart.exactL[0];
      rays.m[i] = chiefStart.exactM[0];
      rays.n[i] = chiefStart.exactN[0];
    } else {
      SetUpStartRay(lens, false, stops.entrancePupilPos, settings.fieldFraction, x, y, start);
      rays.x[i] = start.exactX[0];
      rays.y[i] = start.exactY[0];
      rays.z[i] = start.exactZ[0];
      rays.l[i] = start.exactL[0];
      rays.m[i] = start.exactM[0];
      rays.n[i] = start.exactN[0];
    }
  }
  // For an object at infinity, each ray's path from the plane square to the rays through the
  // pupil centre to its start point on the pupil plane (the start point's component along the
  // ray), in object space.
  std::vector<double> objectSpacePath(count + 1, 0.0);
  if (ref.objectAtInfinity) {
    for (size_t i = 0; i <= count; ++i)
      objectSpacePath[i] = index[0] * (rays.x[i] * rays.l[i] + rays.y[i] * rays.m[i]);
  }
  TraceExactBatch(lens, index, rays, {.opticalPath = true, .threads = settings.threads});

  ref.chiefX = rays.x[count];
  ref.chiefY = rays.y[count];
  ref.chiefZ = rays.z[count];
  // Back along the chief ray to the exit pupil plane, which lies exitPupilPos from the last
  // surface and so exitPupilPos - separation[N] from the image surface.  With the exit pupil
  // at infinity (a telecentric image side) the sphere is taken through the last surface's
  // vertex plane instead: for small aberrations the wavefront error hardly depends on the
  // sphere's radius.
  const double chiefN = rays.n[count];
  const double pupilPlane = std::fabs(stops.exitPupilPos) < kInfinity
                                ? stops.exitPupilPos - lens.separation[last]
                                : -lens.separation[last];
  ref.referenceRadius = chiefN != 0 ? (pupilPlane - ref.chiefZ) / chiefN : -lens.separation[last];
  if (ref.referenceRadius == 0) ref.referenceRadius = -lens.separation[last];
  const double R = ref.referenceRadius;
  const double nImage = ref.imageIndex;

  // The optical path of ray i up to where it meets the reference sphere: back from the image
  // surface along the ray by the root t of |P + t d - C| = |R| on the pupil side.
  auto pathToSphere = [&](size_t i, double& path) {
    const double wx = rays.x[i] - ref.chiefX, wy = rays.y[i] - ref.chiefY,
                 wz = rays.z[i] - ref.chiefZ;
    const double b = wx * rays.l[i] + wy * rays.m[i] + wz * rays.n[i];
    const double c = (wx * wx + wy * wy + wz * wz) - R * R;
    const double disc = b * b - c;
    if (!(disc >= 0)) return false;
    const double t = -b + std::copysign(std::sqrt(disc), R);
    path = objectSpacePath[i] + rays.opticalPath[i] + nImage * t;
    return std::isfinite(path);
  };
  double chiefPath = 0;
  pathToSphere(count, chiefPath);
  result.rays.traced = static_cast<int>(count);
  for (size_t i = 0; i < count; ++i) {
    double path = 0;
    if (rays.traceResult[i] != 0 || !pathToSphere(i, path)) {
      // A ray that misses the sphere (far outside it) counts as a miss at the image surface.
      result.traceResult[i] =
          rays.traceResult[i] != 0 ? rays.traceResult[i] : static_cast<int16_t>(last + 1);
      ++result.rays.failed;
      continue;
    }
    result.opdWaves[i] = (chiefPath - path) / ref.wavelength;
  }
  return result;
}

}  // namespace lumivane
