// Wave-optics speed: the MTF of a system of 25 surfaces from a 128 x 128 pupil grid at three
// fields and three wavelengths, on one thread, two, and all of them.

#include <benchmark/benchmark.h>

#include "bench_lenses.h"
#include "core/parallel/worker_pool.h"
#include "core/wave/mtf.h"

namespace lumivane {
namespace {

using bench_lenses::TwentyFiveSurfaces;

void BM_TwentyFiveSurfaceMtf(benchmark::State& state) {
  const LensSystem lens = TwentyFiveSurfaces();
  WaveSettings settings;
  settings.gridSize = 128;
  settings.threads = static_cast<int>(state.range(0));
  const std::vector<double> fields = {0, 0.7, 1};
  const std::vector<WavelengthBand> bands = {WavelengthBand::kShort, WavelengthBand::kMiddle,
                                             WavelengthBand::kLong};
  for (auto _ : state) {
    std::vector<ModulationTransfer> mtf = ComputeMtfSet(ImageSystem(lens), settings, fields, bands);
    if (mtf[0].reference.status != WaveStatus::kOk) state.SkipWithError("the MTF failed");
    benchmark::DoNotOptimize(mtf.data());
  }
  state.counters["threads"] =
      settings.threads > 0 ? settings.threads : SharedWorkerPool().threadCount();
}
BENCHMARK(BM_TwentyFiveSurfaceMtf)
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
