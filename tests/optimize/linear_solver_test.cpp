#include "core/optimize/linear_solver.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace lumivane {
namespace {

// Builds the leading block of a matrix from rows given 1-based in reading order.
Matrix30 MatrixOf(const std::vector<std::vector<double>>& rows) {
  Matrix30 a{};
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = 0; j < rows[i].size(); ++j) a[i + 1][j + 1] = rows[i][j];
  return a;
}

Vector30 VectorOf(const std::vector<double>& values) {
  Vector30 v{};
  for (size_t i = 0; i < values.size(); ++i) v[i + 1] = values[i];
  return v;
}

// A recognisable filling, so that an untouched x can be told from a written one.
Vector30 Sentinel() {
  Vector30 x;
  for (size_t i = 0; i < x.size(); ++i) x[i] = 100.0 + static_cast<double>(i);
  return x;
}

struct SolveCase {
  const char* name;
  std::vector<std::vector<double>> a;
  std::vector<double> b;
  SolveStatus status;
  std::vector<double> x;  // expected solution when solved
};

// Solutions checked by hand; with these small integers elimination is exact or within one
// rounding of the last place, hence the 1e-12 tolerance.
const SolveCase kCases[] = {
    {"no equations", {}, {}, SolveStatus::kNoEquations, {}},
    {"one equation", {{2}}, {3}, SolveStatus::kSolved, {1.5}},
    {"one equation below the pivot tolerance", {{5.0E-8}}, {1}, SolveStatus::kSingular, {}},
    // A pivot of exactly the tolerance is still usable (1 / 1e-7 rounds to 1e7 exactly).
    {"one equation at the pivot tolerance", {{1.0E-7}}, {1}, SolveStatus::kSolved, {1.0E7}},
    {"zero first pivot takes the next row", {{0, 1}, {1, 0}}, {2, 3}, SolveStatus::kSolved, {3, 2}},
    {"singular two by two", {{1, 2}, {2, 4}}, {1, 2}, SolveStatus::kSingular, {}},
    // First column (1e-8, 0, 4): row 2 does not qualify, row 3 is exchanged with row 1.  The
    // 1e-8 now below the pivot is under the tolerance, so that row is not eliminated; at k = 2
    // rows 2 and 3 exchange, and back substitution by hand gives x3 = 1, x2 = (3 - 1) / 1 = 2,
    // x1 = (6 - 2) / 4 = 1 -- the solution of the system with the 1e-8 taken as zero.
    {"tiny pivot passes over a zero to the third row",
     {{1.0E-8, 1, 1}, {0, 0, 1}, {4, 1, 0}},
     {3, 1, 6},
     SolveStatus::kSolved,
     {1, 2, 1}},
    {"three by three",
     {{2, 1, 1}, {1, 3, 2}, {1, 0, 0}},
     {4, 5, 6},
     SolveStatus::kSolved,
     {6, 15, -23}},
    {"zero last pivot", {{1, 1}, {1, 1}}, {1, 1}, SolveStatus::kSingular, {}},
    // No row can replace the zero first pivot: the elimination stops at once.
    {"no replacement row",
     {{0, 1, 2}, {0, 3, 4}, {0, 5, 7}},
     {1, 2, 3},
     SolveStatus::kSingular,
     {}},
};

// Names the case in the test listing instead of dumping its bytes.
void PrintTo(const SolveCase& c, std::ostream* os) { *os << c.name; }

class SolveLinearSystemTest : public ::testing::TestWithParam<SolveCase> {};

TEST_P(SolveLinearSystemTest, GivesStatusAndSolution) {
  const SolveCase& c = GetParam();
  const Matrix30 a = MatrixOf(c.a);
  const Vector30 b = VectorOf(c.b);
  Vector30 x = Sentinel();
  const SolveStatus status = SolveLinearSystem(static_cast<int16_t>(c.a.size()), a, b, x);
  EXPECT_EQ(status, c.status);
  if (status == SolveStatus::kSolved) {
    for (size_t i = 0; i < c.x.size(); ++i) EXPECT_NEAR(x[i + 1], c.x[i], 1e-12) << "x" << i + 1;
    // Entries past n are never written.
    for (size_t i = c.x.size() + 1; i < x.size(); ++i) EXPECT_EQ(x[i], 100.0 + double(i));
  } else {
    EXPECT_EQ(x, Sentinel());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SolveLinearSystemTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(SolveLinearSystem, LeavesTheCallersMatrixAndVectorAlone) {
  const std::vector<std::vector<std::vector<double>>> matrices = {
      {{0, 1}, {1, 0}}, {{1, 2}, {2, 4}}, {{2, 1, 1}, {1, 3, 2}, {1, 0, 0}}};
  for (const auto& rows : matrices) {
    Matrix30 a = MatrixOf(rows);
    a[1][30] = 7.0;  // outside the block, moved by a row exchange in the solver's copy
    Vector30 b = VectorOf({1, 2, 3});
    const Matrix30 aBefore = a;
    const Vector30 bBefore = b;
    Vector30 x{};
    SolveLinearSystem(static_cast<int16_t>(rows.size()), a, b, x);
    EXPECT_EQ(a, aBefore);
    EXPECT_EQ(b, bBefore);
  }
}

TEST(SolveLinearSystem, SolvesThirtyUnknowns) {
  // A diagonally dominant system with a known solution x[i] = i.
  Matrix30 a{};
  Vector30 b{};
  for (int i = 1; i <= 30; ++i) {
    for (int j = 1; j <= 30; ++j) a[i][j] = i == j ? 40.0 : 1.0 / (i + j);
    for (int j = 1; j <= 30; ++j) b[i] += a[i][j] * j;
  }
  Vector30 x{};
  ASSERT_EQ(SolveLinearSystem(30, a, b, x), SolveStatus::kSolved);
  // Well conditioned: the error stays near the rounding of the right-hand side (~1e-13).
  for (int i = 1; i <= 30; ++i) EXPECT_NEAR(x[i], i, 1e-10);
}

TEST(SolveLinearSystem, RefusesMoreUnknownsThanTheMatricesHold) {
  Matrix30 a{};
  Vector30 x = Sentinel();
  EXPECT_EQ(SolveLinearSystem(31, a, Vector30{}, x), SolveStatus::kNoEquations);
  EXPECT_EQ(x, Sentinel());
}

}  // namespace
}  // namespace lumivane
