// One automatic optimization of a Cooke triplet with six curvature variables, per iteration and
// per measure of the aberration vector.

#include <benchmark/benchmark.h>

#include "optimize/aberration_vector.h"
#include "optimize/damped_least_squares.h"

namespace lumivane {
namespace {

// A Cooke triplet of about 100 focal length at f/4.5, field 20 degrees (tan = 0.364).
LensSystem CookeTriplet() {
  LensSystem lens;
  lens.lastSurface = 6;
  lens.separation[0] = 1.0E10;
  lens.clrad[0] = 0.364;
  const double curv[] = {0, 1 / 40.94, 1 / 435.76, -1 / 22.21, 1 / 21.89, 1 / 260.01, -1 / 41.11};
  const double separation[] = {0, 8.74, 11.05, 2.78, 7.63, 9.54, 80.0};
  const double nd[] = {1, 1.617, 1, 1.649, 1, 1.617, 1};
  const double abbe[] = {0, 55.0, 0, 33.8, 0, 55.0, 0};
  const double clrad[] = {0.364, 13, 13, 9, 9, 12, 12};
  for (int i = 0; i <= 6; ++i) {
    lens.curv[i] = curv[i];
    lens.separation[i] = i == 0 ? lens.separation[0] : separation[i];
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
  settings.targetFocalLength = 100.0;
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
