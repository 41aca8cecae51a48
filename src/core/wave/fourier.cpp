#include "core/wave/fourier.h"

#include <fftw3.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/parallel/worker_pool.h"
#include "platform/files.h"

namespace lumivane {
namespace {

// The plans are measured (FFTW_MEASURE: FFTW times the ways it knows of doing the transform on
// this machine and keeps the fastest), which for the PSF's sizes gives transforms up to ten
// times as fast as its estimate from the shape alone.  Measuring takes from milliseconds to a
// second or two, so what it learns (its wisdom) is kept in the cache directory and read back
// by the next run, which then plans at once; and it is limited to this many seconds a plan
// (the largest, 3360 points square for a pupil grid of 1024, takes longer unlimited), after
// which FFTW takes the best found so far.
constexpr double kPlanningSeconds = 2.0;
// The wisdom file, in CacheDirectory(), and the most of it read (a few kilobytes for every
// size the program meets).
constexpr const char* kWisdomFile = "fftw3-wisdom";
constexpr size_t kWisdomLimit = 4 << 20;

// FFTW's planner is not thread-safe; its plans are, for execution on other arrays of the same
// size and alignment (every array here comes from fftw_malloc).  The plans, made once per
// shape, live until the program ends; the planner and its wisdom are touched only under the
// lock.
class PlanCache {
 public:
  ~PlanCache() {
    for (auto& [shape, plan] : plans_) fftw_destroy_plan(plan);
  }

  // `count` in-place transforms of `rank` (1 or 2) dimensions of `length`, planned on `data`,
  // an fftw_malloc'd array whose contents measuring may overwrite (callers plan before they fill
  // it).  Along each transform the points are `stride` apart, and the transforms `distance`
  // apart (0: one after the other, length or length^2).
  fftw_plan Get(int rank, int length, int count, int sign, fftw_complex* data, int stride,
                int distance) {
    std::lock_guard lock(mutex_);
    fftw_plan& plan = plans_[{rank, length, count, sign, stride, distance}];
    if (plan) return plan;
    if (!wisdomRead_) {
      wisdomRead_ = true;
      ImportWisdomFile();
    }
    if (distance == 0) distance = rank == 2 ? length * length : length;
    const int n[2] = {length, length};
    const auto make = [&](unsigned flags) {
      return fftw_plan_many_dft(rank, n, count, data, nullptr, stride, distance, data, nullptr,
                                stride, distance, sign, flags);
    };
    // From the wisdom if it knows the shape (this neither measures nor touches the array) ...
    plan = make(FFTW_MEASURE | FFTW_WISDOM_ONLY);
    if (plan) return plan;
    // ... else measured now, and the wisdom kept for the next run.
    fftw_set_timelimit(kPlanningSeconds);
    plan = make(FFTW_MEASURE);
    fftw_set_timelimit(FFTW_NO_TIMELIMIT);
    WriteWisdomFile();
    return plan;
  }

 private:
  static std::string WisdomPath() {
    const std::string directory = CacheDirectory();
    return directory.empty() ? std::string() : directory + "/" + kWisdomFile;
  }

  // What the file holds joins the planner's wisdom.  A missing file is no wisdom; a damaged one
  // (FFTW cannot read it, or it is of another version of FFTW) is ignored, FFTW keeping none of
  // it, and replaced by the next plan's writing.
  static void ImportWisdomFile() {
    const std::string path = WisdomPath();
    if (path.empty()) return;
    const FileRead read = ReadFile(path, kWisdomLimit);
    if (read.status != FileRead::Status::kRead || read.size > kWisdomLimit) return;
    const std::string text(read.bytes.begin(), read.bytes.end());
    fftw_import_wisdom_from_string(text.c_str());
  }

  // The wisdom of this run and of the file as it now is (another run may have written to it
  // since it was read), written whole to a temporary file that then replaces the file, so that
  // two runs at once each leave a whole file and neither loses what the other wrote before.  A
  // cache that cannot be written costs only the next run's measuring again.
  static void WriteWisdomFile() {
    const std::string path = WisdomPath();
    std::string error;
    if (path.empty() || !MakeDirectories(CacheDirectory(), error)) return;
    ImportWisdomFile();
    char* text = fftw_export_wisdom_to_string();
    if (!text) return;
    const std::string_view wisdom(text);
    ReplaceFile(
        path,
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(wisdom.data()), wisdom.size()),
        error);
    fftw_free(text);
  }

