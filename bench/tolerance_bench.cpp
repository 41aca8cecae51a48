// Tolerancing speed: 1000 Monte Carlo trials of the Cooke triplet sample
// (examples/cooke-triplet.txt) with the default tolerances, each judged by its rms wavefront
// error at the relative fields 0, 0.7 and 1 with the image plane refocused (target: under 5 s
// on all cores), and the sensitivity table of the same lens.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "core/parallel/worker_pool.h"
#include "core/prescription/lens_disk.h"
#include "core/tolerance/tolerance_run.h"

namespace lumivane {
namespace {

// The sample of the source tree this file belongs to (or of LUMIVANE_SOURCE_DIR).
LensSystem CookeSample(benchmark::State& state) {
  const char* source = std::getenv("LUMIVANE_SOURCE_DIR");
  const std::filesystem::path root = source && *source
                                         ? std::filesystem::path(source)
                                         : std::filesystem::path(__FILE__).parent_path() / "..";
  const LensFileLoad load = LoadLensFile((root / "examples" / "cooke-triplet.txt").string());
  if (load.result != LoadResult::kLoaded) state.SkipWithError("examples/cooke-triplet.txt");
  return load.lens;
}

ToleranceProblem CookeProblem(benchmark::State& state) {
  ToleranceSettings settings;  // the default limits, the wavefront at 0, 0.7 and 1, refocused
  return MakeToleranceProblem(CookeSample(state), settings, LengthUnit::kMillimetre);
}

void BM_CookeMonteCarlo(benchmark::State& state) {
  const ToleranceProblem problem = CookeProblem(state);
  const uint64_t trials = static_cast<uint64_t>(state.range(0));
  for (auto _ : state) {
    const std::vector<double> values = RunTrials(problem, 1, 0, trials);
    benchmark::DoNotOptimize(values.data());
  }
  state.counters["threads"] = SharedWorkerPool().threadCount();
  state.counters["trials"] = static_cast<double>(trials);
}
BENCHMARK(BM_CookeMonteCarlo)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CookeSensitivity(benchmark::State& state) {
  const ToleranceProblem problem = CookeProblem(state);
  for (auto _ : state) {
    const Sensitivity sensitivity = ComputeSensitivity(problem);
    benchmark::DoNotOptimize(sensitivity.rows.data());
  }
}
BENCHMARK(BM_CookeSensitivity)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
