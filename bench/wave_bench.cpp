// Wave-optics speed: the MTF of a system of 25 surfaces from a 128 x 128 pupil grid at three
// fields and three wavelengths, on one thread, two, and all of them; the best focus of the same
// system (target: under 50 ms), of its wavefront on a 64 x 64 grid and of its spot; and its
// through-focus figures at 11 planes from a 128 x 128 grid (target: under 100 ms on two
// threads).

#include <benchmark/benchmark.h>

#include "bench_lenses.h"
#include "core/parallel/worker_pool.h"
#include "core/wave/focus.h"
#include "core/wave/mtf.h"
#include "core/wave/through_focus.h"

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

// The plane of least rms wavefront error on axis at the middle wavelength (the report's
// --focus best), and of least rms spot radius over the three wavelengths.
void BM_TwentyFiveSurfaceBestFocus(benchmark::State& state) {
  const ImagedSystem imaged = ImageSystem(TwentyFiveSurfaces());
  const bool wavefront = state.range(0) == 0;
  WaveSettings settings;
  settings.gridSize = 64;
  int evaluations = 0;
  for (auto _ : state) {
    const BestFocus best = wavefront ? BestWavefrontFocus(imaged, settings, kMiddleBand)
                                     : BestSpotFocus(imaged, 0, kAllBands, 32);
    if (!best.found) state.SkipWithError("no best focus");
    evaluations = best.evaluations;
    benchmark::DoNotOptimize(best);
  }
  state.SetLabel(wavefront ? "wavefront" : "spot");
  state.counters["wavefronts"] = evaluations;
}
BENCHMARK(BM_TwentyFiveSurfaceBestFocus)
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The MTF, spot and wavefront on axis at 11 planes about the focus, at the middle wavelength,
// on one thread, two, and all of them.
void BM_TwentyFiveSurfaceThroughFocus(benchmark::State& state) {
  const ImagedSystem imaged = ImageSystem(TwentyFiveSurfaces());
  WaveSettings settings;
  settings.gridSize = 128;
  settings.threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const ThroughFocus tf = ComputeThroughFocus(imaged, settings);
    if (tf.planes.size() != kThroughFocusPlanes) state.SkipWithError("no planes");
    benchmark::DoNotOptimize(tf.planes.data());
  }
  state.counters["threads"] =
      settings.threads > 0 ? settings.threads : SharedWorkerPool().threadCount();
}
BENCHMARK(BM_TwentyFiveSurfaceThroughFocus)
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
