// The Fourier transforms of the PSF: the program's transform of each size beside the same
// transform through an FFTW plan measured here (FFTW_MEASURE).  The program's plans come from the
// cache directory (set LUMIVANE_CACHE_DIR to an empty directory to have them measured in the
// run).  The sizes are those of the PSF of pupil grids of 64, 128 and 256 (PsfTransformSize:
// 210, 420, 840) and the powers of two 128 and 256.  The whole PSF is in psf_bench.cpp.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <complex>

#include "core/wave/fourier.h"

namespace lumivane {
namespace {

// A grid of something other than zeros (FFTW's time does not depend on the values, but a
// transform of zeros could be spotted as one).
void FillGrid(std::complex<double>* data, int size) {
  for (int k = 0; k < size * size; ++k) data[k] = {1.0 / (1 + k % 97), 1.0 / (1 + k % 89)};
}

void BM_PsfTransform(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  FourierGrid grid(size);
  FillGrid(grid.data(), size);
  grid.Forward();  // the plan is made once, outside the clock
  for (auto _ : state) {
    grid.Forward();
    benchmark::DoNotOptimize(grid.data());
  }
}
BENCHMARK(BM_PsfTransform)
    ->Arg(128)
    ->Arg(210)
    ->Arg(256)
    ->Arg(420)
    ->Arg(840)
    ->Unit(benchmark::kMicrosecond);

// The same transform through a plan FFTW_MEASURE made for it here, in place on an array of its
// own (planning is not timed).  What FFTW has learnt so far is forgotten first, so that this
// plan is measured afresh, not taken from the program's (the program's plans stay as made).
void BM_MeasuredFftwTransform(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  fftw_forget_wisdom();
  fftw_complex* data = fftw_alloc_complex(static_cast<size_t>(size) * size);
  const fftw_plan plan = fftw_plan_dft_2d(size, size, data, data, FFTW_FORWARD, FFTW_MEASURE);
  FillGrid(reinterpret_cast<std::complex<double>*>(data), size);
  for (auto _ : state) {
    fftw_execute(plan);
    benchmark::DoNotOptimize(data);
  }
  fftw_destroy_plan(plan);
  fftw_free(data);
}
BENCHMARK(BM_MeasuredFftwTransform)
    ->Arg(128)
    ->Arg(210)
    ->Arg(256)
    ->Arg(420)
    ->Arg(840)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumivane
