#include "core/optimize/damped_least_squares.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "core/optimize/aberration_vector.h"
#include "core/optimize/glass_boundary.h"
#include "optimize/optimizer_fixtures.h"

namespace lumivane {
namespace {

// Records what a run reports; answers the question between iterations from a list.
class Recorder : public OptimizationObserver {
 public:
  std::vector<IterationSummary> iterations;
  std::vector<bool> answers;  // one per question; No when they run out
  int questions = 0;
  int started = 0;

  void Started(double, const Vector30&, int16_t) override { ++started; }
  void IterationDone(const IterationSummary& summary) override { iterations.push_back(summary); }
  bool AttemptAnotherIteration() override {
    const size_t asked = static_cast<size_t>(questions++);
    return asked < answers.size() && answers[asked];
  }
};

// A linear problem in the curvatures of surfaces 1 and 2: a = M p - t, with the exact optimum
// p = M^-1 t = (0.1, -0.2) for M = [[2, 1], [1, 3]] and t = (0, -0.5).
bool LinearProblem(LensSystem& lens, const OptimizationSettings&, Vector30& a, int16_t& m) {
  const double p1 = lens.curv[1], p2 = lens.curv[2];
  m = 2;
  a[1] = 2 * p1 + p2 - 0.0;
  a[2] = p1 + 3 * p2 + 0.5;
  return true;
}

OptimizationSettings CurvaturesOneAndTwo() {
  OptimizationSettings settings;
  settings.curvVariable[1] = settings.curvVariable[2] = true;
  return settings;
}

LensSystem TwoSurfaces() {
  LensSystem lens;
  lens.lastSurface = 2;
  lens.separation[0] = 100;
  return lens;
}

TEST(RunDampedLeastSquares, SolvesALinearProblemInOneStepAndStopsOnTheChangeLimit) {
  LensSystem lens = TwoSurfaces();
  Recorder recorder;
  const OptimizationResult result =
      RunDampedLeastSquares(lens, CurvaturesOneAndTwo(), recorder, LinearProblem);
  // The Jacobian of a linear map is exact up to the difference's rounding (~1e-11 relative).
  EXPECT_NEAR(lens.curv[1], 0.1, 1e-9);
  EXPECT_NEAR(lens.curv[2], -0.2, 1e-9);
  ASSERT_GE(recorder.iterations.size(), 1u);
  // Trial errors grow with damping on an exactly solvable problem: the damping is 0.
  EXPECT_EQ(recorder.iterations[0].dampingFactor, 0.0);
  EXPECT_NEAR(recorder.iterations[0].change, -0.25, 1e-12);  // from 0 + 0.5^2 to 0
  EXPECT_EQ(result.outcome, OptimizationOutcome::kErrorChangeLimit);
  EXPECT_EQ(result.iterationNumber, 2);  // the second step changes the error by ~0
  EXPECT_EQ(lens.separation[0], 100.0);
}

// Stands for a signal that arrives while the run shows or prints something: the hook named
// throws the first time it is reached.
class InterruptingObserver : public OptimizationObserver {
 public:
  enum Hook { kStepped, kChanged, kDone };
  explicit InterruptingObserver(Hook hook) : hook_(hook) {}
  void ParameterStepped(const Parameter&, const Vector30&, int16_t) override { Maybe(kStepped); }
  void ParametersChanged(const LensSystem&, const ParameterList&) override { Maybe(kChanged); }
  void IterationDone(const IterationSummary&) override { Maybe(kDone); }

