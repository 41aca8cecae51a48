// One automatic optimization of a Cooke triplet with six curvature variables, per iteration and
// per measure of the aberration vector.

#include <benchmark/benchmark.h>

#include "core/lens/lens_builder.h"
#include "core/optimize/aberration_vector.h"
#include "core/optimize/damped_least_squares.h"

namespace lumivane {
namespace {

// A Cooke triplet of focal length 50 at about f/4 (stop on the rear face of the flint), half
// field 20 degrees (tan = 0.364): crown SK16, flint F2, crown SK16.  Its rays all reach the
// image, so the run measures the optimizer on a working system and ends on the change limit.
LensSystem CookeTriplet() {
  // {curvature, separation, clear radius, nd, V}
  return MakeLens(1.0E10, 0.364,
                  {{1 / 22.01359, 3.25896, 10, 1.62041, 60.32},
                   {1 / -435.7604, 6.00755, 10},
                   {1 / -22.21328, 0.99997, 6, 1.62004, 36.37},
                   {1 / 20.29192, 4.75041, 4.6},
                   {1 / 79.6836, 2.95208, 8, 1.62041, 60.32},
                   {1 / -18.39533, 42.2078, 8}});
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
  state.counters["iteration"] = benchmark::Counter(
      static_cast<double>(iterations), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
