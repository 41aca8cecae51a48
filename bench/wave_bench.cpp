// Wave-optics speed: the MTF of a system of 25 surfaces from a 128 x 128 pupil grid at three
// fields and three wavelengths, on one thread, two, and all of them.

#include <benchmark/benchmark.h>

#include "core/exact/worker_pool.h"
#include "core/wave/mtf.h"

namespace lumivane {
namespace {

void Set(LensSystem& lens, int i, double curv, double separation, double clrad, double nd,
         double abbe) {
  lens.curv[i] = curv;
  lens.separation[i] = separation;
  lens.clrad[i] = clrad;
  lens.nd[i] = nd;
  lens.abbe[i] = abbe;
  ComputeDispersion(lens, i);
}

// Twelve weak thick lenses and a last plane, an object 200 before them of height 5: 25
// surfaces (the exact trace benchmark's system).
LensSystem TwentyFiveSurfaces() {
  LensSystem lens;
  lens.lastSurface = 25;
  Set(lens, 0, 0, 200, 5, 1.0, 0);
  for (int i = 1; i <= 24; i += 2) {
    Set(lens, i, 0.004, 2, 20, 1.5168, 64.17);
    Set(lens, i + 1, -0.004, 3, 20, 1.0, 0);
  }
  Set(lens, 25, 0, 10, 20, 1.0, 0);
  return lens;
}

void BM_TwentyFiveSurfaceMtf(benchmark::State& state) {
  const LensSystem lens = TwentyFiveSurfaces();
  WaveSettings settings;
  settings.gridSize = 128;
  settings.threads = static_cast<int>(state.range(0));
  const std::vector<double> fields = {0, 0.7, 1};
  const std::vector<WavelengthBand> bands = {WavelengthBand::kShort, WavelengthBand::kMiddle,
                                             WavelengthBand::kLong};
  for (auto _ : state) {
    std::vector<ModulationTransfer> mtf = ComputeMtfSet(lens, settings, fields, bands);
    if (mtf[0].reference.status != WaveStatus::kOk) state.SkipWithError("the MTF failed");
    benchmark::DoNotOptimize(mtf.data());
  }
  state.counters["threads"] =
      settings.threads > 0 ? settings.threads : WorkerPool::Shared().threadCount();
}
BENCHMARK(BM_TwentyFiveSurfaceMtf)
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
