// Exact trace speed: a Cooke triplet per ray-surface, a system of 25 surfaces, the 10-ring spot
// diagram and the ray fans of the triplet, each analysis beside its rays traced one by one.

#include <benchmark/benchmark.h>

#include "bench_lenses.h"
#include "core/exact/exact_analyses.h"
#include "core/exact/exact_trace.h"
#include "core/paraxial/paraxial_core.h"

namespace lumivane {
namespace {

using bench_lenses::CookeTriplet;
using bench_lenses::TwentyFiveSurfaces;

// The field of the spot diagram and fans: 0.7 of the object.
constexpr double kField = 0.7;

// One skew ray at 0.7 of the field through a point of the pupil at 0.6 of its radius.
void TraceOne(benchmark::State& state, const LensSystem& lens) {
  const ImagedSystem imaged = ImageSystem(lens);
  const StopsAndPupils& stops = imaged.stops;
  const bool atInfinity = ObjectAtInfinityByMagnitude(lens);
  const LensSystem traced = LensForTrace(imaged.lens, atInfinity, stops.entrancePupilPos);
  const double h = 0.6 * stops.entrancePupilRadius;
  ExactRay ray;
  SetUpStartRay(traced, atInfinity, stops.entrancePupilPos, kField, 0.6 * h, 0.8 * h, ray);
  for (auto _ : state) {
    TraceExactRay(traced, traced.nMiddle, ray);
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

// The same ray through the triplet with two aspheric surfaces: the conic's closed form and
// Newton's steps onto the whole sag cost a few spheres each.
void BM_AsphericTripletTrace(benchmark::State& state) {
  TraceOne(state, bench_lenses::AsphericTriplet());
}
BENCHMARK(BM_AsphericTripletTrace);

// The triplet and its entrance pupil, as the exact analyses are given them.
struct Triplet {
  ImagedSystem imaged = ImageSystem(CookeTriplet());
  const LensSystem& lens = imaged.lens;
  const EntrancePupil& pupil = imaged.pupil;
};

// Rays per second of an analysis that traces `rays` rays per run.
void CountRays(benchmark::State& state, int rays) {
  state.counters["time_per_ray"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * rays,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SpotDiagramTenRings(benchmark::State& state) {
  const Triplet triplet;
  for (auto _ : state) {
    SpotDiagram spot =
        ComputeSpotDiagram(triplet.imaged, kField, kMaxRings, WavelengthBand::kMiddle);
    benchmark::DoNotOptimize(spot);
  }
  CountRays(state, kMaxSpotRays);
}
BENCHMARK(BM_SpotDiagramTenRings);

// The same rays and sums with each ray set up and traced on its own through the single-ray
// trace, as the spot diagram once did: the measure the batched spot diagram is held against.
void BM_SpotDiagramTenRingsOneByOne(benchmark::State& state) {
  const Triplet triplet;
  const bool atInfinity = ObjectAtInfinityByMagnitude(triplet.lens);
  const double pupilPos = triplet.pupil.entrancePupilPos;
  for (auto _ : state) {
    const LensSystem lens = LensForTrace(triplet.lens, atInfinity, pupilPos);
    SpotDiagram spot;
    ExactRay ray;
    int n = 0;
    for (int i = 1; i <= kMaxRings; ++i) {
      for (int j = 1; j <= 2 * i - 1; ++j) {
        const PupilPoint point = SpotPupilPoint(triplet.pupil.entrancePupilRadius, kMaxRings, i, j);
        SetUpStartRay(lens, atInfinity, pupilPos, kField, point.px, point.py, ray);
        TraceExactRay(lens, lens.nMiddle, ray);
        const RayHit& hit = spot.hits[n++] = ImagePlaneHit(ray, lens.lastSurface);
        if (hit.outcome != RayOutcome::kReached) continue;
        spot.spotSumY += hit.y;
        spot.spotSumY2 += hit.y * hit.y;
        spot.spotSumX2 += hit.x * hit.x;
      }
    }
    spot.rayCount = n;
    benchmark::DoNotOptimize(spot);
  }
  CountRays(state, kMaxSpotRays);
}
BENCHMARK(BM_SpotDiagramTenRingsOneByOne);

// The rays a fan traces at its three lines: 21 heights across the pupil for the tangential
// fan, the 11 of the half pupil for the sagittal one.
int FanRayCount(bool tangential) { return kTableLines * (tangential ? kFanRays : kFanCentre + 1); }

// Argument 1: the tangential fan, 0: the sagittal fan.
void BM_RayFan(benchmark::State& state) {
  const Triplet triplet;
  const bool tangential = state.range(0) != 0;
  for (auto _ : state) {
    RayFan fan = ComputeRayFan(triplet.imaged, kField, tangential);
    benchmark::DoNotOptimize(fan);
  }
  CountRays(state, FanRayCount(tangential));
}
BENCHMARK(BM_RayFan)->Arg(1)->Arg(0);

// The fan with each ray traced on its own, as it once was.
void BM_RayFanOneByOne(benchmark::State& state) {
  const Triplet triplet;
  const bool tangential = state.range(0) != 0;
  const bool atInfinity = ObjectAtInfinityByMagnitude(triplet.lens);
  const double pupilPos = triplet.pupil.entrancePupilPos;
  constexpr WavelengthBand kBands[kTableLines] = {WavelengthBand::kMiddle, WavelengthBand::kLong,
                                                  WavelengthBand::kShort};
  for (auto _ : state) {
    const LensSystem lens = LensForTrace(triplet.lens, atInfinity, pupilPos);
    RayFan fan;
    ExactRay ray;
    for (int k = tangential ? 0 : kFanCentre; k < kFanRays; ++k) {
      const double h = triplet.pupil.entrancePupilRadius * (k - kFanCentre) / 10.0;
      SetUpStartRay(lens, atInfinity, pupilPos, kField, tangential ? 0.0 : h, tangential ? h : 0.0,
                    ray);
      for (int line = 0; line < kTableLines; ++line) {
        TraceExactRay(lens, IndexArray(lens, kBands[line]), ray);
        fan.hits[line][k] = ImagePlaneHit(ray, lens.lastSurface);
      }
    }
    benchmark::DoNotOptimize(fan);
  }
  CountRays(state, FanRayCount(tangential));
}
BENCHMARK(BM_RayFanOneByOne)->Arg(1)->Arg(0);

}  // namespace
}  // namespace lumivane
