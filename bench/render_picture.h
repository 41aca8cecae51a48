#pragma once
// Drawing a built picture in a benchmark loop: 0 as SVG, 1 as braille cells, 2 as ASCII cells.

#include <benchmark/benchmark.h>

#include <string>

#include "core/plot/cell_picture.h"
#include "core/plot/svg_picture.h"

namespace lumivane::bench_pictures {

inline void RenderEachIteration(benchmark::State& state, const Picture& picture, int renderer) {
  for (auto _ : state) {
    if (renderer == 0) {
      std::string svg = RenderSvg(picture);
      benchmark::DoNotOptimize(svg);
    } else {
      CellPicture cells =
          RenderToCells(picture, 80, 25, renderer == 1 ? CellMode::kBraille : CellMode::kAscii);
      benchmark::DoNotOptimize(cells);
    }
  }
}

}  // namespace lumivane::bench_pictures
