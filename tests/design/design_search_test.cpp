// The designer's searches: damped least squares on problems whose minimum is known in closed
// form, the bounds it must keep, the global search that leaves a local minimum, the budget and
// the observer's cancellation.

#include "core/design/design_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/glass/glass_table.h"
#include "core/lens/lens_builder.h"
#include "core/prescription/glass_catalog.h"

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

namespace lumivane {
namespace {

// A crown singlet of focal length about 100 at f/4, pushed to be short (a total-length
// operand): its thickness would shrink until the edge is thin; the bending that would suit
// the spot best (a front radius near 60) is cut off by a bound on the front curvature.
struct SingletCase {
  LensSystem lens =
      MakeLens(1e10, 0.02, {{1 / 70.0, 6, 12.5, 1.5168, 64.17}, {-1 / 200.0, 0, 12.5}});
  DesignProblem problem;
  SingletCase() {
    Operand spot;
    spot.fields = {{0, 1}, {1, 1}};
    Operand focal;
    focal.kind = OperandKind::kFocalLength;
    focal.target = 100;
    focal.weight = 100;
    Operand length;
    length.kind = OperandKind::kTotalLength;
    length.weight = 1e-6;
    problem.operands = {spot, focal, length};
    problem.variables = {{VariableKind::kCurvature, 1, 0, -kNoBound, 0.014},
                         {VariableKind::kCurvature, 2},
                         {VariableKind::kSeparation, 1},
                         {VariableKind::kFocus, 0}};
    problem.constraints.minGlassCentre = 1;
  }
};

double Edge(const LensSystem& lens) {
  Constraints edge;
  edge.minGlassEdge = 1e-300;  // on, so that it is measured
  return MeasureConstraints(edge, lens).glassEdge;
}

TEST(OptimizeDesign, HonoursABoundAndAnEdgeThicknessConstraint) {
  SingletCase c;
  const DesignResult free = OptimizeDesign(c.problem, c.lens, {});
  ASSERT_NE(free.stop, DesignStop::kFailed);
  EXPECT_LT(free.merit, free.startMerit);
  EXPECT_EQ(free.lens.curv[1], 0.014);      // held on its bound
  EXPECT_GE(free.lens.separation[1], 1.0);  // the centre-thickness limit, a bound
  const double freeEdge = Edge(free.lens);
  ASSERT_LT(freeEdge, 2.5);  // left alone the edge grows thin: the limit below is felt

  c.problem.constraints.minGlassEdge = 2.5;
  const DesignResult held = OptimizeDesign(c.problem, c.lens, {});
  EXPECT_EQ(held.lens.curv[1], 0.014);
  EXPECT_GE(Edge(held.lens), 2.5 - 1e-6);
  EXPECT_LT(Edge(held.lens), 2.5 + 1e-3);  // and not thicker than it needs to be
  EXPECT_GE(MeasureConstraints(c.problem.constraints, held.lens).Least(), -1e-6);
}

// A cemented doublet of focal length 100 at f/5 from a poor pair (N-K5 and N-BAF4, whose V
// differ by 16), the spot on the axis over the three wavelengths, the focal length held.  Its
// merit is set by the secondary spectrum and the spherochromatism, both smaller the further
// apart the two V lie and the closer the flint's partial dispersion comes to the crown's: so
// from the poor pair the exchange must end on a crown and a flint at least as good as the
// textbook N-BK7 with N-F2 (each pair with its own bending), and stop only where no glass
// near either of its two would lower the merit further.
struct DoubletCase {
  LensSystem lens = MakeLens(
      1e10, 0.017,
      {{1 / 61.0, 6, 10.5, 1.5, 60}, {-1 / 44.0, 2.5, 10.5, 1.6, 40}, {-1 / 130.0, 0, 10.5}});
  DesignProblem problem;
  DoubletCase(const char* crown, const char* flint) {
    SetGlass(lens, 1, FindGlass(crown).glass);
    SetGlass(lens, 2, FindGlass(flint).glass);
    Operand spot;
    spot.gridSize = 12;
    Operand focal;
    focal.kind = OperandKind::kFocalLength;
    focal.target = 100;
    focal.weight = 1e-2;
    problem.operands = {spot, focal};
    for (int i = 1; i <= 3; ++i) problem.variables.push_back({VariableKind::kCurvature, i});
    problem.variables.push_back({VariableKind::kFocus, 0});
    problem.constraints.minGlassEdge = 1;
  }
};

TEST(OptimizeDesign, GlassExchangeFindsACrownAndFlintPairFromAPoorOne) {
  DoubletCase poor("N-K5", "N-BAF4");
  const double poorMerit = OptimizeDesign(poor.problem, poor.lens, {}).merit;
  const double textbook =
      OptimizeDesign(DoubletCase("N-BK7", "N-F2").problem, DoubletCase("N-BK7", "N-F2").lens, {})
          .merit;
  ASSERT_LT(textbook, poorMerit / 3);  // the textbook pair is far better than the poor one

  DesignProblem exchange = poor.problem;
  exchange.glasses = {{1, "SCHOTT", 8}, {2, "SCHOTT", 8}};
  const DesignResult result = OptimizeDesign(exchange, poor.lens, {});
  const std::optional<Glass> crown = GapGlass(result.lens, 1), flint = GapGlass(result.lens, 2);
  ASSERT_TRUE(crown && flint);
  EXPECT_EQ(crown->maker, "SCHOTT");
  EXPECT_EQ(flint->maker, "SCHOTT");
  EXPECT_GT(crown->vd, 55);  // a crown in front
  EXPECT_LT(flint->vd, 45);  // a flint behind
  EXPECT_LT(crown->nd, 1.65);
  EXPECT_LE(result.merit, textbook);
  EXPECT_GE(MeasureConstraints(exchange.constraints, result.lens).Least(), -1e-6);

  // Nowhere to go: none of the nearest glasses of either gap, re-optimized, does better.
  for (const GlassChoice& choice : exchange.glasses) {
    for (const int entry : NearestGlasses(result.lens.nd[choice.gap], result.lens.abbe[choice.gap],
                                          "SCHOTT", 8, result.lens.catalogueGlass[choice.gap])) {
      LensSystem other = result.lens;
      SetCatalogueGlass(other, choice.gap, entry);
      EXPECT_GE(OptimizeDesign(poor.problem, other, {}).merit, result.merit * (1 - 1e-6))
          << "gap " << choice.gap << ": " << kGlassTable[entry].name;
    }
  }
}

}  // namespace
}  // namespace lumivane
