// One automatic optimization of a Cooke triplet with six curvature variables, per iteration and
// per measure of the aberration vector.

#include <benchmark/benchmark.h>

#include "core/optimize/aberration_vector.h"
#include "core/optimize/damped_least_squares.h"

namespace lumivane {
namespace {

// A Cooke triplet of focal length 50 at about f/4 (stop on the rear face of the flint), half
// field 20 degrees (tan = 0.364): crown SK16, flint F2, crown SK16.  Its rays all reach the
// image, so the run measures the optimizer on a working system and ends on the change limit.
LensSystem CookeTriplet() {
  LensSystem lens;
  lens.lastSurface = 6;
  lens.separation[0] = 1.0E10;
  const double radius[] = {0, 22.01359, -435.7604, -22.21328, 20.29192, 79.6836, -18.39533};
  const double separation[] = {1.0E10, 3.25896, 6.00755, 0.99997, 4.75041, 2.95208, 42.2078};
  const double nd[] = {1, 1.62041, 1, 1.62004, 1, 1.62041, 1};
  const double abbe[] = {0, 60.32, 0, 36.37, 0, 60.32, 0};
  const double clrad[] = {0.364, 10, 10, 6, 4.6, 8, 8};
  for (int i = 0; i <= 6; ++i) {
    lens.curv[i] = i == 0 ? 0.0 : 1 / radius[i];
    lens.separation[i] = separation[i];
    lens.nd[i] = nd[i];
    lens.abbe[i] = abbe[i];
    lens.clrad[i] = clrad[i];
    ComputeDispersion(lens, i);
  }
  return lens;
}

OptimizationSettings TripletSettings() {
  OptimizationSettings settings;
  for (int i = 1; i <= 6; ++i) settings.curvVariable[i] = true;
  settings.aberrationWeight[kSphericalAberration] = 1.0;
  settings.aberrationWeight[kTangentialComa] = 1.0;
  settings.aberrationWeight[kSagittalAstigmatism] = 0.5;
  settings.aberrationWeight[kTangentialAstigmatism] = 0.5;
  settings.aberrationWeight[kDistortion] = 0.2;
  settings.aberrationWeight[kAxialColor] = 1.0;
  settings.aberrationWeight[kLateralColor] = 1.0;
  settings.focalLengthWeight = 0.1;
  settings.targetFocalLength = 50.0;
  return settings;
}

void BM_TripletOptimization(benchmark::State& state) {
  const OptimizationSettings settings = TripletSettings();
  OptimizationObserver quiet;
  int64_t iterations = 0, measures = 0;
  for (auto _ : state) {
    LensSystem lens = CookeTriplet();
    auto counting = [&measures](LensSystem& l, const OptimizationSettings& s, Vector30& a,
                                int16_t& m) {
      ++measures;
      return ComputeAberrationVector(l, s, a, m);
    };
    const OptimizationResult result = RunDampedLeastSquares(lens, settings, quiet, counting);
    if (result.outcome != OptimizationOutcome::kErrorChangeLimit) {
      state.SkipWithError("the triplet run did not converge: the timing would mean nothing");
      break;
    }
    iterations += result.iterationNumber;
    benchmark::DoNotOptimize(lens.curv);
  }
  state.counters["iteration"] =
      benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kIsRate |
                                                               benchmark::Counter::kInvert);
  state.counters["measure"] = benchmark::Counter(
      static_cast<double>(measures), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TripletOptimization)->Unit(benchmark::kMillisecond);

void BM_TripletAberrationVector(benchmark::State& state) {
  const OptimizationSettings settings = TripletSettings();
  LensSystem lens = CookeTriplet();
  Vector30 a{};
  int16_t m = 0;
  for (auto _ : state) {
    ComputeAberrationVector(lens, settings, a, m);
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_TripletAberrationVector);

}  // namespace
}  // namespace lumivane
