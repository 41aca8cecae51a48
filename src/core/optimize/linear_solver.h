#pragma once
// Gaussian elimination with row exchange for the optimizer's normal equations.

#include <array>
#include <cstdint>

namespace lumivane {

inline constexpr int kMaxUnknowns = 30;

// Vectors and matrices of the optimizer, indexed from 1 to 30 (entry 0 is unused).  A matrix is
// stored row by row, so a row exchange moves one whole row.
using Vector30 = std::array<double, kMaxUnknowns + 1>;
using Matrix30 = std::array<Vector30, kMaxUnknowns + 1>;

enum class SolveStatus : uint8_t {
  kSolved = 0,       // x holds the solution
  kNoEquations = 1,  // n < 1 (or more unknowns than the matrices hold)
  kSingular = 2,     // no pivot of magnitude pivotTolerance or more could be found
};

// A pivot smaller than this in magnitude counts as zero.
inline constexpr double pivotTolerance = 1.0E-7;

// Solves the leading n x n block of a * x = b.  `a` and `b` are the solver's own copies; x[1..n]
// is written only when the result is kSolved, otherwise x is left exactly as it was.  The
// rounding order is fixed: the first row whose pivot passes the tolerance is taken (no search
// for the largest), and sums in the back substitution run over ascending columns.
SolveStatus SolveLinearSystem(int16_t n, Matrix30 a, Vector30 b, Vector30& x);

}  // namespace lumivane
