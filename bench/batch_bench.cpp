// The batched exact trace: many rays at once, vectorised and spread over the cores, beside the
// single-ray trace of the same rays.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_lenses.h"
#include "core/exact/batch_trace.h"
#include "core/exact/exact_trace.h"
#include "core/parallel/worker_pool.h"
#include "core/paraxial/imaged_system.h"
#include "core/paraxial/paraxial_core.h"

namespace lumivane {
namespace {

using bench_lenses::CookeTriplet;
using bench_lenses::TwentyFiveSurfaces;

// The lens as its rays see it and start rays at 0.7 of the field over a square grid of the
// entrance pupil, the corners outside it left out: side * side * pi/4 rays or so, every one of
// which arrives.
struct StartRays {
  LensSystem lens;
  RayBatch rays;

  StartRays(const LensSystem& system, int side) {
    const ImagedSystem imaged = ImageSystem(system);
    const StopsAndPupils& stops = imaged.stops;
    const bool atInfinity = ObjectAtInfinityByMagnitude(system);
    lens = LensForTrace(imaged.lens, atInfinity, stops.entrancePupilPos);
    ExactRay ray;
    for (int i = 0; i < side; ++i) {
      for (int j = 0; j < side; ++j) {
        const double px = (2.0 * i + 1 - side) / side, py = (2.0 * j + 1 - side) / side;
        if (px * px + py * py > 1) continue;
        SetUpStartRay(lens, atInfinity, stops.entrancePupilPos, 0.7, px * stops.entrancePupilRadius,
                      py * stops.entrancePupilRadius, ray);
        rays.x.push_back(ray.exactX[0]);
        rays.y.push_back(ray.exactY[0]);
        rays.z.push_back(ray.exactZ[0]);
        rays.l.push_back(ray.exactL[0]);
        rays.m.push_back(ray.exactM[0]);
        rays.n.push_back(ray.exactN[0]);
      }
    }
    rays.Resize(rays.x.size());
  }
};

// Seconds per ray-surface, shown with its prefix (ns) by the console.
void CountRaySurfaces(benchmark::State& state, const StartRays& start) {
  const double raySurfaces = static_cast<double>(start.rays.size()) * (start.lens.lastSurface + 1);
  state.counters["rays"] = static_cast<double>(start.rays.size());
  state.counters["time_per_ray_surface"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * raySurfaces,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Each iteration copies the start rays back in (the trace overwrites them), with the clock
// stopped, and traces them.
void TraceBatch(benchmark::State& state, LensSystem system, int side, int threads) {
  const StartRays start(system, side);
  const LensSystem& lens = start.lens;
  RayBatch rays = start.rays;
  for (auto _ : state) {
    state.PauseTiming();
    rays.x = start.rays.x;
    rays.y = start.rays.y;
    rays.z = start.rays.z;
    rays.l = start.rays.l;
    rays.m = start.rays.m;
    rays.n = start.rays.n;
    state.ResumeTiming();
    TraceExactBatch(lens, lens.nMiddle, rays, {.threads = threads});
    benchmark::DoNotOptimize(rays.x.data());
  }
  for (int16_t result : rays.traceResult)
    if (result != 0) state.SkipWithError("a benchmark ray did not reach the image");
  CountRaySurfaces(state, start);
  state.SetLabel(BatchTraceInstructionSet());
}

// The same rays one by one through the single-ray trace, in the same run.
void BM_CookeTripletOneByOne(benchmark::State& state) {
  const StartRays start(CookeTriplet(), 64);
  const LensSystem& lens = start.lens;
  ExactRay ray;
  bool allArrived = true;
  for (auto _ : state) {
    for (size_t i = 0; i < start.rays.size(); ++i) {
      ray.exactX[0] = start.rays.x[i];
      ray.exactY[0] = start.rays.y[i];
      ray.exactZ[0] = start.rays.z[i];
      ray.exactL[0] = start.rays.l[i];
      ray.exactM[0] = start.rays.m[i];
      ray.exactN[0] = start.rays.n[i];
      TraceExactRay(lens, lens.nMiddle, ray);
      allArrived &= ray.traceResult == 0;
      benchmark::DoNotOptimize(ray);
    }
  }
  if (!allArrived) state.SkipWithError("a benchmark ray did not reach the image");
  CountRaySurfaces(state, start);
}
BENCHMARK(BM_CookeTripletOneByOne);

// 4096 pupil points (3228 rays), one thread.
void BM_CookeTripletBatchTrace(benchmark::State& state) {
  TraceBatch(state, CookeTriplet(), 64, 1);
}
BENCHMARK(BM_CookeTripletBatchTrace);

// The same on each instruction set the processor has (argument: its place in the list, best
// first).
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
