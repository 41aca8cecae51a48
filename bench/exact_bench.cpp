// Exact trace speed: a Cooke triplet per ray-surface, a 10-ring spot diagram, and a system of
// 25 surfaces.

#include <benchmark/benchmark.h>

#include <vector>

#include "core/exact/exact_analyses.h"
#include "core/exact/exact_trace.h"
#include "core/lens/lens_builder.h"
#include "core/paraxial/paraxial_core.h"

namespace lumivane {
namespace {

// A Cooke triplet of focal length about 50, object at infinity with a 20 degree field.
LensSystem CookeTriplet() {
  return MakeLens(kInfiniteDistance, 0.36,
                  {{1 / 21.48, 2.0, 6.5, 1.6201, 60.3},
                   {-1 / 124.1, 5.26, 6.5},
                   {-1 / 19.1, 1.25, 4.5, 1.6034, 38.0},
                   {1 / 22.0, 4.69, 4.5},
                   {1 / 328.9, 2.25, 6.0, 1.6201, 60.3},
                   {-1 / 16.7, 43.0, 6.0}});
}

// Twelve weak thick lenses and a last plane: 25 surfaces.
LensSystem TwentyFiveSurfaces() {
  std::vector<Surface> surfaces;
  for (int i = 0; i < 12; ++i) {
    surfaces.push_back({0.004, 2, 20, 1.5168, 64.17});
    surfaces.push_back({-0.004, 3, 20});
  }
  surfaces.push_back({0, 10, 20});
  return MakeLens(200, 5, surfaces);
}

// One skew ray at 0.7 of the field through a point of the pupil at 0.6 of its radius.
void TraceOne(benchmark::State& state, LensSystem lens) {
  const StopsAndPupils stops = ComputeStopsAndPupils(lens);
  const bool atInfinity = ObjectAtInfinityByMagnitude(lens);
  const LensSystem traced = LensForTrace(lens, atInfinity, stops.entrancePupilPos);
  const double h = 0.6 * stops.entrancePupilRadius;
  ExactRay ray;
  SetUpStartRay(traced, atInfinity, stops.entrancePupilPos, 0.7, 0.6 * h, 0.8 * h, ray);
  for (auto _ : state) {
    TraceExactRay(traced, traced.nd, ray);
    benchmark::DoNotOptimize(ray);
  }
  if (ray.traceResult != 0) state.SkipWithError("the benchmark ray did not reach the image");
  // Reported per ray-surface: the time of one trace over its lens surfaces and image surface.
  // An inverted rate is seconds per ray-surface; the console shows it with its prefix (ns).
  const int surfaces = lens.lastSurface + 1;
  state.counters["time_per_ray_surface"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * surfaces,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CookeTripletTrace(benchmark::State& state) { TraceOne(state, CookeTriplet()); }
BENCHMARK(BM_CookeTripletTrace);

void BM_TwentyFiveSurfaceTrace(benchmark::State& state) { TraceOne(state, TwentyFiveSurfaces()); }
BENCHMARK(BM_TwentyFiveSurfaceTrace);

void BM_SpotDiagramTenRings(benchmark::State& state) {
  LensSystem lens = CookeTriplet();
  const StopsAndPupils stops = ComputeStopsAndPupils(lens);
  const EntrancePupil pupil{stops.entrancePupilPos, stops.entrancePupilRadius};
  for (auto _ : state) {
    SpotDiagram spot = ComputeSpotDiagram(lens, pupil, 0.7, 10, WavelengthBand::kMiddle);
    benchmark::DoNotOptimize(spot);
  }
}
BENCHMARK(BM_SpotDiagramTenRings);

}  // namespace
}  // namespace lumivane
