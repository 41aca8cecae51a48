// The PSF of the Cooke triplet's wavefront at the middle wavelength, on axis and at full field,
// on pupil grids of 64 to 512 points (transforms of 210 to 1680 points square), on one thread
// and on all of them: the whole of ComputePsf (the pupil function, the transform, the image and
// its energy, the Strehl ratio's search between the samples), the wavefront made once outside
// the clock.  The transform alone, beside a measured FFTW plan, is in fourier_bench.cpp.

#include <benchmark/benchmark.h>

#include "bench_lenses.h"
#include "core/parallel/worker_pool.h"
#include "core/paraxial/imaged_system.h"
#include "core/wave/psf.h"
#include "core/wave/wavefront_map.h"

namespace lumivane {
namespace {

// Arguments: the pupil grid, the field in percent of full field, and the threads (1, or 0 for
// all).  On one thread the PSF runs as one part of a run of the shared pool, which then does
// every run inside it on the thread of that part.
void BM_TripletPsf(benchmark::State& state) {
  const ImagedSystem imaged = ImageSystem(bench_lenses::CookeTriplet());
  WaveSettings settings;
  settings.gridSize = static_cast<int>(state.range(0));
  settings.fieldFraction = state.range(1) / 100.0;
  const bool oneThread = state.range(2) == 1;
  const WavefrontMap map = ComputeWavefrontMap(imaged, settings);
  if (map.reference.status != WaveStatus::kOk) state.SkipWithError("no wavefront");
  const auto psf = [&] {
    PointSpreadFunction result;
    if (oneThread) {
      // Two parts on two threads, so that the run holds the pool (a run of one part would go
      // straight to the calling thread and leave the pool free).
      SharedWorkerPool().Run(2, 2, [&](int part) {
        if (part == 0) result = ComputePsf(map);
      });
    } else {
      result = ComputePsf(map);
    }
    return result;
  };
  double strehl = psf().strehlRatio;  // the plan is made once, outside the clock
  for (auto _ : state) {
    const PointSpreadFunction one = psf();
    strehl = one.strehlRatio;
    benchmark::DoNotOptimize(one.intensity.data());
  }
  state.counters["transform"] = PsfTransformSize(settings.gridSize);
  state.counters["threads"] = oneThread ? 1 : SharedWorkerPool().threadCount();
  state.counters["strehl"] = strehl;
}
BENCHMARK(BM_TripletPsf)
    ->ArgsProduct({{64, 128, 256, 512}, {0, 100}, {1, 0}})
    ->ArgNames({"grid", "field%", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
