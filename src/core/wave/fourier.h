#pragma once
// The two-dimensional discrete Fourier transform of a square complex grid (FFTW), for the
// point spread function and the optical transfer function.  Safe to use from several threads
// at once: the plans are made once per size, under a lock, and only executed after that.  The
// plans are measured on this machine, and what FFTW learns in measuring them is kept in the
// cache directory (CacheDirectory(), file fftw3-wisdom) for the next run: read at the first
// plan, written after each new one; a damaged file is ignored and replaced.

#include <complex>
#include <cstddef>
#include <vector>

namespace lumivane {

// A size x size complex grid, row by row, aligned as the transform wants it.
class FourierGrid {
 public:
  // Plans the transform of this size (at once when this or an earlier run has measured it,
  // else measured now, up to a few seconds for the largest sizes) and clears the grid.
  explicit FourierGrid(int size);
  ~FourierGrid();
  FourierGrid(const FourierGrid&) = delete;
  FourierGrid& operator=(const FourierGrid&) = delete;

  int size() const { return size_; }
  std::complex<double>& at(int row, int column) {
    return data_[static_cast<size_t>(row) * size_ + column];
  }
  const std::complex<double>& at(int row, int column) const {
    return data_[static_cast<size_t>(row) * size_ + column];
  }
  std::complex<double>* data() { return data_; }
  void Clear();

  // In place: the forward transform sum f exp(-2 pi i (jk/M)), or the inverse with +i, neither
  // scaled (a forward and an inverse transform multiply by size^2).
  void Forward();
  void Inverse();

 private:
  int size_;
  std::complex<double>* data_;
};

// The autocorrelation of the pupil function `grid` (size x size, row by row) for shifts
// 0..size along one direction only, along the columns (a shift of rows) or along the rows:
// for shift k along the columns, the sum over the grid of g(j, i) conj(g(j - k, i)).  Done as
// the sum of the lines' one-dimensional autocorrelations, which is the inverse transform of
// the sum of their power spectra: size + 1 transforms of twice the size instead of the
// two-dimensional pair.
std::vector<std::complex<double>> AxisAutocorrelation(const std::vector<std::complex<double>>& grid,
                                                      int size, bool alongColumns);

}  // namespace lumivane
