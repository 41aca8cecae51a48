/*
 * Reduces the system to upper triangular form, carrying the right-hand side along, then finds the
 * unknowns from last to first; a missing pivot returns before x is written.
 */
#include "core/optimize/linear_solver.h"

#include <cmath>
#include <utility>

namespace lumivane {

SolveStatus SolveLinearSystem(int16_t n, Matrix30 a, Vector30 b, Vector30& x) {
  if (n < 1 || n > kMaxUnknowns) return SolveStatus::kNoEquations;
  if (n == 1) {
    if (std::fabs(a[1][1]) < pivotTolerance) return SolveStatus::kSingular;
    x[1] = b[1] / a[1][1];
    return SolveStatus::kSolved;
  }

  SolveStatus status = SolveStatus::kSolved;
  for (int k = 1; k <= n - 1 && status == SolveStatus::kSolved; ++k) {
    if (std::fabs(a[k][k]) < pivotTolerance) {
      status = SolveStatus::kSingular;
      // kSingular doubles as the "still searching" flag, so the first exchange ends the loop.
      for (int i = k + 1; i <= n && status == SolveStatus::kSingular; ++i) {
        if (std::fabs(a[i][k]) > pivotTolerance) {
          std::swap(a[i], a[k]);
          std::swap(b[i], b[k]);
          status = SolveStatus::kSolved;
        }
      }
      if (status == SolveStatus::kSingular) break;
    }
    for (int i = k + 1; i <= n; ++i) {
      // An entry this small may stay: back substitution reads nothing below the diagonal.
      if (std::fabs(a[i][k]) <= pivotTolerance) continue;
      const double f = (-a[i][k]) / a[k][k];
      for (int j = 1; j <= n; ++j) a[i][j] = a[i][j] + a[k][j] * f;
      b[i] = b[i] + b[k] * f;
    }
  }
  // Made also when the elimination stopped early: the last pivot decides as well.
  if (std::fabs(a[n][n]) < pivotTolerance) status = SolveStatus::kSingular;
  if (status != SolveStatus::kSolved) return status;

  // Row i needs x[i+1..n], hence the descending order. Rows (0 1 | 2) and (2 0 | 6) are exchanged
  // above, giving x[2] = 2, then x[1] = 6 / 2 = 3.
  for (int i = n; i >= 1; --i) {
    double s = 0.0;
    for (int j = i + 1; j <= n; ++j) s = x[j] * a[i][j] + s;
    x[i] = (b[i] - s) / a[i][i];
  }
  return status;
}

}  // namespace lumivane
