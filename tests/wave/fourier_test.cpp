// The Fourier transforms through the program's measured plans against the discrete Fourier
// transform summed directly (in long double, one dimension at a time), for sizes that FFTW
// plans in different ways: even and odd, a power of two, a product of 2, 3, 5 and 7 as the PSF
// uses, a prime, and sizes large enough to be split over the threads.

#include "core/wave/fourier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace lumivane {
namespace {

using Complex = std::complex<double>;
using Wide = std::complex<long double>;

// A grid of values with no symmetry a wrong index or sign could hide behind.
Complex Value(int row, int column) {
  return {std::sin(0.7 * row + 1.3 * column + 0.1 * row * column), std::cos(0.3 * row - column)};
}

// The sum f exp(sign 2 pi i jk / n) along each row, then along each column, of the grid of
// value(row, column).
template <typename Values>
std::vector<Wide> DirectTransform(int n, int sign, Values value) {
  std::vector<Wide> grid(static_cast<size_t>(n) * n), line(n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) grid[static_cast<size_t>(j) * n + i] = Wide(value(j, i));
  std::vector<Wide> turn(n);  // exp(sign 2 pi i k / n)
  for (int k = 0; k < n; ++k) {
    const long double angle = sign * 2 * std::numbers::pi_v<long double> * k / n;
    turn[k] = Wide(std::cos(angle), std::sin(angle));
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (int a = 0; a < n; ++a) {
      const auto row = grid.begin() + static_cast<ptrdiff_t>(a) * n;
      if (pass == 0 && std::all_of(row, row + n, [](const Wide& z) { return z == Wide(); })) {
        continue;  // a row of zeros (the padding) transforms to zeros
      }
      const auto at = [&](int b) -> Wide& {
        return pass == 0 ? grid[static_cast<size_t>(a) * n + b]
                         : grid[static_cast<size_t>(b) * n + a];
      };
      for (int k = 0; k < n; ++k) {
        Wide sum = 0;
        for (int b = 0, turns = 0; b < n; ++b, turns = turns + k < n ? turns + k : turns + k - n)
          sum += at(b) * turn[turns];
        line[k] = sum;
      }
      for (int k = 0; k < n; ++k) at(k) = line[k];
    }
  }
  return grid;
}

// Forward (-i) and inverse (+i) transforms equal the direct sums to rounding: the error, against
// the largest value, a small multiple of the double's epsilon times log n.  The large sizes are
// done as rows, then columns, in blocks spread over the threads (a last block of fewer lines
// at 390), with the zero rows of a padded pupil round the middle, as the PSF has them.
TEST(FourierGrid, TransformsEqualTheDirectSums) {
  struct Case {
    int n;
    bool inverse;
    int zeroRows;  // at the top and at the bottom
  };
  std::vector<Case> cases;
  for (int n : {1, 6, 15, 16, 17, 64, 210})
    for (bool inverse : {false, true}) cases.push_back({n, inverse, 0});
  cases.push_back({390, false, 120});
  cases.push_back({384, true, 100});
  for (const Case& c : cases) {
    const int n = c.n;
    const auto value = [&](int j, int i) {
      return j < c.zeroRows || j >= n - c.zeroRows ? Complex() : Value(j, i);
    };
    FourierGrid grid(n);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) grid.at(j, i) = value(j, i);
    c.inverse ? grid.Inverse() : grid.Forward();
    const std::vector<Wide> direct = DirectTransform(n, c.inverse ? 1 : -1, value);
    long double largest = 0, error = 0;
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) {
        const Wide expected = direct[static_cast<size_t>(j) * n + i];
        largest = std::max(largest, std::abs(expected));
        error = std::max(error, std::abs(Wide(grid.at(j, i)) - expected));
      }
    }
    EXPECT_LT(error, 1e-14L * largest * (2 + std::log2(static_cast<double>(n))))
        << n << (c.inverse ? " inverse" : " forward");
  }
}

// A grid cleared and transformed again gives the same as a new grid: the plan kept for the size
// is used on any grid of it, and planning a new grid leaves nothing behind in it.
TEST(FourierGrid, APlanServesEveryGridOfItsSize) {
  FourierGrid first(15);
  first.at(3, 4) = {1, 2};
  first.Forward();
  FourierGrid second(15);
  for (int j = 0; j < 15; ++j)
    for (int i = 0; i < 15; ++i) EXPECT_EQ(second.at(j, i), Complex()) << j << " " << i;
  second.at(3, 4) = {1, 2};
  second.Forward();
  for (int j = 0; j < 15; ++j)
    for (int i = 0; i < 15; ++i) EXPECT_EQ(second.at(j, i), first.at(j, i)) << j << " " << i;
}

// The autocorrelation along either axis against its definition, summed directly.
TEST(AxisAutocorrelation, EqualsTheDirectSum) {
  constexpr int n = 12;
  std::vector<Complex> grid(n * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) grid[j * n + i] = Value(j, i);
  for (bool alongColumns : {true, false}) {
    const std::vector<Complex> result = AxisAutocorrelation(grid, n, alongColumns);
    ASSERT_EQ(result.size(), static_cast<size_t>(n + 1));
    for (int k = 0; k <= n; ++k) {
      Complex sum = 0;
      for (int a = 0; a < n; ++a) {
        for (int b = k; b < n; ++b) {
          const Complex g = alongColumns ? grid[b * n + a] : grid[a * n + b];
          const Complex shifted = alongColumns ? grid[(b - k) * n + a] : grid[a * n + b - k];
          sum += g * std::conj(shifted);
        }
      }
      EXPECT_LT(std::abs(result[k] - sum), 1e-12 * n * n) << k << " " << alongColumns;
    }
  }
}

}  // namespace
}  // namespace lumivane
