// One iteration of the designer's damped least squares on an rms-spot merit: a system of ten
// lenses (20 surfaces), 30 variables (the 20 curvatures, the 9 air spaces and the focus), the
// spot at 3 fields x 3 wavelengths x about 100 rays, on one core and on all of them.

#include <benchmark/benchmark.h>

#include <vector>

#include "core/design/design_problem.h"
#include "core/design/design_search.h"
#include "core/lens/lens_builder.h"

namespace lumivane {
namespace {

// Ten weak crown and flint lenses, alternately, 3 thick and 2 apart, the stop on the first
// surface: every ray of a 10 degree field reaches the image.
LensSystem TenLenses() {
  std::vector<Surface> surfaces;
  for (int k = 0; k < 10; ++k) {
    const bool crown = k % 2 == 0;
    const double power = crown ? 0.012 : -0.004;
    surfaces.push_back(
        {power / 2, 3, k == 0 ? 6.0 : 14.0, crown ? 1.5168 : 1.6200, crown ? 64.17 : 36.37});
    surfaces.push_back({-power / 2, 2, 14});
  }
  return MakeLens(1e10, 0.176, surfaces);
}

DesignProblem TenLensProblem() {
  DesignProblem problem;
  Operand spot;
  spot.fields = {{0, 1}, {0.7, 1}, {1, 1}};
  spot.gridSize = 11;  // 97 of its 121 points lie inside the pupil
  problem.operands = {spot};
  for (int i = 1; i <= 20; ++i) problem.variables.push_back({VariableKind::kCurvature, i});
  for (int i = 2; i <= 18; i += 2) problem.variables.push_back({VariableKind::kSeparation, i});
  problem.variables.push_back({VariableKind::kFocus, 0});
  return problem;
}

void BM_DesignIterationTenLenses(benchmark::State& state) {
  const LensSystem lens = TenLenses();
  const DesignProblem problem = TenLensProblem();
  const ResidualFunction function = MakeResidualFunction(problem, lens, 1.0E4);
  const std::vector<double> x0 = ReadVariables(problem, lens);
  LeastSquaresSettings settings;
  settings.maxIterations = 1;
  settings.threads = static_cast<int>(state.range(0));
  long evaluations = 0;
  size_t residuals = 0;
  for (auto _ : state) {
    DesignRunState run({}, nullptr);
    const LeastSquaresResult result = MinimizeLeastSquares(function, x0, settings, run);
    benchmark::DoNotOptimize(result.merit);
    evaluations += run.Evaluations();
  }
  std::vector<double> r;
  function.residuals(x0, r);
  residuals = r.size();
  state.counters["variables"] = static_cast<double>(x0.size());
  state.counters["rays"] = static_cast<double>(residuals / 2);
  state.counters["evaluations"] =
      benchmark::Counter(static_cast<double>(evaluations), benchmark::Counter::kAvgIterations);
}
// 1: one core; 0: every thread of the shared pool.
BENCHMARK(BM_DesignIterationTenLenses)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One evaluation of the merit alone, for the cost of the trace against the solver's.
void BM_DesignMeritTenLenses(benchmark::State& state) {
  const LensSystem lens = TenLenses();
  const DesignProblem problem = TenLensProblem();
  for (auto _ : state) benchmark::DoNotOptimize(EvaluateMerit(problem, lens, 1.0E4, 1).merit);
}
BENCHMARK(BM_DesignMeritTenLenses)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumivane
