// The batched exact trace: many rays at once, vectorised and spread over the cores, beside the
// single-ray trace of the same rays.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench_lenses.h"
#include "core/exact/batch_trace.h"
#include "core/exact/exact_trace.h"
#include "core/parallel/worker_pool.h"
#include "core/paraxial/imaged_system.h"
#include "core/paraxial/paraxial_core.h"
#include "divider_bound.h"
#include "start_rays.h"

namespace lumivane {
namespace {

using bench_lenses::CookeTriplet;
using bench_lenses::TwentyFiveSurfaces;

using bench_lenses::StartRays;

// Seconds per ray-surface, shown with its prefix (ns) by the console.
void CountRaySurfaces(benchmark::State& state, const StartRays& start) {
  const double raySurfaces = static_cast<double>(start.rays.size()) * (start.lens.lastSurface + 1);
  state.counters["rays"] = static_cast<double>(start.rays.size());
  state.counters["time_per_ray_surface"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * raySurfaces,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The bytes a ray moves through memory in a batch too large for the caches: its six start
// coordinates read; its verdict written, and its six coordinates or only the image point x, y.
double BytesPerRay(BatchOutputs outputs) {
  const double written = outputs == BatchOutputs::kAll ? 6 * sizeof(double) : 2 * sizeof(double);
  return 6 * sizeof(double) + written + sizeof(int16_t);
}

// Copies the start rays back in (the trace overwrites them).
void Restart(const RayBatch& start, RayBatch& rays) {
  rays.x = start.x;
  rays.y = start.y;
  rays.z = start.z;
  rays.l = start.l;
  rays.m = start.m;
  rays.n = start.n;
}

// Each iteration copies the start rays back in, with the clock stopped, and traces them.
void TraceBatch(benchmark::State& state, LensSystem system, int side, int threads,
                BatchOutputs outputs = BatchOutputs::kAll) {
  const StartRays start(system, side);
  const LensSystem& lens = start.lens;
  RayBatch rays = start.rays;
  for (auto _ : state) {
    state.PauseTiming();
    Restart(start.rays, rays);
    state.ResumeTiming();
    TraceExactBatch(lens, lens.nMiddle, rays, {.threads = threads, .outputs = outputs});
    benchmark::DoNotOptimize(rays.x.data());
  }
  for (int16_t result : rays.traceResult)
    if (result != 0) state.SkipWithError("a benchmark ray did not reach the image");
  CountRaySurfaces(state, start);
  state.counters["bytes_per_ray"] = BytesPerRay(outputs);
  state.counters["bytes_per_second"] =
      benchmark::Counter(BytesPerRay(outputs) * static_cast<double>(rays.size()),
                         benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(BatchTraceInstructionSet());
}

// The same rays one by one through the single-ray trace, in the same run.
void TraceOneByOne(benchmark::State& state, LensSystem system) {
  const StartRays start(system, 64);
  const LensSystem& lens = start.lens;
  ExactRay ray;
  bool allArrived = true;
  for (auto _ : state) {
    for (size_t i = 0; i < start.rays.size(); ++i) {
      CopyStartRay(start.rays, i, ray);
      TraceExactRay(lens, lens.nMiddle, ray);
      allArrived &= ray.traceResult == 0;
      benchmark::DoNotOptimize(ray);
    }
  }
  if (!allArrived) state.SkipWithError("a benchmark ray did not reach the image");
  CountRaySurfaces(state, start);
}
void BM_CookeTripletOneByOne(benchmark::State& state) { TraceOneByOne(state, CookeTriplet()); }
BENCHMARK(BM_CookeTripletOneByOne);
void BM_AsphericTripletOneByOne(benchmark::State& state) {
  TraceOneByOne(state, bench_lenses::AsphericTriplet());
}
BENCHMARK(BM_AsphericTripletOneByOne);

// 4096 pupil points (3228 rays), one thread.
void BM_CookeTripletBatchTrace(benchmark::State& state) {
  TraceBatch(state, CookeTriplet(), 64, 1);
}
BENCHMARK(BM_CookeTripletBatchTrace);

// The same rays through the triplet with two aspheric surfaces (a conic, and a conic with
// polynomial terms met by Newton's steps), on one thread and on all.
void BM_AsphericTripletBatchTrace(benchmark::State& state) {
  TraceBatch(state, bench_lenses::AsphericTriplet(), 64, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_AsphericTripletBatchTrace)->Arg(1)->Arg(0);

// The seconds per ray-surface of the single-ray trace of these rays, the best of a few runs.
double SingleRaySeconds(const StartRays& start) {
  ExactRay ray;
  double best = 1e30;
  for (int run = 0; run < 5; ++run) {
    const auto begin = std::chrono::steady_clock::now();
    for (size_t i = 0; i < start.rays.size(); ++i) {
      CopyStartRay(start.rays, i, ray);
      TraceExactRay(start.lens, start.lens.nMiddle, ray);
      benchmark::DoNotOptimize(ray);
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
    best = std::min(best, took.count());
  }
  return best / (static_cast<double>(start.rays.size()) * (start.lens.lastSurface + 1));
}

// The seconds per ray-surface of the batched trace of these rays on one thread and the named
// instruction set, the best of many runs.
double BatchSeconds(const StartRays& start, const std::string& set) {
  SelectBatchTraceInstructionSet(set);
  RayBatch rays = start.rays;
  double best = 1e30;
  for (int run = 0; run < 200; ++run) {
    Restart(start.rays, rays);
    const auto begin = std::chrono::steady_clock::now();
    TraceExactBatch(start.lens, start.lens.nMiddle, rays, {.threads = 1});
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
    best = std::min(best, took.count());
  }
  SelectBatchTraceInstructionSet("");
  return best / (static_cast<double>(start.rays.size()) * (start.lens.lastSurface + 1));
}

// The same on each instruction set the processor has (argument: its place in the list, best
// first), beside the divider's bound on that set: each ray-surface takes two divisions and
// two square roots at a refracting surface, two divisions and one square root at the image
// surface (2 and 13/7 on average through the triplet's six surfaces and its image).  The
// counters give the bound per ray-surface with all vectors overlapped and with one vector's
// chain alone, the trace's share of the bound (bound / time) and its speed-up over the
// single-ray trace of the same rays.
void BM_CookeTripletBatchTraceOn(benchmark::State& state) {
  const std::vector<std::string> sets = BatchTraceInstructionSets();
  if (state.range(0) >= static_cast<int64_t>(sets.size())) {
    state.SkipWithError("no such instruction set here");
    for (auto _ : state) {
    }
    return;
  }
  SelectBatchTraceInstructionSet(sets[state.range(0)]);
  TraceBatch(state, CookeTriplet(), 64, 1);
  SelectBatchTraceInstructionSet("");
  const StartRays start(CookeTriplet(), 64);
  const int surfaces = start.lens.lastSurface;
  const DividerBound bound = MeasureDividerBound(sets[state.range(0)]);
  const double batch = BatchSeconds(start, sets[state.range(0)]);
  const double single = SingleRaySeconds(start);
  state.counters["divisions"] = 2;
  state.counters["square_roots"] = (2.0 * surfaces + 1) / (surfaces + 1);
  state.counters["bound_per_ray_surface"] = bound.PerRaySurface(surfaces);
  state.counters["one_chain_per_ray_surface"] = bound.oneChain;
  state.counters["single_ray_per_ray_surface"] = single;
  state.counters["batch_per_ray_surface"] = batch;
  state.counters["share_of_bound"] = bound.PerRaySurface(surfaces) / batch;
  state.counters["times_single_ray"] = single / batch;
}
BENCHMARK(BM_CookeTripletBatchTraceOn)->DenseRange(0, 4);

// A million rays (1129 x 1129 pupil points, 1.001E6 rays) on 1, 2, ... threads and on all of
// them (argument 0).  Through the triplet the 48 MB of rays are read and written in about 1 ns
// per ray-surface per thread, and many threads meet the memory's bandwidth; through 25 surfaces
// each byte carries four times the arithmetic.
void BM_CookeTripletMillionRays(benchmark::State& state) {
  TraceBatch(state, CookeTriplet(), 1129, static_cast<int>(state.range(0)));
  state.counters["threads"] =
      state.range(0) > 0 ? static_cast<double>(state.range(0)) : SharedWorkerPool().threadCount();
}
BENCHMARK(BM_CookeTripletMillionRays)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A million rays through the aspheric triplet, on one thread and on all.
void BM_AsphericTripletMillionRays(benchmark::State& state) {
  TraceBatch(state, bench_lenses::AsphericTriplet(), 1129, static_cast<int>(state.range(0)));
  state.counters["threads"] =
      state.range(0) > 0 ? static_cast<double>(state.range(0)) : SharedWorkerPool().threadCount();
}
BENCHMARK(BM_AsphericTripletMillionRays)
    ->Arg(1)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same asked for the image points alone: z, L, M and N are not written back.
void BM_CookeTripletMillionImagePoints(benchmark::State& state) {
  TraceBatch(state, CookeTriplet(), 1129, static_cast<int>(state.range(0)),
             BatchOutputs::kImagePoints);
  state.counters["threads"] =
      state.range(0) > 0 ? static_cast<double>(state.range(0)) : SharedWorkerPool().threadCount();
}
BENCHMARK(BM_CookeTripletMillionImagePoints)
    ->Arg(1)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The parts of a batch of `count` rays on `threads` threads as the batched trace splits it:
// whole 64-ray groups, up to 16 parts a thread, none under kRaysPerThread rays.
struct Split {
  size_t count, parts, groups;
  Split(size_t rays, int threads)
      : count(rays),
        parts(std::min<size_t>(rays / kRaysPerThread, static_cast<size_t>(threads) * 16)),
        groups((rays + 63) / 64) {}
  size_t Begin(size_t part) const { return std::min(count, groups * part / parts * 64); }
};

RayArrays PartOf(RayBatch& rays, size_t begin, size_t end) {
  return {rays.x.data() + begin,
          rays.y.data() + begin,
          rays.z.data() + begin,
          rays.l.data() + begin,
          rays.m.data() + begin,
          rays.n.data() + begin,
          rays.traceResult.data() + begin,
          nullptr,
          end - begin};
}

// Runs work() on `threads` threads, the caller one of them, and returns the seconds from the
// moment all of them are ready until the last one is done: the threads are started and joined
// outside that time, so that the control pays nothing for handing out the work.
template <class Work>
double OnPlainThreads(int threads, const Work& work) {
  std::atomic<bool> go{false};
  std::atomic<int> ready{0}, done{0};
  std::vector<std::thread> helpers;
  for (int t = 1; t < threads; ++t) {
    helpers.emplace_back([&] {
      ready.fetch_add(1);
      while (!go.load(std::memory_order_acquire)) {
      }
      work();
      done.fetch_add(1, std::memory_order_release);
    });
  }
  while (ready.load() < threads - 1) {
  }
  const auto begin = std::chrono::steady_clock::now();
  go.store(true, std::memory_order_release);
  work();
  while (done.load(std::memory_order_acquire) < threads - 1) {
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
  for (std::thread& helper : helpers) helper.join();
  return took.count();
}

// The plain-thread control: the threads take the parts of the split in turn, each traced on
// its own thread as the pool's workers trace theirs.
double ControlRun(const LensSystem& lens, RayBatch& rays, int threads, BatchOutputs outputs) {
  const Split split(rays.size(), threads);
  std::atomic<size_t> next{0};
  return OnPlainThreads(threads, [&] {
    for (size_t part; (part = next.fetch_add(1)) < split.parts;) {
      TraceExactBatch(lens, lens.nMiddle, PartOf(rays, split.Begin(part), split.Begin(part + 1)),
                      nullptr, 1, outputs);
    }
  });
}

// The memory's speed on the same split: each thread copies its parts' six coordinate arrays to
// a second batch, reading 48 and writing 48 bytes a ray.
double CopyRun(const RayBatch& from, RayBatch& to, int threads) {
  const Split split(from.size(), threads);
  std::atomic<size_t> next{0};
  return OnPlainThreads(threads, [&] {
    for (size_t part; (part = next.fetch_add(1)) < split.parts;) {
      const size_t begin = split.Begin(part), count = split.Begin(part + 1) - begin;
      for (auto member :
           {&RayBatch::x, &RayBatch::y, &RayBatch::z, &RayBatch::l, &RayBatch::m, &RayBatch::n}) {
        std::memcpy((to.*member).data() + begin, (from.*member).data() + begin,
                    count * sizeof(double));
      }
    }
  });
}

// The million-ray triplet trace on one thread, on the pool's threads and on as many plain
// threads, started and waiting before the clock starts, with the same split, each the best of
// several runs taken in turn; the speed-ups over one thread and the pool's share of the control's;
// the bytes a ray moves and the rate they move at beside the rate of a plain copy on as many
// threads. Argument: the outputs (0 every one, 1 the image points).
void BM_CookeTripletMillionRayThreads(benchmark::State& state) {
  const BatchOutputs outputs =
      state.range(0) == 0 ? BatchOutputs::kAll : BatchOutputs::kImagePoints;
  const StartRays start(CookeTriplet(), 1129);
  const LensSystem& lens = start.lens;
  const int threads = SharedWorkerPool().threadCount();
  RayBatch rays = start.rays;
  RayBatch copy = start.rays;
  double one = 1e30, pool = 1e30, control = 1e30, copying = 1e30;
  auto timed = [&](double& best, auto&& run) {
    Restart(start.rays, rays);
    const auto begin = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
    best = std::min(best, took.count());
  };
  for (auto _ : state) {
    for (int run = 0; run < 11; ++run) {
      timed(one,
            [&] { TraceExactBatch(lens, lens.nMiddle, rays, {.threads = 1, .outputs = outputs}); });
      timed(pool, [&] { TraceExactBatch(lens, lens.nMiddle, rays, {.outputs = outputs}); });
      Restart(start.rays, rays);
      control = std::min(control, ControlRun(lens, rays, threads, outputs));
      copying = std::min(copying, CopyRun(start.rays, copy, threads));
    }
  }
  const double count = static_cast<double>(rays.size());
  state.counters["threads"] = threads;
  state.counters["one_thread_ms"] = one * 1e3;
  state.counters["pool_ms"] = pool * 1e3;
  state.counters["control_ms"] = control * 1e3;
  state.counters["pool_speedup"] = one / pool;
  state.counters["control_speedup"] = one / control;
  state.counters["pool_share_of_control"] = control / pool;
  state.counters["bytes_per_ray"] = BytesPerRay(outputs);
  state.counters["pool_bytes_per_second"] = BytesPerRay(outputs) * count / pool;
  state.counters["copy_bytes_per_second"] = 12 * sizeof(double) * count / copying;
  state.counters["peak_batch_megabytes"] =
      (6 * sizeof(double) + sizeof(int16_t)) * count * 3 / 1e6;  // start, traced and copied rays
}
BENCHMARK(BM_CookeTripletMillionRayThreads)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_TwentyFiveSurfaceMillionRays(benchmark::State& state) {
  TraceBatch(state, TwentyFiveSurfaces(), 1129, static_cast<int>(state.range(0)));
  state.counters["threads"] =
      state.range(0) > 0 ? static_cast<double>(state.range(0)) : SharedWorkerPool().threadCount();
}
BENCHMARK(BM_TwentyFiveSurfaceMillionRays)
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
