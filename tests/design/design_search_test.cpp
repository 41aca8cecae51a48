// The designer's searches: damped least squares on problems whose minimum is known in closed
// form, the bounds it must keep, the global search that leaves a local minimum, the budget and
// the observer's cancellation.

#include "core/design/design_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/glass/glass_table.h"

namespace lumivane {
namespace {

// Rosenbrock's valley as residuals: 10 (y - x^2) and 1 - x, least at (1, 1) with 0.
ResidualFunction Rosenbrock(double xUpper = kNoBound) {
  ResidualFunction f;
  f.residuals = [](std::span<const double> v, std::vector<double>& r) {
    r = {10 * (v[1] - v[0] * v[0]), 1 - v[0]};
    return true;
  };
  f.lower = {-kNoBound, -kNoBound};
  f.upper = {xUpper, kNoBound};
  f.typical = {1, 1};
  return f;
}

// Two wells: (x^2 - 1)^2 + 0.09 (x - 1)^2, the global minimum 0 at x = 1 and a local one near
// x = -1 (about 0.35), a hump between them at x near 0.
ResidualFunction TwoWells() {
  ResidualFunction f;
  f.residuals = [](std::span<const double> v, std::vector<double>& r) {
    r = {v[0] * v[0] - 1, 0.3 * (v[0] - 1)};
    return true;
  };
  f.lower = {-3};
  f.upper = {3};
  f.typical = {1};
  return f;
}

class CountingObserver : public DesignObserver {
 public:
  void Progress(const DesignProgress& progress) override {
    ++reports;
    lastBest = progress.bestMerit;
    if (progress.stage == DesignStage::kGlobalSearch && progress.starts > 0)
      maxStart = std::max(maxStart, progress.start);
  }
  bool Cancelled() override { return ++asked > cancelAfter; }
  int reports = 0;
  int asked = 0;
  int cancelAfter = 1 << 30;
  int maxStart = 0;
  double lastBest = 0;
};

TEST(LeastSquares, FindsTheValleysFloor) {
  DesignRunState state({}, nullptr);
  const LeastSquaresResult result = MinimizeLeastSquares(Rosenbrock(), {-1.2, 1}, {}, state);
  EXPECT_NEAR(result.x[0], 1, 1e-5);
  EXPECT_NEAR(result.x[1], 1, 1e-5);
  EXPECT_LT(result.merit, 1e-10);
  EXPECT_NEAR(result.startMerit, 24.2, 1e-9);  // 10^2 (1 - 1.44)^2 + 2.2^2
  EXPECT_EQ(result.stop, DesignStop::kConverged);
}

// With x at most 0.5 the least lies on the bound where y = x^2: merit (1 - 0.5)^2.
TEST(LeastSquares, KeepsItsBoundsAndFindsTheBoundedMinimum) {
  DesignRunState state({}, nullptr);
  const LeastSquaresResult result = MinimizeLeastSquares(Rosenbrock(0.5), {-1.2, 1}, {}, state);
  EXPECT_EQ(result.x[0], 0.5);
  EXPECT_NEAR(result.x[1], 0.25, 1e-6);
  EXPECT_NEAR(result.merit, 0.25, 1e-9);
  // A start outside the bounds begins on them.
  const LeastSquaresResult outside = MinimizeLeastSquares(Rosenbrock(0.5), {2, 4}, {}, state);
  EXPECT_EQ(outside.x[0], 0.5);
}

TEST(LeastSquares, StopsAtTheIterationLimitAndTheBudget) {
  LeastSquaresSettings few;
  few.maxIterations = 2;
  DesignRunState state({}, nullptr);
  const LeastSquaresResult limited = MinimizeLeastSquares(Rosenbrock(), {-1.2, 1}, few, state);
  EXPECT_EQ(limited.stop, DesignStop::kIterationLimit);
  EXPECT_EQ(limited.iterations, 2);
  EXPECT_GT(limited.merit, 1e-6);

  DesignRunState budget({.evaluations = 10}, nullptr);
  const LeastSquaresResult spent = MinimizeLeastSquares(Rosenbrock(), {-1.2, 1}, {}, budget);
  EXPECT_EQ(spent.stop, DesignStop::kBudget);
  EXPECT_LE(budget.Evaluations(), 11);
  EXPECT_LT(spent.merit, spent.startMerit);  // what was found before the budget ran out

  CountingObserver observer;
  observer.cancelAfter = 5;
  DesignRunState cancelled({}, &observer);
  const LeastSquaresResult stopped = MinimizeLeastSquares(Rosenbrock(), {-1.2, 1}, {}, cancelled);
  EXPECT_EQ(stopped.stop, DesignStop::kCancelled);
  EXPECT_GT(observer.reports, 0);
}

// From x = -1.2 damped least squares settles in the near well; the global search, from the
// same start, finds the far one, and does so again from the same seed.
TEST(GlobalSearch, LeavesTheLocalMinimumThatDampedLeastSquaresStaysIn) {
  DesignRunState state({}, nullptr);
  const LeastSquaresResult local = MinimizeLeastSquares(TwoWells(), {-1.2}, {}, state);
  EXPECT_LT(local.x[0], -0.8);
  EXPECT_GT(local.merit, 0.3);

  GlobalSearchSettings global;
  global.starts = 8;
  global.seed = 3;
  CountingObserver observer;
  DesignRunState searched({}, &observer);
  const LeastSquaresResult found = GlobalSearch(TwoWells(), {-1.2}, global, {}, searched);
  EXPECT_NEAR(found.x[0], 1, 1e-5);
  EXPECT_LT(found.merit, 1e-10);
  EXPECT_NEAR(found.startMerit, local.startMerit, 1e-15);
  EXPECT_EQ(observer.maxStart, 8);
  EXPECT_LT(observer.lastBest, 1e-10);

  DesignRunState again({}, nullptr);
  EXPECT_EQ(GlobalSearch(TwoWells(), {-1.2}, global, {}, again).x, found.x);
}

TEST(NearestGlasses, NearestFirstOfOneMakerWithoutTheGlassItself) {
  auto distance = [](int k) {
    return std::hypot(100 * (kGlassTable[k].nd - 1.5168), kGlassTable[k].vd - 64.17);
  };
  const std::vector<int> near = NearestGlasses(1.5168, 64.17, "schott", 6, kModelGlass);
  ASSERT_EQ(near.size(), 6u);
  EXPECT_LT(distance(near[0]), 1e-9);  // N-BK7 itself (or a grade of it with its values)
  for (size_t k = 0; k < near.size(); ++k) {
    EXPECT_STREQ(kGlassTable[near[k]].maker, "SCHOTT");
    if (k > 0) EXPECT_LE(distance(near[k - 1]), distance(near[k]));
  }
  // Every SCHOTT glass left out is at least as far as the last one taken.
  for (size_t k = 0; k < kGlassTableSize; ++k)
    if (std::string_view(kGlassTable[k].maker) == "SCHOTT" &&
        std::find(near.begin(), near.end(), static_cast<int>(k)) == near.end())
      EXPECT_GE(distance(static_cast<int>(k)), distance(near.back()));
  const std::vector<int> without = NearestGlasses(1.5168, 64.17, "", 6, near[0]);
  EXPECT_EQ(std::find(without.begin(), without.end(), near[0]), without.end());
}

}  // namespace
}  // namespace lumivane
