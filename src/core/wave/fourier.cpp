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

  // `count` in-place transforms of `rank` (1 or 2) dimensions of `length`, one after the other,
  // planned on `data`, an fftw_malloc'd array of that shape whose contents measuring may
  // overwrite (callers plan before they fill it).
  fftw_plan Get(int rank, int length, int count, int sign, fftw_complex* data) {
    std::lock_guard lock(mutex_);
    fftw_plan& plan = plans_[{rank, length, count, sign}];
    if (plan) return plan;
    if (!wisdomRead_) {
      wisdomRead_ = true;
      ImportWisdomFile();
    }
    const size_t points = (rank == 2 ? static_cast<size_t>(length) : 1) * length * count;
    const int n[2] = {length, length};
    const int distance = static_cast<int>(points / count);
    const auto make = [&](unsigned flags) {
      return fftw_plan_many_dft(rank, n, count, data, nullptr, 1, distance, data, nullptr, 1,
                                distance, sign, flags);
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
  std::map<std::tuple<int, int, int, int>, fftw_plan> plans_;
};

fftw_plan PlanFor(int rank, int length, int count, int sign, fftw_complex* data) {
  static PlanCache cache;
  return cache.Get(rank, length, count, sign, data);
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
  // Planned before anything is in the grid: measuring the plan uses the grid itself, so no
  // second array of its size (181 MB for the PSF of a pupil grid of 1024) is needed.
  PlanFor(2, size_, 1, FFTW_FORWARD, reinterpret_cast<fftw_complex*>(data_));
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