  std::mutex mutex_;
  bool wisdomRead_ = false;
  std::map<std::tuple<int, int, int, int, int, int>, fftw_plan> plans_;
};

fftw_plan PlanFor(int rank, int length, int count, int sign, fftw_complex* data, int stride = 1,
                  int distance = 0) {
  static PlanCache cache;
  return cache.Get(rank, length, count, sign, data, stride, distance);
}

// From this size on a grid's transform is done as the one-dimensional transforms of its rows,
// then of its columns, in blocks of kBlockLines lines spread over the worker pool (a transform
// of 840 points square, the PSF of a pupil grid of 256, takes some 5 ms on one thread); below
// it, as one two-dimensional transform on the calling thread.  Every block of a size has the
// same plan whatever the number of threads (the last block, of the lines left over, its own),
// so the numbers do not depend on it.
constexpr int kSplitSize = 384;
constexpr int kBlockLines = 8;

// The transforms of a block of `lines` lines of a size x size grid, planned on its first: rows
// (each contiguous, one after the other) or columns (points size apart, one beside the other).
fftw_plan LinePlan(int size, int lines, bool rows, fftw_complex* grid) {
  return rows ? PlanFor(1, size, lines, FFTW_FORWARD, grid, 1, size)
              : PlanFor(1, size, lines, FFTW_FORWARD, grid, size, 1);
}

// An fftw_malloc'd complex buffer, not cleared (it is planned on first, which may write it).
struct Buffer {
  explicit Buffer(size_t count) : data(fftw_alloc_complex(count)), count(count) {}
  ~Buffer() { fftw_free(data); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  std::complex<double>* at(size_t k) { return reinterpret_cast<std::complex<double>*>(data) + k; }
  void Clear() { std::fill(at(0), at(count), std::complex<double>()); }
  fftw_complex* data;
  size_t count;
};

}  // namespace

std::vector<std::complex<double>> AxisAutocorrelation(const std::vector<std::complex<double>>& grid,
                                                      int size, bool alongColumns) {
  const int length = 2 * size;  // no wrap-round for shifts up to size - 1
  Buffer lines(static_cast<size_t>(length) * size);
  const fftw_plan forward = PlanFor(1, length, size, FFTW_FORWARD, lines.data);
  lines.Clear();
  for (int line = 0; line < size; ++line) {
    for (int k = 0; k < size; ++k) {
      const size_t source = alongColumns ? static_cast<size_t>(k) * size + line
                                         : static_cast<size_t>(line) * size + k;
      *lines.at(static_cast<size_t>(line) * length + k) = grid[source];
    }
  }
  fftw_execute_dft(forward, lines.data, lines.data);
  Buffer power(length);
  const fftw_plan backward = PlanFor(1, length, 1, FFTW_BACKWARD, power.data);
  power.Clear();
  for (int line = 0; line < size; ++line)
    for (int k = 0; k < length; ++k)
      *power.at(k) += std::norm(*lines.at(static_cast<size_t>(line) * length + k));
  fftw_execute_dft(backward, power.data, power.data);
  std::vector<std::complex<double>> result(size + 1);
  for (int k = 0; k <= size; ++k) result[k] = *power.at(k % length) / static_cast<double>(length);
  return result;
}

FourierGrid::FourierGrid(int size)
    : size_(size),
      data_(reinterpret_cast<std::complex<double>*>(
          fftw_alloc_complex(static_cast<size_t>(size) * size))) {
  // Planned before anything is in the grid: measuring the plans uses the grid itself, so no
  // second array of its size (181 MB for the PSF of a pupil grid of 1024) is needed.
  auto* grid = reinterpret_cast<fftw_complex*>(data_);
  if (size_ < kSplitSize) {
    PlanFor(2, size_, 1, FFTW_FORWARD, grid);
  } else {
    for (bool rows : {true, false}) {
      LinePlan(size_, kBlockLines, rows, grid);
      if (size_ % kBlockLines != 0) LinePlan(size_, size_ % kBlockLines, rows, grid);
    }
  }
  Clear();
}

FourierGrid::~FourierGrid() { fftw_free(data_); }

void FourierGrid::Clear() {
  std::fill(data_, data_ + static_cast<size_t>(size_) * size_, std::complex<double>());
}

void FourierGrid::Forward() {
  auto* grid = reinterpret_cast<fftw_complex*>(data_);
  if (size_ < kSplitSize) {
    fftw_execute_dft(PlanFor(2, size_, 1, FFTW_FORWARD, grid), grid, grid);
    return;
  }
  const int blocks = (size_ + kBlockLines - 1) / kBlockLines;
  const int left = size_ % kBlockLines;
  for (bool rows : {true, false}) {
    const fftw_plan whole = LinePlan(size_, kBlockLines, rows, grid);
    const fftw_plan last = left != 0 ? LinePlan(size_, left, rows, grid) : nullptr;
    SharedWorkerPool().Run(blocks, 0, [&](int block) {
      const size_t first = static_cast<size_t>(block) * kBlockLines;
      const size_t lines = std::min<size_t>(kBlockLines, size_ - first);
      std::complex<double>* start = data_ + (rows ? first * size_ : first);
      // A block of rows that is all zeros (the padding round a pupil) stays zeros.
      if (rows && std::all_of(start, start + lines * size_,
                              [](const std::complex<double>& z) { return z == 0.0; })) {
        return;
      }
      auto* block0 = reinterpret_cast<fftw_complex*>(start);
      fftw_execute_dft(lines == kBlockLines ? whole : last, block0, block0);
    });
  }
}

void FourierGrid::Inverse() {
  // The inverse transform is the conjugate of the forward transform of the conjugate, so that
  // one plan, made before the grid was filled, serves both.
  const auto conjugate = [this] {
    for (size_t k = 0; k < static_cast<size_t>(size_) * size_; ++k) data_[k] = std::conj(data_[k]);
  };
  conjugate();
  Forward();
  conjugate();
}

}  // namespace lumivane
