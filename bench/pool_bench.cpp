// The worker pool: the cost of handing a run to idle workers (every part empty) on 2, 4 and all
// threads, and a small batch of the Cooke triplet (about 10,000 rays) traced on one thread and
// on all of them, which a pool that is slow to start its workers makes slower on many threads.

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "bench_lenses.h"
#include "core/exact/batch_trace.h"
#include "core/parallel/worker_pool.h"
#include "start_rays.h"

namespace lumivane {
namespace {

// One part per thread, each doing nothing: what is left is the handoff and the wait for the
// last worker.  Runs back to back, as an analysis's batches come.
void BM_EmptyPoolRun(benchmark::State& state) {
  WorkerPool& pool = SharedWorkerPool();
  const int threads = state.range(0) > 0 ? static_cast<int>(state.range(0)) : pool.threadCount();
  for (auto _ : state) pool.Run(threads, threads, [](int part) { benchmark::DoNotOptimize(part); });
  state.counters["threads"] = threads;
}
BENCHMARK(BM_EmptyPoolRun)->Arg(2)->Arg(4)->Arg(0)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same empty run after the workers have slept a while (longer than any spin), so that each
// has to be woken.
void BM_EmptyPoolRunAfterSleep(benchmark::State& state) {
  WorkerPool& pool = SharedWorkerPool();
  const int threads = state.range(0) > 0 ? static_cast<int>(state.range(0)) : pool.threadCount();
  for (auto _ : state) {
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    state.ResumeTiming();
    pool.Run(threads, threads, [](int part) { benchmark::DoNotOptimize(part); });
  }
  state.counters["threads"] = threads;
}
BENCHMARK(BM_EmptyPoolRunAfterSleep)
    ->Iterations(400)
    ->Arg(2)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// 113 x 113 pupil points at 0.7 of the field, the corners outside the pupil left out: 10,029
// rays, on one thread (argument 1) and on all of them (0).
void BM_CookeTripletTenThousandRays(benchmark::State& state) {
  const bench_lenses::StartRays starts(bench_lenses::CookeTriplet(), 113);
  const LensSystem& lens = starts.lens;
  const RayBatch& start = starts.rays;
  RayBatch rays = start;
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    rays = start;
    state.ResumeTiming();
    TraceExactBatch(lens, lens.nMiddle, rays, {.threads = threads});
    benchmark::DoNotOptimize(rays.x.data());
  }
  for (int16_t result : rays.traceResult)
    if (result != 0) state.SkipWithError("a benchmark ray did not reach the image");
  state.counters["rays"] = static_cast<double>(rays.size());
  state.counters["threads"] = threads > 0 ? threads : SharedWorkerPool().threadCount();
}
BENCHMARK(BM_CookeTripletTenThousandRays)
    ->Arg(1)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumivane
