#include "core/optimize/aberration_vector.h"

#include "core/exact/exact_trace.h"
#include "core/paraxial/imaged_system.h"
#include "core/seidel/seidel.h"

namespace lumivane {
namespace {

// One of the five rays of the measure: an object point of relative size f (0 on the axis, 1
// the full field) and a point (px, py) of the entrance pupil plane.
struct RayAim {
  double f, px, py;
};

// Traces the rays of one measurement through the lens as they see it (for an object at
// infinity a copy whose object surface lies on the entrance pupil plane).
class RayTracer {
 public:
  explicit RayTracer(const ImagedSystem& imaged)
      : atInfinity_(ObjectAtInfinityBySign(imaged.lens)),
        pupilPos_(imaged.stops.entrancePupilPos),
        lens_(LensForTrace(imaged.lens, atInfinity_, pupilPos_)) {}

  // The image-plane point of the ray traced with `indexSet`.
  RayHit Trace(const RayAim& aim, const SurfaceArray& indexSet) {
    SetUpStartRay(lens_, atInfinity_, pupilPos_, aim.f, aim.px, aim.py, ray_);
    TraceExactRay(lens_, indexSet, ray_);
    return ImagePlaneHit(ray_, lens_.lastSurface);
  }
  // The coordinates as the measure counts them: a failed ray with its marker.
  double TraceY(const RayAim& aim, const SurfaceArray& indexSet) {
    return MarkedY(Trace(aim, indexSet));
  }
  double TraceX(const RayAim& aim, const SurfaceArray& indexSet) {
    return MarkedX(Trace(aim, indexSet));
  }

 private:
  bool atInfinity_;
  double pupilPos_;
  LensSystem lens_;
  ExactRay ray_;
};

}  // namespace

bool ComputeAberrationVector(LensSystem& lens, const OptimizationSettings& settings,
                             Vector30& aberrationVector, int16_t& aberrationCount) {
  aberrationCount = 0;
  const ImagedSystem imaged = ImageSystem(lens);
  // Measuring leaves the lens with its image located, as the optimizer's base system is shown.
  WriteImage(lens, imaged.image);
  const StopsAndPupils& stops = imaged.stops;
  // A closed aperture stop admits no rays: the system cannot be measured.
  if (CheckAperture(lens, stops).status != ParaxialStatus::kOk) return false;

  const int last = lens.lastSurface;
  const double r = stops.entrancePupilRadius;
  const auto& w = settings.aberrationWeight;
  auto on = [&w](int kind) { return w[kind] != 0.0; };
  auto append = [&](double entry) { aberrationVector[++aberrationCount] = entry; };

  const RayAim marginal{0, 0, r}, chief{1, 0, 0}, upper{1, 0, r}, sagittal{1, r, 0},
      lower{1, 0, -r};
  double yM = 0, yC = 0, yU = 0, xS = 0, yL = 0;
  RayTracer tracer(imaged);
  if (on(kSphericalAberration) || on(kSagittalAstigmatism) || on(kTangentialAstigmatism))
    yM = tracer.TraceY(marginal, lens.nMiddle);
  if (on(kTangentialComa) || on(kDistortion)) yC = tracer.TraceY(chief, lens.nMiddle);
  if (on(kTangentialComa) || on(kTangentialAstigmatism)) yU = tracer.TraceY(upper, lens.nMiddle);
  if (on(kSagittalAstigmatism)) xS = tracer.TraceX(sagittal, lens.nMiddle);
  if (on(kTangentialComa) || on(kTangentialAstigmatism)) yL = tracer.TraceY(lower, lens.nMiddle);

  if (on(kSphericalAberration)) append(w[kSphericalAberration] * yM);
  if (on(kTangentialComa)) append(((yU + yL) / 2 - yC) * w[kTangentialComa]);
  if (on(kSagittalAstigmatism)) append((xS - yM) * w[kSagittalAstigmatism]);
  if (on(kTangentialAstigmatism)) append(((yU - yL) / 2 - yM) * w[kTangentialAstigmatism]);
  if (on(kDistortion)) append((yC - lens.clrad[last + 1]) * w[kDistortion]);

  if (on(kAxialColor) || on(kLateralColor)) {
    // The first-order colour sums of the Seidel table, turned into image-side lengths by
    // -1 / (n' u'); with the image at infinity there is no such length and the entries are 0.
    const SeidelCoefficients seidel = ComputeSeidelCoefficients(imaged);
    const double toLength = seidel.imageAtInfinity ? 0.0 : seidel.kColour;
    if (on(kAxialColor)) append((w[kAxialColor] * seidel.sums[kSeidelAxialColour]) * toLength);
    if (on(kLateralColor))
      append((w[kLateralColor] * seidel.sums[kSeidelLateralColour]) * toLength);
  }

  if (on(kMarginalChromatic)) {
    const double yShort = tracer.TraceY(marginal, lens.nShort);
    const double yLong = tracer.TraceY(marginal, lens.nLong);
    append((yShort - yLong) * w[kMarginalChromatic]);
  }

  if (settings.focalLengthWeight != 0.0) {
    const CardinalPoints cardinal = ComputeCardinalPoints(lens);
    append((cardinal.rearFocalLength - settings.targetFocalLength) * settings.focalLengthWeight);
  }
  return true;
}

}  // namespace lumivane
