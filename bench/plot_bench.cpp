// Picture speed: building each picture (its analysis included) for the Cooke triplet and for
// a system of 25 surfaces, and drawing it as SVG and as text cells.  Each must build well
// under a millisecond so that a picture appears at once.

#include <benchmark/benchmark.h>

#include <string>

#include "bench_lenses.h"
#include "core/paraxial/paraxial_core.h"
#include "core/plot/cell_picture.h"
#include "core/plot/lens_pictures.h"
#include "core/plot/svg_picture.h"
#include "render_picture.h"

namespace lumivane {
namespace {

enum class Kind { kLayout, kSpot, kTangentialFan, kSagittalFan, kLsa, kFieldCurves, kDistortion };

Picture Build(Kind kind, const ImagedSystem& imaged) {
  const PictureContext context{"bench"};
  switch (kind) {
    case Kind::kLayout:
      return BuildLayoutPicture(imaged.lens, context);
    case Kind::kSpot:
      return BuildSpotPicture(imaged, 0.7, kMaxRings, WavelengthBand::kMiddle, context);
    case Kind::kTangentialFan:
      return BuildRayFanPicture(imaged, 0.7, 't', context);
    case Kind::kSagittalFan:
      return BuildRayFanPicture(imaged, 0.7, 's', context);
    case Kind::kLsa:
      return BuildLsaPicture(imaged, context);
    case Kind::kFieldCurves:
      return BuildFieldCurvesPicture(imaged, context);
    case Kind::kDistortion:
      return BuildDistortionPicture(imaged, context);
  }
  return {};
}

LensSystem LensOf(int which) {
  return which == 0 ? bench_lenses::CookeTriplet() : bench_lenses::TwentyFiveSurfaces();
}

// Argument 0: the picture kind; argument 1: 0 the Cooke triplet, 1 the 25 surfaces.
void BM_BuildPicture(benchmark::State& state) {
  const Kind kind = static_cast<Kind>(state.range(0));
  const ImagedSystem imaged = ImageSystem(LensOf(static_cast<int>(state.range(1))));
  int failed = 0;
  for (auto _ : state) {
    Picture picture = Build(kind, imaged);
    failed = picture.failedRays;
    benchmark::DoNotOptimize(picture);
  }
  if (failed != 0) state.SkipWithError("rays of the benchmark picture failed");
}
BENCHMARK(BM_BuildPicture)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {0, 1}})
    ->ArgNames({"kind", "lens"})
    ->Unit(benchmark::kMicrosecond);

// Drawing a built picture: argument 0 the kind (layout or tangential fan), argument 1 the
// renderer (0 SVG, 1 braille cells, 2 ASCII cells); the 25 surfaces.
void BM_RenderPicture(benchmark::State& state) {
  const Picture picture = Build(static_cast<Kind>(state.range(0)), ImageSystem(LensOf(1)));
  bench_pictures::RenderEachIteration(state, picture, static_cast<int>(state.range(1)));
}
BENCHMARK(BM_RenderPicture)
    ->ArgsProduct({{static_cast<int>(Kind::kLayout), static_cast<int>(Kind::kTangentialFan)},
                   {0, 1, 2}})
    ->ArgNames({"kind", "renderer"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumivane
