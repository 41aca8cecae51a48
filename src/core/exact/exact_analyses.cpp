#include "core/exact/exact_analyses.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/exact/batch_trace.h"

namespace lumivane {
namespace {

// Height of the close rays of the near-axis zone and of the astigmatism foci, as a fraction of
// the pupil radius: small enough to be paraxial, large enough to keep the differences exact.
constexpr double kCloseRayFraction = 0.0001;

// The failure of a traced ray as a table cell.
ZoneValue Failed(const ExactRay& ray) {
  return {OutcomeOf(ray.traceResult), std::abs(ray.traceResult), 0.0};
}

// Axial crossing of a meridional ray after its trace, or its failure.
ZoneValue MeridionalCrossing(const ExactRay& ray, int last) {
  if (ray.traceResult != 0) return Failed(ray);
  return {RayOutcome::kReached, last + 1,
          AxialCrossing(ray.exactY[last + 1], ray.exactM[last], ray.exactN[last])};
}

ZoneValue Reached(int last, double value) { return {RayOutcome::kReached, last + 1, value}; }

// Start rays for the batched trace, one array per coordinate, held on the stack: the spot
// diagram and the fans trace through them without allocating.
template <size_t Capacity>
struct StackRays {
  double x[Capacity], y[Capacity], z[Capacity], l[Capacity], m[Capacity], n[Capacity];
  int16_t traceResult[Capacity];
  size_t count = 0;

