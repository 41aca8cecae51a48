#include "core/optimize/aberration_vector.h"

#include "core/exact/exact_trace.h"
#include "core/paraxial/paraxial_core.h"

namespace lumivane {
namespace {

// One of the five rays of the measure: an object point of relative size f (0 on the axis, 1
// the full field) and a point (px, py) of the entrance pupil plane.
struct RayAim {
  double f, px, py;
};

class RayTracer {
 public:
  RayTracer(LensSystem& lens, const StopsAndPupils& stops)
      : lens_(lens),
        atInfinity_(ObjectAtInfinityBySign(lens)),
        pupilPos_(stops.entrancePupilPos),
        last_(lens.lastSurface) {}

  // Traces the ray with `indexSet`; the image-plane (x, y), or the failure marker in both.
  void Trace(const RayAim& aim, const SurfaceArray& indexSet, double& x, double& y) {
    SetUpStartRay(lens_, atInfinity_, pupilPos_, aim.f, aim.px, aim.py, ray_);
    TraceExactRay(lens_, indexSet, ray_);
    if (ray_.traceResult != 0) {
      x = y = FailureMarker(ray_.traceResult);
    } else {
      x = ray_.exactX[last_ + 1];
      y = ray_.exactY[last_ + 1];
    }
  }
  double TraceY(const RayAim& aim, const SurfaceArray& indexSet) {
    double x = 0, y = 0;
    Trace(aim, indexSet, x, y);
    return y;
  }
  double TraceX(const RayAim& aim, const SurfaceArray& indexSet) {
    double x = 0, y = 0;
    Trace(aim, indexSet, x, y);
    return x;
  }

  bool atInfinity() const { return atInfinity_; }
  double pupilPos() const { return pupilPos_; }

 private:
  LensSystem& lens_;
  bool atInfinity_;
  double pupilPos_;
  int last_;
  ExactRay ray_;
};

}  // namespace

bool ComputeAberrationVector(LensSystem& lens, const OptimizationSettings& settings,
                             Vector30& aberrationVector, int16_t& aberrationCount) {
  aberrationCount = 0;
  ParaxialWork work;
  const StopsAndPupils stops = ComputeStopsAndPupils(lens, work);
  if (stops.check.status != ParaxialStatus::kOk) return false;

  const int last = lens.lastSurface;
  const double r = stops.entrancePupilRadius;
  const auto& w = settings.aberrationWeight;
  auto on = [&w](int kind) { return w[kind] != 0.0; };
  auto append = [&](double entry) { aberrationVector[++aberrationCount] = entry; };

  const RayAim marginal{0, 0, r}, chief{1, 0, 0}, upper{1, 0, r}, sagittal{1, r, 0},
      lower{1, 0, -r};
  double yM = 0, yC = 0, yU = 0, xS = 0, yL = 0;
  RayTracer tracer(lens, stops);
  {
    // For an object at infinity the rays start on the entrance pupil plane; the object
    // distance is put back at the end of this block.
    ObjectSurfaceMove move(lens, tracer.atInfinity(), tracer.pupilPos());
    if (on(kSphericalAberration) || on(kSagittalAstigmatism) || on(kTangentialAstigmatism))
      yM = tracer.TraceY(marginal, lens.nd);
    if (on(kTangentialComa) || on(kDistortion)) yC = tracer.TraceY(chief, lens.nd);
    if (on(kTangentialComa) || on(kTangentialAstigmatism)) yU = tracer.TraceY(upper, lens.nd);
    if (on(kSagittalAstigmatism)) xS = tracer.TraceX(sagittal, lens.nd);
    if (on(kTangentialComa) || on(kTangentialAstigmatism)) yL = tracer.TraceY(lower, lens.nd);
  }

  if (on(kSphericalAberration)) append(w[kSphericalAberration] * yM);
  if (on(kTangentialComa)) append(((yU + yL) / 2 - yC) * w[kTangentialComa]);
  if (on(kSagittalAstigmatism)) append((xS - yM) * w[kSagittalAstigmatism]);
  if (on(kTangentialAstigmatism)) append(((yU - yL) / 2 - yM) * w[kTangentialAstigmatism]);
  if (on(kDistortion)) append((yC - lens.clrad[last + 1]) * w[kDistortion]);

  if (on(kAxialColor) || on(kLateralColor)) {
    // First-order colour sums over the marginal (y, u) and chief (ybar, ubar) rays, with the
    // change of dispersion over index at each surface.
    const auto& y = stops.marginalY;
    const auto& u = stops.marginalU;
    const auto& yBar = stops.chiefY;
    const auto& uBar = stops.chiefU;
    const auto& nd = lens.nd;
    const auto& dispersion = lens.dispersion;
    double sumAxial = 0.0, sumLateral = 0.0;
    for (int j = 1; j <= last; ++j) {
      const double change = dispersion[j - 1] / nd[j - 1] - dispersion[j] / nd[j];
      sumAxial = sumAxial + ((nd[j - 1] * y[j]) * (u[j - 1] + lens.curv[j] * y[j])) * change;
      sumLateral =
          sumLateral + ((nd[j - 1] * y[j]) * (uBar[j - 1] + lens.curv[j] * yBar[j])) * change;
    }
    // -1 / (n' u') turns the sums into image-side lengths; with the image at infinity there is
    // no such length and the entries are 0.
    const double emerging = nd[last] * u[last];
    const double toLength = emerging != 0 ? -1 / emerging : 0.0;
    if (on(kAxialColor)) append((w[kAxialColor] * sumAxial) * toLength);
    if (on(kLateralColor)) append((w[kLateralColor] * sumLateral) * toLength);
  }

  if (on(kMarginalChromatic)) {
    ObjectSurfaceMove move(lens, tracer.atInfinity(), tracer.pupilPos());
    const double yShort = tracer.TraceY(marginal, lens.nShort);
    const double yLong = tracer.TraceY(marginal, lens.nLong);
    append((yShort - yLong) * w[kMarginalChromatic]);
  }

  if (settings.focalLengthWeight != 0.0) {
    const CardinalPoints cardinal = ComputeCardinalPoints(lens, work);
    append((cardinal.rearFocalLength - settings.targetFocalLength) * settings.focalLengthWeight);
  }
  return true;
}

}  // namespace lumivane
