#include "core/optimize/damped_least_squares.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/optimize/glass_boundary.h"

namespace lumivane {
namespace {

constexpr double kUnmeasurable = std::numeric_limits<double>::infinity();

int LastSurfaceOf(const LensSystem& lens) {
  return std::clamp<int>(lens.lastSurface, 0, kMaxLastSurface);
}

// What the optimizer changes (curvatures, separations and glasses), as it stands at the start
// of an iteration.
struct BaseSystem {
  LensSystem base;

  explicit BaseSystem(const LensSystem& lens) { Capture(lens); }
  void Capture(const LensSystem& lens) { base = lens; }
  void Restore(LensSystem& lens) const {
    lens.curv = base.curv;
    lens.separation = base.separation;
    // The optimizer changes no glass beyond the last surface.  A glass it did not vary comes
    // back as it was, a catalogue glass with its maker's dispersion.
    for (int i = 0; i <= LastSurfaceOf(lens); ++i) CopyGlass(base, lens, i);
  }
};

// Measures the lens; false when it cannot be measured or its error is no finite number.
bool Measure(LensSystem& lens, const OptimizationSettings& settings,
             const AberrationEvaluator& evaluate, Vector30& vector, int16_t& count, double& error) {
  vector.fill(0.0);
  count = 0;
  if (!evaluate(lens, settings, vector, count)) return false;
  if (count < 0 || count > kMaxUnknowns) return false;
  error = ErrorFunction(vector, count);
  return std::isfinite(error);
}

bool ParametersFinite(const LensSystem& lens, const ParameterList& list) {
  for (int j = 0; j < list.parameterCount; ++j)
    if (!std::isfinite(ParameterValue(lens, list.items[j]))) return false;
  return true;
}

void AddToDiagonal(Matrix30& a, int16_t n, double amount) {
  for (int e = 1; e <= n; ++e) a[e][e] = a[e][e] + amount;
}

// A failed solve changes nothing: the change vector is zero unless the solve succeeds.
Vector30 SolveForChange(int16_t n, const Matrix30& a, const Vector30& c) {
  Vector30 x{};
  SolveLinearSystem(n, a, c, x);
  return x;
}

}  // namespace

ParameterList ListParameters(const LensSystem& lens, const OptimizationSettings& settings) {
  ParameterList list;
  auto add = [&list](ParameterKind kind, int surface) {
    list.items[list.parameterCount++] = {kind, static_cast<int16_t>(surface)};
  };
  for (int i = 1; i <= LastSurfaceOf(lens); ++i) {
    if (settings.curvVariable[i]) add(ParameterKind::kCurvature, i);
    if (settings.separationVariable[i]) add(ParameterKind::kSeparation, i);
    if (settings.ndVariable[i]) add(ParameterKind::kIndex, i);
    if (settings.abbeVariable[i]) add(ParameterKind::kAbbe, i);
  }
  return list;
}

double ParameterValue(const LensSystem& lens, const Parameter& parameter) {
  switch (parameter.kind) {
    case ParameterKind::kSeparation:
      return lens.separation[parameter.surface];
    case ParameterKind::kIndex:
      return lens.nd[parameter.surface];
    case ParameterKind::kAbbe:
      return lens.abbe[parameter.surface];
    case ParameterKind::kCurvature:
      break;
  }
  return lens.curv[parameter.surface];
}

void SetParameterValue(LensSystem& lens, const Parameter& parameter, double value) {
  const int i = parameter.surface;
  switch (parameter.kind) {
    case ParameterKind::kSeparation:
      lens.separation[i] = value;
      return;
    case ParameterKind::kIndex:
      SetGlass(lens, i, value, lens.abbe[i]);
      return;
    case ParameterKind::kAbbe:
      SetGlass(lens, i, lens.nd[i], value);
      return;
    case ParameterKind::kCurvature:
      break;
  }
  lens.curv[i] = value;
}

void ApplyChangeVector(LensSystem& lens, const OptimizationSettings& settings,
                       const Vector30& changeVector) {
  int k = 0;
  // Entries past what the vector holds are no change.
  auto next = [&k, &changeVector]() { return ++k <= kMaxUnknowns ? changeVector[k] : 0.0; };
  for (int i = 1; i <= LastSurfaceOf(lens); ++i) {
    if (settings.curvVariable[i]) lens.curv[i] = next() + lens.curv[i];
    if (settings.separationVariable[i]) lens.separation[i] = next() + lens.separation[i];
    if (!settings.ndVariable[i] && !settings.abbeVariable[i]) continue;
    const double candidateNd = settings.ndVariable[i] ? next() + lens.nd[i] : lens.nd[i];
    const double candidateAbbe = settings.abbeVariable[i] ? next() + lens.abbe[i] : lens.abbe[i];
    double abbe = lens.abbe[i], nd = lens.nd[i];
    MoveGlassWithinBoundary(candidateAbbe, candidateNd, abbe, nd);
    SetGlass(lens, i, nd, abbe);
  }
}

double ErrorFunction(const Vector30& aberrationVector, int16_t aberrationCount) {
  double sum = 0.0;
  for (int k = 1; k <= std::min<int>(aberrationCount, kMaxUnknowns); ++k)
    sum = sum + aberrationVector[k] * aberrationVector[k];
  return sum;
}

namespace {

OptimizationResult Iterate(LensSystem& lens, const OptimizationSettings& settings,
                           const ParameterList& parameters, OptimizationObserver& observer,
                           const AberrationEvaluator& evaluate, BaseSystem& base) {
  OptimizationResult result;
  auto finish = [&](OptimizationOutcome outcome, double error) {
    result.outcome = outcome;
    result.error = error;
    return result;
  };

  double dampingFactor = 0.0;
  Vector30 a0{};
  int16_t m = 0;
  double previousError = 0.0;
  if (!Measure(lens, settings, evaluate, a0, m, previousError)) {
    base.Restore(lens);
    return finish(OptimizationOutcome::kNotMeasurable, 0.0);
  }
  base.Capture(lens);  // with the image distance the measurement wrote
  result.lowestError = previousError;
  result.lowestSystem = lens;
  observer.Started(previousError, a0, m);

  const int16_t n = parameters.parameterCount;
  for (;;) {
    // Jacobian by forward differences, one column per parameter.
    Matrix30 jacobian{};
    for (int j = 1; j <= n; ++j) {
      const Parameter& parameter = parameters.items[j - 1];
      const double remembered = ParameterValue(lens, parameter);
      SetParameterValue(lens, parameter, remembered + derivativeStep);
      Vector30 a1{};
      int16_t count = 0;
      double stepError = 0.0;
      // A stepped system that cannot be measured leaves its column zero: the parameter sits
      // this iteration out.
      const bool measured = Measure(lens, settings, evaluate, a1, count, stepError);
      observer.ParameterStepped(parameter, a1, m);
      if (measured && count == m)
        for (int k = 1; k <= m; ++k) jacobian[k][j] = (a1[k] - a0[k]) / derivativeStep;
      SetParameterValue(lens, parameter, remembered);
    }
    observer.JacobianFormed(jacobian, m, n);

    Vector30 constantVector{};
    for (int j = 1; j <= n; ++j) {
      double sum = 0.0;
      for (int k = 1; k <= m; ++k) sum = sum + jacobian[k][j] * a0[k];
      constantVector[j] = -sum;
    }
    observer.ConstantVectorFormed(constantVector, n);

    Matrix30 coefficientMatrix{};
    for (int e = 1; e <= n; ++e) {
      for (int a = 1; a <= n; ++a) {
        double sum = 0.0;
        for (int k = 1; k <= m; ++k) sum = sum + jacobian[k][e] * jacobian[k][a];
        coefficientMatrix[a][e] = sum;
      }
    }
    AddToDiagonal(coefficientMatrix, n, dampingFactor);

    // Three trial solutions at damping 0, 0.01 and 0.02, each undone after it is measured.
    auto trialError = [&]() {
      ApplyChangeVector(lens, settings, SolveForChange(n, coefficientMatrix, constantVector));
      Vector30 trial{};
      int16_t count = 0;
      double error = 0.0;
      const bool measured = Measure(lens, settings, evaluate, trial, count, error) &&
                            ParametersFinite(lens, parameters);
      base.Restore(lens);
      return measured ? error : kUnmeasurable;
    };
    const double phi1 = trialError();
    AddToDiagonal(coefficientMatrix, n, dampingStep);
    const double phi2 = trialError();
    AddToDiagonal(coefficientMatrix, n, dampingStep);
    const double phi3 = trialError();

    // The minimum of the parabola through the three trial errors.
    const double d = (phi3 - 2 * phi2) + phi1;
    if (!std::isfinite(d)) {
      dampingFactor = kFallbackDamping;  // a trial system could not be measured
    } else if (d == 0) {
      dampingFactor = kFallbackDamping;
    } else {
      dampingFactor = ((phi1 - phi2) / d) * dampingStep + dampingFactor;
      if (!std::isfinite(dampingFactor)) dampingFactor = kFallbackDamping;
    }
    if (dampingFactor < 0 || d < 0) dampingFactor = 0.0;

    for (int e = 1; e <= n; ++e)
      coefficientMatrix[e][e] = (coefficientMatrix[e][e] - 2 * dampingStep) + dampingFactor;
    observer.CoefficientMatrixFormed(coefficientMatrix, n);

    const Vector30 changeVector = SolveForChange(n, coefficientMatrix, constantVector);
    ++result.iterationNumber;
    observer.ChangeVectorFormed(changeVector, n);
    ApplyChangeVector(lens, settings, changeVector);
    observer.ParametersChanged(lens, parameters);

    // The changed system becomes the new base, unless it cannot be measured.
    double error = 0.0;
    if (!ParametersFinite(lens, parameters) || !Measure(lens, settings, evaluate, a0, m, error)) {
      base.Restore(lens);
      --result.iterationNumber;
      Measure(lens, settings, evaluate, a0, m, error);
      return finish(OptimizationOutcome::kDegenerateStep, previousError);
    }
    base.Capture(lens);
    if (error < result.lowestError) {
      result.lowestIteration = result.iterationNumber;
      result.lowestError = error;
      result.lowestSystem = lens;
    }

    const double change = error - previousError;
    observer.IterationDone({result.iterationNumber, error, change, dampingFactor});
    previousError = error;
    dampingFactor = 0.0;

    if (settings.automaticIteration) {
      if (std::fabs(change) < settings.errorChangeLimit)
        return finish(OptimizationOutcome::kErrorChangeLimit, error);
      if (result.iterationNumber >= settings.maxIterations)
        return finish(OptimizationOutcome::kMaxIterations, error);
    } else if (!observer.AttemptAnotherIteration()) {
      return finish(OptimizationOutcome::kDeclined, error);
    }
  }
}

}  // namespace

OptimizationResult RunDampedLeastSquares(LensSystem& lens, const OptimizationSettings& settings,
                                         OptimizationObserver& observer,
                                         const AberrationEvaluator& evaluate) {
  const ParameterList parameters = ListParameters(lens, settings);
  if (parameters.parameterCount == 0 || parameters.parameterCount > kMaxUnknowns) {
    OptimizationResult refused;
    refused.outcome = parameters.parameterCount == 0 ? OptimizationOutcome::kNoVariables
                                                     : OptimizationOutcome::kTooManyVariables;
    refused.lowestSystem = lens;
    return refused;
  }
  BaseSystem base(lens);
  try {
    return Iterate(lens, settings, parameters, observer, evaluate, base);
  } catch (...) {
    // A signal that arrives while the run shows or prints something unwinds from the middle of
    // an iteration, perhaps with a parameter stepped or a change not yet measured: the lens goes
    // back to the last completed iteration before the program ends or saves it.
    base.Restore(lens);
    throw;
  }
}

}  // namespace lumivane