  // Appends the start ray in entry 0 of `ray`, as SetUpStartRay left it.
  void Add(const ExactRay& ray) {
    x[count] = ray.exactX[0];
    y[count] = ray.exactY[0];
    z[count] = ray.exactZ[0];
    l[count] = ray.exactL[0];
    m[count] = ray.exactM[0];
    n[count] = ray.exactN[0];
    ++count;
  }
  RayArrays Arrays() { return {x, y, z, l, m, n, traceResult, nullptr, count}; }
  // Traces the rays on this thread: a batch this small is done before another thread would
  // have woken.
  void Trace(const LensSystem& lens, const SurfaceArray& indexSet) {
    TraceExactBatch(lens, indexSet, Arrays(), nullptr, 1);
  }
  RayHit Hit(size_t ray, int lastSurface) { return ImagePlaneHit(Arrays(), ray, lastSurface); }
};

}  // namespace

LsaTable ComputeLsa(const ImagedSystem& imaged) {
  const LensSystem& system = imaged.lens;
  const EntrancePupil& pupil = imaged.pupil;
  const bool atInfinity = ObjectAtInfinityBySign(system);
  const LensSystem lens = LensForTrace(imaged, atInfinity);
  const int last = lens.lastSurface;
  const double RE = pupil.entrancePupilRadius;
  LsaTable table;
  ExactRay ray;
  for (int k = 0; k <= 10; ++k) {
    const double y = k == 0 ? kCloseRayFraction * RE : RE * k / 10.0;
    SetUpStartRay(lens, atInfinity, pupil.entrancePupilPos, 0.0, 0.0, y, ray);
    for (int line = 0; line < kTableLines; ++line) {
      TraceExactRay(lens, IndexArray(lens, kLineBands[line]), ray);
      table.lsa[line][k] = MeridionalCrossing(ray, last);
    }
  }
  return table;
}

RayFan ComputeRayFan(const ImagedSystem& imaged, double f, bool tangential) {
  const LensSystem& system = imaged.lens;
  const EntrancePupil& pupil = imaged.pupil;
  const bool atInfinity = ObjectAtInfinityByMagnitude(system);
  const LensSystem lens = LensForTrace(imaged, atInfinity);
  const int last = lens.lastSurface;
  const double RE = pupil.entrancePupilRadius;
  RayFan fan;
  fan.tangential = tangential;
  // Ray k of the fan meets the pupil at relative height (k - 10)/10, in y for the tangential
  // fan and in x for the sagittal one, which has only the heights 0 to 1.  Every line traces
  // the same start rays.
  const int first = tangential ? 0 : kFanCentre;
  StackRays<kFanRays> start;
  ExactRay ray;
  for (int k = first; k < kFanRays; ++k) {
    const double h = RE * (k - kFanCentre) / 10.0;
    SetUpStartRay(lens, atInfinity, pupil.entrancePupilPos, f, tangential ? 0.0 : h,
                  tangential ? h : 0.0, ray);
    start.Add(ray);
  }
  for (int line = 0; line < kTableLines; ++line) {
    StackRays<kFanRays> rays = start;
    rays.Trace(lens, IndexArray(lens, kLineBands[line]));
    for (int k = first; k < kFanRays; ++k) fan.hits[line][k] = rays.Hit(k - first, last);
  }
  return fan;
}

AstigmatismTable ComputeAstigmatism(const ImagedSystem& imaged) {
  const LensSystem& system = imaged.lens;
  const EntrancePupil& pupil = imaged.pupil;
  const bool atInfinity = ObjectAtInfinityBySign(system);
  const LensSystem lens = LensForTrace(imaged, atInfinity);
  const int last = lens.lastSurface;
  const double LE = pupil.entrancePupilPos;
  const double hc = kCloseRayFraction * pupil.entrancePupilRadius;
  AstigmatismTable table;
  ExactRay ray;
  for (int k = 0; k <= 10; ++k) {
    const double f = k / 10.0;
    ZoneValue& tangential = table.tangentialFocus[k];
    ZoneValue& sagittal = table.sagittalFocus[k];
    tangential = sagittal = Reached(last, 0.0);

    SetUpStartRay(lens, atInfinity, LE, f, 0.0, 0.0, ray);
    TraceExactRay(lens, lens.nMiddle, ray);
    const bool chiefArrived = ray.traceResult == 0;
    double yC = 0, sC = 0;  // chief-ray image height and slope
    if (chiefArrived) {
      yC = ray.exactY[last + 1];
      sC = ray.exactM[last] / ray.exactN[last];
    } else {
      tangential = sagittal = Failed(ray);
    }

    SetUpStartRay(lens, atInfinity, LE, f, 0.0, hc, ray);
    TraceExactRay(lens, lens.nMiddle, ray);
    const bool tangentialArrived = ray.traceResult == 0;
    double yT = 0, sT = 0;
    if (tangentialArrived) {
      yT = ray.exactY[last + 1];
      sT = ray.exactM[last] / ray.exactN[last];
    } else {
      tangential = Failed(ray);
    }

    // The sagittal close ray crosses the meridional plane at its own focus; the chief ray
    // plays no part.
    SetUpStartRay(lens, atInfinity, LE, f, hc, 0.0, ray);
    TraceExactRay(lens, lens.nMiddle, ray);
    if (ray.traceResult == 0)
      sagittal =
          Reached(last, AxialCrossing(ray.exactX[last + 1], ray.exactL[last], ray.exactN[last]));
    else
      sagittal = Failed(ray);

    // Where the close tangential ray crosses the chief ray, from the image plane.
    if (chiefArrived && tangentialArrived)
      tangential = Reached(last, DistanceQuotient(yT - yC, sC - sT));
  }
  return table;
}

ZoneTable ComputeDistortion(const ImagedSystem& imaged) {
  const LensSystem& system = imaged.lens;
  const EntrancePupil& pupil = imaged.pupil;
  const bool atInfinity = ObjectAtInfinityBySign(system);
  const LensSystem lens = LensForTrace(imaged, atInfinity);
  const int last = lens.lastSurface;
  const double paraxialImageSize = lens.clrad[last + 1];
  ZoneTable distortionPercent{};
  ExactRay ray;
  for (int k = 0; k <= 10; ++k) {
    const double f = k / 10.0;
    SetUpStartRay(lens, atInfinity, pupil.entrancePupilPos, f, 0.0, 0.0, ray);
    TraceExactRay(lens, lens.nMiddle, ray);
    ZoneValue& cell = distortionPercent[k];
    if (ray.traceResult != 0) {
      cell = Failed(ray);
    } else if (k == 0) {
      cell = Reached(last, 0.0);
    } else {
      const double realHeight = ray.exactY[last + 1];
      const double paraxialHeight = paraxialImageSize * f;
      if (paraxialHeight != 0.0)
        cell = Reached(last, (realHeight / paraxialHeight - 1.0) * 100.0);
      else
        cell = Reached(last, realHeight == 0.0 ? 0.0 : std::numeric_limits<double>::quiet_NaN());
    }
  }
  return distortionPercent;
}

PupilPoint SpotPupilPoint(double entrancePupilRadius, int ringCount, int ring, int ray) {
  const int raysOnRing = 2 * ring - 1;
  const double r = entrancePupilRadius * raysOnRing / (2.0 * ringCount);
  const double theta = (2 * ray - 1) * kPi / (2.0 * raysOnRing);
  return {r * std::sin(theta), r * std::cos(theta)};
}

SpotDiagram ComputeSpotDiagram(const ImagedSystem& imaged, double f, int ringCount,
                               WavelengthBand band) {
  const LensSystem& system = imaged.lens;
  const EntrancePupil& pupil = imaged.pupil;
  const bool atInfinity = ObjectAtInfinityByMagnitude(system);
  const LensSystem lens = LensForTrace(imaged, atInfinity);
  const int last = lens.lastSurface;
  const int R = std::clamp(ringCount, 1, kMaxRings);
  const SurfaceArray& indexSet = IndexArray(lens, band);
  SpotDiagram spot;
  StackRays<kMaxSpotRays> rays;
  ExactRay ray;
  for (int i = 1; i <= R; ++i) {
    for (int j = 1; j <= 2 * i - 1; ++j) {
      const PupilPoint point = SpotPupilPoint(pupil.entrancePupilRadius, R, i, j);
      SetUpStartRay(lens, atInfinity, pupil.entrancePupilPos, f, point.px, point.py, ray);
      rays.Add(ray);
    }
  }
  rays.Trace(lens, indexSet);
  // The sums over the rays that arrived, taken in ray order.
  for (size_t n = 0; n < rays.count; ++n) {
    const RayHit& hit = spot.hits[n] = rays.Hit(n, last);
    if (hit.outcome != RayOutcome::kReached) continue;
    spot.spotSumY += hit.y;
    spot.spotSumY2 += hit.y * hit.y;
    spot.spotSumX2 += hit.x * hit.x;
  }
  spot.rayCount = static_cast<int>(rays.count);
  const double launched = static_cast<double>(R) * R;
  spot.spotCentreY = spot.spotSumY / launched;
  // The mean square about the centre; round-off can leave it a hair below 0 for a point image.
  const double meanSquare =
      (spot.spotSumX2 + spot.spotSumY2) / launched - spot.spotCentreY * spot.spotCentreY;
  spot.spotRms = std::sqrt(std::max(0.0, meanSquare));
  return spot;
}

}  // namespace lumivane
