#include "core/wave/through_focus.h"

#include <algorithm>
#include <cmath>

#include "core/exact/batch_trace.h"
#include "core/exact/exact_trace.h"
#include "core/parallel/worker_pool.h"
#include "core/wave/mtf.h"
#include "core/wave/spot_rays.h"
#include "core/wave/wavefront_map.h"
#include "core/wave/working_f_number.h"

namespace lumivane {

double RoundToOneDigit(double value) {
  if (!(value > 0) || !std::isfinite(value)) return 0;
  const double power = std::pow(10.0, std::floor(std::log10(value)));
  double digit = std::round(value / power);
  // 9.6 rounds to 10, one digit of the next decade.
  if (digit < 1) digit = 1;
  return digit * power;
}

int ThroughFocus::BestMtfPlane() const {
  int best = -1;
  double bestValue = -1;
  for (size_t k = 0; k < planes.size(); ++k) {
    const double value = 0.5 * (planes[k].tangential + planes[k].sagittal);
    // The first of equal values: the planes run from inside focus out.
    if (std::isfinite(value) && value > bestValue) {
      bestValue = value;
      best = static_cast<int>(k);
    }
  }
  return best;
}

SpotCrossings TraceSpotCrossings(const ImagedSystem& imaged, const WaveSettings& settings,
                                 const WaveReference& reference, int gridSize) {
  SpotCrossings spot;
  if (reference.status != WaveStatus::kOk) return spot;
  const int n = std::clamp(gridSize, kMinGridSize, kMaxGridSize);
  const LensSystem lens = LensForTrace(imaged, reference.objectAtInfinity);
  RayBatch rays = PupilGridRays(lens, reference.objectAtInfinity, reference.entrancePupilPos,
                                reference.entrancePupilRadius, settings.fieldFraction, n);
  TraceExactBatch(lens, IndexArray(lens, settings.band), rays, {.threads = settings.threads});
  spot.rays.traced = static_cast<int>(rays.size());
  for (size_t k = 0; k < rays.size(); ++k) {
    if (rays.traceResult[k] != 0 || !std::isfinite(rays.x[k]) || !std::isfinite(rays.y[k])) {
      ++spot.rays.failed;
      continue;
    }
    spot.x.push_back(rays.x[k] - reference.chiefX);
    spot.y.push_back(rays.y[k] - reference.chiefY);
  }
  return spot;
}

double RmsSpotRadius(const ImagedSystem& imaged, const WaveSettings& settings,
                     const WaveReference& reference, RayCount* count) {
  // About the centroid: the mean squared distance is the mean of the squares less the square
  // of the mean, taken about the chief ray's point so that the two stay of the spot's size.
  const SpotCrossings spot = TraceSpotCrossings(imaged, settings, reference, settings.gridSize);
  if (count) *count = spot.rays;
  const double arrived = static_cast<double>(spot.x.size());
  if (arrived < 1) return NAN;
  double sx = 0, sy = 0, sxx = 0;
  for (size_t k = 0; k < spot.x.size(); ++k) {
    const double x = spot.x[k], y = spot.y[k];
    sx += x, sy += y;
    sxx += x * x + y * y;
  }
  const double mx = sx / arrived, my = sy / arrived;
  return std::sqrt(std::max(0.0, sxx / arrived - mx * mx - my * my));
}

ThroughFocus ComputeThroughFocus(const ImagedSystem& imaged, const WaveSettings& settings,
                                 const ThroughFocusOptions& options) {
  ThroughFocus result;
  result.settings = settings;
  result.focus = imaged.lens.focusShift;
  // The reference alone (no pupil points) at the focus, and on the axis for the cutoff.
  result.reference = ComputeOpticalPathDifferences(imaged, settings, {}, {}).reference;
  const WaveReference& ref = result.reference;
  if (ref.status != WaveStatus::kOk) return result;
  const double lambda = ref.wavelength, fNumber = ref.workingFNumber;
  result.depthOfFocus = 2 * lambda * fNumber * fNumber;
  result.step = options.step > 0 ? options.step : RoundToOneDigit(result.depthOfFocus / 4);
  double frequency = options.frequency;
  if (!(frequency > 0)) {
    WaveSettings axis = settings;
    axis.fieldFraction = 0;
    const WaveReference axial = ComputeOpticalPathDifferences(imaged, axis, {}, {}).reference;
    const double cutoff = 1 / (axial.wavelength * TangentialFNumber(axial));
    frequency = RoundToOneDigit(cutoff / 4);
  }
  result.frequency = frequency;
  if (!(result.step > 0) || !std::isfinite(result.step)) return result;

  result.planes.resize(kThroughFocusPlanes);
  // Each plane on a thread of its own; the traces and transforms inside a plane then find the
  // pool busy and stay on that thread, so every plane is computed the same way whatever the
  // number of threads.
  SharedWorkerPool().Run(kThroughFocusPlanes, settings.threads, [&](int k) {
    ThroughFocusPlane& plane = result.planes[k];
    plane.offset = (k - kThroughFocusHalf) * result.step;
    plane.shift = result.focus + plane.offset;
    ImagedSystem moved = imaged;
    moved.lens.focusShift = plane.shift;
    const WavefrontMap map = ComputeWavefrontMap(moved, settings);
    plane.status = map.reference.status;
    plane.rays = map.rays;
    if (map.reference.status != WaveStatus::kOk || map.rays.traced == map.rays.failed) return;
    const MtfSample sample = SampleMtf(ComputeMtf(map), frequency);
    plane.tangential = sample.tangential;
    plane.sagittal = sample.sagittal;
    if (k == kThroughFocusHalf) {
      result.diffractionLimit = sample.diffractionLimit;
      result.sagittalDiffractionLimit = sample.sagittalDiffractionLimit;
    }
    plane.rmsWavefrontWaves = map.rmsTiltRemovedWaves;
    plane.rmsSpotRadius = RmsSpotRadius(moved, settings, map.reference);
    SpotCrossings spot = TraceSpotCrossings(moved, settings, map.reference, kThroughFocusSpotGrid);
    double cx = 0, cy = 0;
    for (size_t i = 0; i < spot.x.size(); ++i) cx += spot.x[i], cy += spot.y[i];
    if (!spot.x.empty())
      cx /= static_cast<double>(spot.x.size()), cy /= static_cast<double>(spot.x.size());
    for (size_t i = 0; i < spot.x.size(); ++i) spot.x[i] -= cx, spot.y[i] -= cy;
    plane.spotX = std::move(spot.x);
    plane.spotY = std::move(spot.y);
  });
  return result;
}

}  // namespace lumivane
