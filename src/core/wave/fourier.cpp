#include "core/wave/fourier.h"

#include <fftw3.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>

namespace lumivane {
namespace {

// FFTW's planner is not thread-safe; its plans are, for execution on other arrays of the same
// size and alignment (every array here comes from fftw_malloc).  The plans, made once per
// shape, live until the program ends.
class PlanCache {
 public:
  ~PlanCache() {
    for (auto& [shape, plan] : plans_) fftw_destroy_plan(plan);
  }
  // `count` in-place transforms of `rank` (1 or 2) dimensions of `length`, one after the other,
  // planned on `data` (an fftw_malloc'd array of that shape): FFTW_ESTIMATE neither reads nor
  // writes it, so no scratch array of the size (181 MB for the PSF of a grid of 1024) is
  // needed, and the plans, not measured, give the same numbers on every run.
  fftw_plan Get(int rank, int length, int count, int sign, fftw_complex* data) {
    std::lock_guard lock(mutex_);
    fftw_plan& plan = plans_[{rank, length, count, sign}];
    if (!plan) {
      const size_t points = (rank == 2 ? static_cast<size_t>(length) : 1) * length * count;
      const int n[2] = {length, length};
      const int distance = static_cast<int>(points / count);
      plan = fftw_plan_many_dft(rank, n, count, data, nullptr, 1, distance, data, nullptr, 1,
                                distance, sign, FFTW_ESTIMATE);
    }
    return plan;
  }

 private:
  std::mutex mutex_;
  std::map<std::tuple<int, int, int, int>, fftw_plan> plans_;
};

fftw_plan PlanFor(int rank, int length, int count, int sign, fftw_complex* data) {
  static PlanCache cache;
  return cache.Get(rank, length, count, sign, data);
}

// An fftw_malloc'd complex buffer.
struct Buffer {
  explicit Buffer(size_t count) : data(fftw_alloc_complex(count)), count(count) {
    std::fill(reinterpret_cast<std::complex<double>*>(data),
              reinterpret_cast<std::complex<double>*>(data) + count, std::complex<double>());
  }
  ~Buffer() { fftw_free(data); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  std::complex<double>* at(size_t k) { return reinterpret_cast<std::complex<double>*>(data) + k; }
  fftw_complex* data;
  size_t count;
};

}  // namespace

std::vector<std::complex<double>> AxisAutocorrelation(const std::vector<std::complex<double>>& grid,
                                                      int size, bool alongColumns) {
  const int length = 2 * size;  // no wrap-round for shifts up to size - 1
  Buffer lines(static_cast<size_t>(length) * size);
  for (int line = 0; line < size; ++line) {
    for (int k = 0; k < size; ++k) {
      const size_t source = alongColumns ? static_cast<size_t>(k) * size + line
                                         : static_cast<size_t>(line) * size + k;
      *lines.at(static_cast<size_t>(line) * length + k) = grid[source];
    }
  }
  fftw_execute_dft(PlanFor(1, length, size, FFTW_FORWARD, lines.data), lines.data, lines.data);
  Buffer power(length);
  for (int line = 0; line < size; ++line)
    for (int k = 0; k < length; ++k)
      *power.at(k) += std::norm(*lines.at(static_cast<size_t>(line) * length + k));
  fftw_execute_dft(PlanFor(1, length, 1, FFTW_BACKWARD, power.data), power.data, power.data);
  std::vector<std::complex<double>> result(size + 1);
  for (int k = 0; k <= size; ++k) result[k] = *power.at(k % length) / static_cast<double>(length);
  return result;
}

FourierGrid::FourierGrid(int size)
    : size_(size),
      data_(reinterpret_cast<std::complex<double>*>(
          fftw_alloc_complex(static_cast<size_t>(size) * size))) {
  Clear();
}

FourierGrid::~FourierGrid() { fftw_free(data_); }

void FourierGrid::Clear() {
  std::fill(data_, data_ + static_cast<size_t>(size_) * size_, std::complex<double>());
}

void FourierGrid::Forward() {
  auto* grid = reinterpret_cast<fftw_complex*>(data_);
  fftw_execute_dft(PlanFor(2, size_, 1, FFTW_FORWARD, grid), grid, grid);
}

void FourierGrid::Inverse() {
  auto* grid = reinterpret_cast<fftw_complex*>(data_);
  fftw_execute_dft(PlanFor(2, size_, 1, FFTW_BACKWARD, grid), grid, grid);
}

}  // namespace lumivane