 private:
  void Maybe(Hook hook) {
    if (hook == hook_) throw std::runtime_error("interrupted");
  }
  Hook hook_;
};

TEST(RunDampedLeastSquares, AnInterruptionLeavesTheLastCompletedIteration) {
  struct Case {
    InterruptingObserver::Hook hook;
    double curv1, curv2;  // what the lens must hold afterwards
    const char* what;
  };
  const Case cases[] = {
      {InterruptingObserver::kStepped, 0.0, 0.0, "with a parameter stepped for the Jacobian"},
      {InterruptingObserver::kChanged, 0.0, 0.0, "with the change applied but not measured"},
      // The linear problem's optimum (0.1, -0.2), to the rounding of the difference quotients.
      {InterruptingObserver::kDone, 0.1, -0.2, "after the first iteration was completed"},
  };
  for (const Case& c : cases) {
    LensSystem lens = TwoSurfaces();
    InterruptingObserver observer(c.hook);
    EXPECT_THROW(RunDampedLeastSquares(lens, CurvaturesOneAndTwo(), observer, LinearProblem),
                 std::runtime_error);
    EXPECT_NEAR(lens.curv[1], c.curv1, 1e-9) << c.what;
    EXPECT_NEAR(lens.curv[2], c.curv2, 1e-9) << c.what;
    EXPECT_EQ(lens.separation[0], 100.0) << c.what;
  }
}

// One entry, nonlinear in curv[1]: a = 0.15 p + p^2 + p^3 - 0.05.  From p = 0 the undamped
// Gauss-Newton step overshoots, so the three trials favour some damping.
double Overshooting(double p) { return 0.15 * p + p * p + p * p * p - 0.05; }
bool OvershootingMeasure(LensSystem& lens, const OptimizationSettings&, Vector30& a, int16_t& m) {
  m = 1;
  a[1] = Overshooting(lens.curv[1]);
  return true;
}

TEST(RunDampedLeastSquares, ChoosesTheDampingAtTheMinimumOfTheThreeTrials) {
  // The iteration worked by hand for one parameter: forward difference with the step 5e-5,
  // trial solutions at damping 0, 0.01 and 0.02 (added one after the other), the vertex of the
  // parabola through their errors, and the final step with that damping alone.
  const double h = 5.0E-5;
  const double a0 = Overshooting(0.0);
  const double j = (Overshooting(h) - a0) / h;
  const double c = -(j * a0);
  const double a = j * j;
  const double a2 = a + 0.01, a3 = a2 + 0.01;
  const double phi1 = std::pow(Overshooting(c / a), 2);
  const double phi2 = std::pow(Overshooting(c / a2), 2);
  const double phi3 = std::pow(Overshooting(c / a3), 2);
  const double d = (phi3 - 2 * phi2) + phi1;
  ASSERT_GT(d, 0.0);
  ASSERT_GT(phi1, phi2);  // damping helps here: the chosen value is positive
  const double damping = ((phi1 - phi2) / d) * 0.01;
  const double step = c / ((a3 - 0.02) + damping);

  LensSystem lens = TwoSurfaces();
  OptimizationSettings settings;
  settings.curvVariable[1] = true;
  settings.automaticIteration = false;
  Recorder recorder;  // answers No after the first iteration
  RunDampedLeastSquares(lens, settings, recorder, OvershootingMeasure);
  ASSERT_EQ(recorder.iterations.size(), 1u);
  // The same operations in the same order: equal to within a few roundings.
  EXPECT_NEAR(recorder.iterations[0].dampingFactor, damping, 1e-12 * damping);
  EXPECT_NEAR(lens.curv[1], step, 1e-12 * std::fabs(step));
  EXPECT_NEAR(recorder.iterations[0].error, std::pow(Overshooting(step), 2), 1e-15);
}

// An error that grows by 1 at every measure: its change never falls under any small limit.
struct GrowingError {
  int calls = 0;
  bool operator()(LensSystem&, const OptimizationSettings&, Vector30& a, int16_t& m) {
    m = 1;
    a[1] = std::sqrt(static_cast<double>(++calls));
    return true;
  }
};

TEST(RunDampedLeastSquares, AutomaticIterationStopsAtTheMaximum) {
  struct Case {
    int16_t maxIterations;
    int16_t iterations;
  };
  for (const Case c : {Case{25, 25}, Case{3, 3}, Case{0, 1}, Case{-4, 1}}) {
    LensSystem lens = TwoSurfaces();
    OptimizationSettings settings;
    settings.curvVariable[1] = true;  // which the growing error ignores
    settings.maxIterations = c.maxIterations;
    Recorder recorder;
    GrowingError evaluate;
    const OptimizationResult result = RunDampedLeastSquares(lens, settings, recorder, evaluate);
    EXPECT_EQ(result.outcome, OptimizationOutcome::kMaxIterations) << c.maxIterations;
    EXPECT_EQ(result.iterationNumber, c.iterations) << c.maxIterations;
    EXPECT_EQ(recorder.questions, 0);
  }
}

TEST(RunDampedLeastSquares, ChangeLimitEndsTheRunBeforeTheMaximum) {
  // The only variable is the last separation, the image distance, which every measure sets to
  // the paraxial image itself: the error cannot move, and the first change, 0, ends the run.
  LensSystem lens = Singlet(0.02, -0.01, 5);
  OptimizationSettings settings;
  settings.separationVariable[2] = true;
  settings.aberrationWeight[kSphericalAberration] = 1.0;
  settings.maxIterations = 25;
  Recorder recorder;
  const OptimizationResult result =
      RunDampedLeastSquares(lens, settings, recorder, ComputeAberrationVector);
  EXPECT_EQ(result.outcome, OptimizationOutcome::kErrorChangeLimit);
  EXPECT_EQ(result.iterationNumber, 1);
  // Equal trial errors leave no curvature to fit: the program damps with 10.
  EXPECT_EQ(recorder.iterations[0].dampingFactor, kFallbackDamping);
}

TEST(RunDampedLeastSquares, WithoutAutomaticIterationAsksAfterEveryIteration) {
  LensSystem lens = TwoSurfaces();
  OptimizationSettings settings;
  settings.curvVariable[2] = true;
  settings.automaticIteration = false;
  settings.maxIterations = 1;  // not consulted without automatic iteration
  Recorder recorder;
  recorder.answers = {true, true, false};
  GrowingError evaluate;
  const OptimizationResult result = RunDampedLeastSquares(lens, settings, recorder, evaluate);
  EXPECT_EQ(result.outcome, OptimizationOutcome::kDeclined);
  EXPECT_EQ(result.iterationNumber, 3);
  EXPECT_EQ(recorder.questions, 3);
}

// Lensmaker's formula for a thick lens in air: 1/f = (n-1) (c1 - c2 + (n-1) t c1 c2 / n).
double ThickLensFocalLength(double c1, double c2, double t, double n) {
  return 1.0 / ((n - 1) * (c1 - c2 + (n - 1) * t * c1 * c2 / n));
}

TEST(RunDampedLeastSquares, BendsASingletToItsTargetFocalLength) {
  struct Case {
    double target;
    double c2;
  };
  for (const Case c : {Case{100.0, -0.01}, Case{60.0, 0.0}, Case{150.0, -0.004}}) {
    LensSystem lens = Singlet(0.01, c.c2, 5);
    OptimizationSettings settings;
    settings.curvVariable[1] = true;
    settings.focalLengthWeight = 1.0;
    settings.targetFocalLength = c.target;
    settings.errorChangeLimit = 1.0E-14;
    Recorder recorder;
    RunDampedLeastSquares(lens, settings, recorder, ComputeAberrationVector);
    // Gauss-Newton on one smooth equation: converged far below 1e-6 of the focal length.
    EXPECT_NEAR(ThickLensFocalLength(lens.curv[1], c.c2, 5, 1.5168), c.target, 1e-6 * c.target);
    EXPECT_EQ(lens.curv[2], c.c2);
    EXPECT_EQ(lens.separation[0], kFarObject);
  }
}

TEST(RunDampedLeastSquares, OneCurvatureAgainstSphericalAberrationLowersTheError) {
  LensSystem lens = Singlet(0.02, 0.0, 5);
  OptimizationSettings settings;
  settings.curvVariable[2] = true;
  settings.aberrationWeight[kSphericalAberration] = 1.0;
  Recorder recorder;
  LensSystem before = lens;
  Vector30 a{};
  int16_t m = 0;
  ComputeAberrationVector(before, settings, a, m);
  const double startError = ErrorFunction(a, m);
  const OptimizationResult result =
      RunDampedLeastSquares(lens, settings, recorder, ComputeAberrationVector);
  EXPECT_LT(result.error, 0.5 * startError);
  EXPECT_NE(lens.curv[2], 0.0);
}

TEST(RunDampedLeastSquares, AGlassDrivenOutOfTheRegionStopsOnItsBoundary) {
  // A short target asks for more index than the region allows at this Abbe value.
  LensSystem lens = Singlet(0.02, -0.01, 5);
  OptimizationSettings settings;
  settings.ndVariable[1] = true;
  settings.abbeVariable[1] = true;
  settings.focalLengthWeight = 1.0;
  settings.targetFocalLength = 20.0;
  settings.maxIterations = 10;
  Recorder recorder;
  RunDampedLeastSquares(lens, settings, recorder, ComputeAberrationVector);
  EXPECT_TRUE(GlassInsideBoundary(lens.nd[1], lens.abbe[1]));
  EXPECT_GT(lens.nd[1], 1.6);  // it moved a long way up from 1.5168
  // Its derived indices follow the new glass.
  LensSystem refreshed = lens;
  ComputeDispersion(refreshed, 1);
  EXPECT_EQ(refreshed.nShort[1], lens.nShort[1]);
  EXPECT_EQ(lens.separation[0], kFarObject);
}

TEST(RunDampedLeastSquares, RefusesNoVariablesAndMoreThanTheMatricesHold) {
  struct Case {
    int curvatures, separations;
    OptimizationOutcome outcome;
  };
  for (const Case c : {Case{0, 0, OptimizationOutcome::kNoVariables},
                       Case{25, 6, OptimizationOutcome::kTooManyVariables}}) {
    LensSystem lens;
    lens.lastSurface = 25;
    OptimizationSettings settings;
    settings.aberrationWeight[kSphericalAberration] = 1.0;
    for (int i = 1; i <= c.curvatures; ++i) settings.curvVariable[i] = true;
    for (int i = 1; i <= c.separations; ++i) settings.separationVariable[i] = true;
    const LensSystem before = lens;
    Recorder recorder;
    int measures = 0;
    auto counting = [&measures](LensSystem& l, const OptimizationSettings& s, Vector30& a,
                                int16_t& m) {
      ++measures;
      return LinearProblem(l, s, a, m);
    };
    const OptimizationResult result = RunDampedLeastSquares(lens, settings, recorder, counting);
    EXPECT_EQ(result.outcome, c.outcome) << c.curvatures;
    EXPECT_EQ(result.iterationNumber, 0) << c.curvatures;
    EXPECT_EQ(measures, 0) << c.curvatures;
    EXPECT_EQ(recorder.started, 0) << c.curvatures;
    EXPECT_EQ(lens, before) << c.curvatures;
    EXPECT_FALSE(EndedAboveItsLowest(result)) << c.curvatures;
  }
}

// Scripted error functions of the base systems (the start and each iteration's new system);
// every other measure repeats the last base, so the Jacobian is zero and no step moves the
// curvatures.  Each measure writes its number into the image height, as the real measure
// writes the paraxial image there, so that a system can be told by the measure that made it.
struct ScriptedBases {
  std::vector<double> errors;
  int calls = 0;
  double last = 0;
  bool operator()(LensSystem& lens, const OptimizationSettings&, Vector30& a, int16_t& m) {
    // One variable: the start, then per iteration one Jacobian column, three trials, the base.
    const int call = calls++;
    if (call % 5 == 0) last = std::sqrt(errors.at(static_cast<size_t>(call / 5)));
    m = 1;
    a[1] = last;
    lens.clrad[lens.lastSurface + 1] = call + 1;
    return true;
  }
};

TEST(RunDampedLeastSquares, RemembersTheSystemOfTheLowestErrorFunction) {
  struct Case {
    std::vector<double> errors;  // of the start and of iterations 1..3
    int16_t lowestIteration;
    bool endedAbove;
  };
  const Case cases[] = {
      {{4, 1, 3, 2}, 1, true},   // lowest in the middle
      {{1, 2, 3, 4}, 0, true},   // the start was the best
      {{4, 3, 2, 1}, 3, false},  // the run ends at its lowest
      {{2, 1, 1, 1}, 1, false},  // equal later errors keep the first
  };
  for (const Case& c : cases) {
    LensSystem lens = TwoSurfaces();
    OptimizationSettings settings;
    settings.curvVariable[1] = true;
    settings.automaticIteration = false;
    Recorder recorder;
    recorder.answers = {true, true, false};  // three iterations
    ScriptedBases evaluate{c.errors};
    const OptimizationResult result = RunDampedLeastSquares(lens, settings, recorder, evaluate);
    ASSERT_EQ(result.iterationNumber, 3);
    const double lowest = c.errors[static_cast<size_t>(c.lowestIteration)];
    EXPECT_EQ(result.lowestIteration, c.lowestIteration) << c.errors[0];
    EXPECT_NEAR(result.lowestError, lowest, 1e-15) << c.errors[0];
    EXPECT_NEAR(result.error, c.errors[3], 1e-15) << c.errors[0];
    EXPECT_EQ(EndedAboveItsLowest(result), c.endedAbove) << c.errors[0];
    // Base measures are calls 1, 6, 11 and 16: the one of the lowest iteration made its system.
    EXPECT_EQ(result.lowestSystem.clrad[3], 1 + 5 * c.lowestIteration) << c.errors[0];
    EXPECT_EQ(lens.clrad[3], 16) << c.errors[0];
  }
}

// The linear problem's error function at (p1, p2).
double LinearProblemError(double p1, double p2) {
  const double a1 = 2 * p1 + p2, a2 = p1 + 3 * p2 + 0.5;
  return a1 * a1 + a2 * a2;
}

TEST(RunDampedLeastSquares, ASystemThatBreaksUnderTheStepIsLeftAtTheLastGoodIteration) {
  // The linear problem pulls curv[1] to 0.1, but beyond 0.05 the system cannot be measured.
  auto fragile = [](LensSystem& lens, const OptimizationSettings& s, Vector30& a, int16_t& m) {
    if (std::fabs(lens.curv[1]) > 0.05) return false;
    return LinearProblem(lens, s, a, m);
  };
  // Worked by hand: every trial solves nearly undamped and lands near the optimum (0.1, -0.2),
  // which cannot be measured, so each iteration damps with 10 and steps
  // p += (J'J + 10 I)^-1 (-J' a(p)) with J = [[2, 1], [1, 3]], J'J = [[5, 5], [5, 10]].  The run
  // ends at the first step that takes curv[1] beyond 0.05; it is undone.
  double p1 = 0.0, p2 = 0.0;
  int completed = 0;
  for (;;) {
    const double a1 = 2 * p1 + p2, a2 = p1 + 3 * p2 + 0.5;
    const double c1 = -(2 * a1 + a2), c2 = -(a1 + 3 * a2);
    const double m11 = 15, m12 = 5, m22 = 20;  // J'J + 10 I
    const double det = m11 * m22 - m12 * m12;
    const double next1 = p1 + (m22 * c1 - m12 * c2) / det;
    const double next2 = p2 + (m11 * c2 - m12 * c1) / det;
    if (std::fabs(next1) > 0.05) break;
    // Far from converged: the change limit never ends this run early.
    ASSERT_GT(LinearProblemError(p1, p2) - LinearProblemError(next1, next2), 1e-4);
    p1 = next1;
    p2 = next2;
    ++completed;
  }
  ASSERT_GE(completed, 1);
  ASSERT_LT(completed, 25);  // inside the default maximum

  LensSystem lens = TwoSurfaces();
  Recorder recorder;
  const OptimizationResult result =
      RunDampedLeastSquares(lens, CurvaturesOneAndTwo(), recorder, fragile);
  EXPECT_EQ(result.outcome, OptimizationOutcome::kDegenerateStep);
  EXPECT_EQ(result.iterationNumber, completed);
  ASSERT_EQ(recorder.iterations.size(), static_cast<size_t>(completed));
  EXPECT_EQ(recorder.iterations.back().dampingFactor, kFallbackDamping);
  // The lens and the error are those of the last completed iteration (the difference quotients
  // of a linear map are exact to about 1e-11).
  EXPECT_NEAR(lens.curv[1], p1, 1e-9);
  EXPECT_NEAR(lens.curv[2], p2, 1e-9);
  EXPECT_NEAR(result.error, LinearProblemError(p1, p2), 1e-9);
  EXPECT_EQ(lens.separation[0], 100.0);
}

TEST(RunDampedLeastSquares, AnUnmeasurableStartDoesNothing) {
  // A medium of index 0 leaves the paraxial slopes undefined.
  LensSystem lens = Singlet(0.02, -0.01, 5, 0.0, 64.17);
  OptimizationSettings settings;
  settings.curvVariable[1] = true;
  settings.aberrationWeight[kSphericalAberration] = 1.0;
  const LensSystem before = lens;
  Recorder recorder;
  const OptimizationResult result =
      RunDampedLeastSquares(lens, settings, recorder, ComputeAberrationVector);
  EXPECT_EQ(result.outcome, OptimizationOutcome::kNotMeasurable);
  EXPECT_EQ(lens, before);
}

// True when every glass up to the image space has the derived indices of its nd and Abbe value.
bool DerivedIndicesCurrent(const LensSystem& lens) {
  for (int i = 0; i <= lens.lastSurface + 1; ++i) {
    LensSystem fresh = lens;
    ComputeDispersion(fresh, i);
    if (fresh.dispersion[i] != lens.dispersion[i] || fresh.nShort[i] != lens.nShort[i] ||
        fresh.nLong[i] != lens.nLong[i])
      return false;
  }
  return true;
}

TEST(SetParameterValue, WritesTheValueAndAGlassWithItsDerivedIndices) {
  const Parameter parameters[] = {{ParameterKind::kCurvature, 2},
                                  {ParameterKind::kSeparation, 1},
                                  {ParameterKind::kIndex, 1},
                                  {ParameterKind::kAbbe, 1}};
  for (const Parameter& parameter : parameters) {
    const LensSystem before = Singlet(0.02, -0.01, 5);
    LensSystem lens = before;
    SetParameterValue(lens, parameter, 1.7);
    EXPECT_EQ(ParameterValue(lens, parameter), 1.7) << static_cast<int>(parameter.kind);
    EXPECT_TRUE(DerivedIndicesCurrent(lens)) << static_cast<int>(parameter.kind);
    // Nothing else moved: putting the old value back gives the lens as it was.
    SetParameterValue(lens, parameter, ParameterValue(before, parameter));
    EXPECT_EQ(lens, before) << static_cast<int>(parameter.kind);
  }
}

TEST(RunDampedLeastSquares, EveryMeasureSeesTheDerivedIndicesOfTheGlassesAsTheyStand) {
  // The Jacobian steps, the trials, their undoing and the final change all move the glass.
  LensSystem lens = Singlet(0.02, -0.01, 5);
  OptimizationSettings settings;
  settings.ndVariable[1] = true;
  settings.abbeVariable[1] = true;
  settings.aberrationWeight[kAxialColor] = 1.0;
  settings.focalLengthWeight = 1.0;
  settings.targetFocalLength = 40.0;
  settings.maxIterations = 3;
  int measures = 0, stale = 0;
  auto checking = [&](LensSystem& l, const OptimizationSettings& s, Vector30& a, int16_t& m) {
    ++measures;
    if (!DerivedIndicesCurrent(l)) ++stale;
    return ComputeAberrationVector(l, s, a, m);
  };
  Recorder recorder;
  RunDampedLeastSquares(lens, settings, recorder, checking);
  EXPECT_GT(measures, 6);  // the start and at least one whole iteration
  EXPECT_EQ(stale, 0);
  EXPECT_TRUE(DerivedIndicesCurrent(lens));
  EXPECT_NE(lens.nd[1], 1.5168);
}

TEST(ApplyChangeVector, AddsTheChangesInParameterOrder) {
  LensSystem lens = Singlet(0.02, -0.01, 5);
  OptimizationSettings settings;
  settings.curvVariable[2] = true;
  settings.separationVariable[1] = true;
  settings.curvVariable[1] = true;
  settings.ndVariable[1] = true;
  // Order: c1, t1, nd1, c2.
  Vector30 x{};
  x[1] = 0.001;
  x[2] = 0.5;
  x[3] = 0.01;
  x[4] = -0.002;
  ApplyChangeVector(lens, settings, x);
  EXPECT_DOUBLE_EQ(lens.curv[1], 0.021);
  EXPECT_DOUBLE_EQ(lens.separation[1], 5.5);
  EXPECT_DOUBLE_EQ(lens.nd[1], 1.5268);
  EXPECT_DOUBLE_EQ(lens.curv[2], -0.012);
  EXPECT_EQ(lens.abbe[1], 64.17);
  LensSystem refreshed = lens;
  ComputeDispersion(refreshed, 1);
  EXPECT_EQ(refreshed.dispersion[1], lens.dispersion[1]);
}

TEST(ApplyChangeVector, AGlassLeavingThroughEdgeOneStopsOnIt) {
  // Only the index varies: the Abbe value stays and the index becomes edge 1's value there.
  LensSystem lens = Singlet(0.02, -0.01, 5, 1.56, 60.0);
  OptimizationSettings settings;
  settings.ndVariable[1] = true;
  Vector30 x{};
  x[1] = -0.2;
  ApplyChangeVector(lens, settings, x);
  const GlassPoint p = glassBoundary[0], q = glassBoundary[1];
  const double edgeAt60 = p.nd + (q.nd - p.nd) * (60.0 - p.abbe) / (q.abbe - p.abbe);
  EXPECT_EQ(lens.abbe[1], 60.0);
  EXPECT_NEAR(lens.nd[1], edgeAt60, 1e-12);  // a few roundings of numbers near 1.5
}

}  // namespace
}  // namespace lumivane
