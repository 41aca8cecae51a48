// The wave pictures' speed: turning a computed result into its picture, and drawing the maps
// (the raster) as SVG and as text cells, for the Cooke triplet at 0.7 of its field on the
// default pupil grid and on the largest one.  The analyses themselves are timed in
// wave_bench.cpp.

#include <benchmark/benchmark.h>

#include <string>

#include "bench_lenses.h"
#include "core/plot/cell_picture.h"
#include "core/plot/svg_picture.h"
#include "core/plot/wave_pictures.h"
#include "render_picture.h"

namespace lumivane {
namespace {

enum class Kind { kOpdFan, kWavefront, kPsf, kMtf };

struct Results {
  WaveSettings settings;
  OpdFan fan;
  WavefrontMap map;
  PointSpreadFunction psf;
  ModulationTransfer mtf;
};

Results Compute(int gridSize) {
  Results results;
  results.settings.fieldFraction = 0.7;
  results.settings.gridSize = gridSize;
  const ImagedSystem imaged = ImageSystem(bench_lenses::CookeTriplet());
  results.fan = ComputeOpdFan(imaged, results.settings);
  results.map = ComputeWavefrontMap(imaged, results.settings);
  results.psf = ComputePsf(results.map);
  results.mtf = ComputeMtf(results.map);
  return results;
}

Picture Build(Kind kind, const Results& results) {
  const PictureContext context{"bench"};
  switch (kind) {
    case Kind::kOpdFan:
      return OpdFanPicture(results.fan, 't', results.settings, context);
    case Kind::kWavefront:
      return WavefrontPicture(results.map, results.settings, context);
    case Kind::kPsf:
      return PsfPicture(results.psf, results.settings, context);
    case Kind::kMtf:
      return MtfPicture(results.mtf, results.settings, false, context);
  }
  return {};
}

// Argument 0: the picture kind; argument 1: the pupil grid.
void BM_BuildWavePicture(benchmark::State& state) {
  const Results results = Compute(static_cast<int>(state.range(1)));
  const Kind kind = static_cast<Kind>(state.range(0));
  for (auto _ : state) {
    Picture picture = Build(kind, results);
    benchmark::DoNotOptimize(picture);
  }
}
BENCHMARK(BM_BuildWavePicture)
    ->ArgsProduct({{0, 1, 2, 3}, {64, 256}})
    ->ArgNames({"kind", "grid"})
    ->Unit(benchmark::kMicrosecond);

// Drawing a map: argument 0 the wavefront (1) or the PSF (2), argument 1 the renderer (0 SVG,
// 1 braille cells, 2 ASCII cells), argument 2 the pupil grid.
void BM_RenderWaveMap(benchmark::State& state) {
  const Results results = Compute(static_cast<int>(state.range(2)));
  const Picture picture = Build(static_cast<Kind>(state.range(0)), results);
  bench_pictures::RenderEachIteration(state, picture, static_cast<int>(state.range(1)));
}
BENCHMARK(BM_RenderWaveMap)
    ->ArgsProduct({{1, 2}, {0, 1, 2}, {64, 256}})
    ->ArgNames({"kind", "renderer", "grid"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumivane
