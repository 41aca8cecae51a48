#pragma once
// Damped least-squares improvement of the lens: the variable parameters, the forward-difference
// Jacobian of the aberration vector, the damped normal equations with the damping chosen from
// three trial solutions, and the change applied with every variable glass kept inside the
// glass-map region.  The lens is changed in place; nothing here prints or reads keys: what a
// run shows and prints goes through an OptimizationObserver.

#include <array>
#include <cstdint>
#include <functional>

#include "core/lens/lens_system.h"
#include "core/optimize/linear_solver.h"
#include "core/optimize/optimization_settings.h"

namespace lumivane {

// Finite-difference increment, the same for every kind of parameter.
inline constexpr double derivativeStep = 5.0E-5;
// Spacing of the three trial damping values 0, 0.01 and 0.02.
inline constexpr double dampingStep = 0.01;
// The damping taken when the trial errors give no usable curvature.
inline constexpr double kFallbackDamping = 10.0;

enum class ParameterKind : uint8_t { kCurvature, kSeparation, kIndex, kAbbe };

struct Parameter {
  ParameterKind kind = ParameterKind::kCurvature;
  int16_t surface = 1;
};

// The variable parameters in parameter order: surfaces ascending, and within a surface
// curvature, separation, index, Abbe value.  May hold more than the matrices take.
struct ParameterList {
  std::array<Parameter, 4 * kMaxLastSurface> items{};
  int16_t parameterCount = 0;
};

ParameterList ListParameters(const LensSystem& lens, const OptimizationSettings& settings);

// The lens value a parameter stands for: curv, separation, nd or abbe of its surface.
double ParameterValue(const LensSystem& lens, const Parameter& parameter);
// Sets that value; an index or Abbe value goes through SetGlass, so the glass's derived indices
// follow it.
void SetParameterValue(LensSystem& lens, const Parameter& parameter, double value);

// Adds the change vector (in parameter order) to the variable parameters of the lens; a glass
// whose new place would lie outside the glass-map region stops on its boundary.  Refreshes the
// dispersion of every glass it moves.
void ApplyChangeVector(LensSystem& lens, const OptimizationSettings& settings,
                       const Vector30& changeVector);

// Sum of the squares of entries 1..count.
double ErrorFunction(const Vector30& aberrationVector, int16_t aberrationCount);

// Measures the lens: fills the aberration vector and its count, false when the system cannot
// be measured at all.  It may rewrite the lens data the way measuring does (the paraxial image
// distance into the last separation).
using AberrationEvaluator =
    std::function<bool(LensSystem&, const OptimizationSettings&, Vector30&, int16_t&)>;

// What one completed iteration leaves for the status screen and the error-function block.
struct IterationSummary {
  int16_t iterationNumber = 0;
  double error = 0;   // error function of the new base system
  double change = 0;  // error minus the previous error
  double dampingFactor = 0;
};

// The points of a run at which something is shown or printed.  Every hook does nothing unless
// overridden.
class OptimizationObserver {
 public:
  virtual ~OptimizationObserver() = default;
  // The starting system has been measured.
  virtual void Started(double /*error*/, const Vector30& /*a0*/, int16_t /*m*/) {}
  // A parameter has been stepped by derivativeStep and the lens measured again.
  virtual void ParameterStepped(const Parameter& /*parameter*/, const Vector30& /*a1*/,
                                int16_t /*m*/) {}
  virtual void JacobianFormed(const Matrix30& /*jacobian*/, int16_t /*m*/, int16_t /*n*/) {}
  virtual void ConstantVectorFormed(const Vector30& /*c*/, int16_t /*n*/) {}
  // The coefficient matrix with the chosen damping on its diagonal.
  virtual void CoefficientMatrixFormed(const Matrix30& /*a*/, int16_t /*n*/) {}
  virtual void ChangeVectorFormed(const Vector30& /*x*/, int16_t /*n*/) {}
  // The change has been applied: the lens holds the new parameter values.
  virtual void ParametersChanged(const LensSystem& /*lens*/, const ParameterList& /*list*/) {}
  virtual void IterationDone(const IterationSummary& /*summary*/) {}
  // Asked after every iteration when the iteration is not automatic.
  virtual bool AttemptAnotherIteration() { return false; }
};

enum class OptimizationOutcome : uint8_t {
  kNoVariables,       // no variable is selected: there is nothing to optimize, nothing was done
  kTooManyVariables,  // more variables than the matrices hold: nothing was done
  kNotMeasurable,     // the starting system cannot be measured: nothing was done
  kErrorChangeLimit,  // automatic: the error changed by less than the limit
  kMaxIterations,     // automatic: the iteration count reached its maximum
  kDeclined,          // the user answered No to another iteration
  kDegenerateStep,    // the last change gave a system that cannot be measured: it was undone
};

struct OptimizationResult {
  OptimizationOutcome outcome = OptimizationOutcome::kDeclined;
  int16_t iterationNumber = 0;  // iterations completed and kept in the lens
  double error = 0;             // error function of the lens as it is left
  // A run does not always end where its error function was lowest (a step may make the system
  // worse before the change limit or the maximum ends the run): the system of the lowest error
  // met, the start counting as iteration 0, the first one when several are equal.
  int16_t lowestIteration = 0;
  double lowestError = 0;
  LensSystem lowestSystem;  // as it stood after that iteration, measured (once a start was)
};

// True when the run left the lens with a higher error function than one it reached before.
inline bool EndedAboveItsLowest(const OptimizationResult& result) {
  return result.error > result.lowestError;
}

// Runs the damped least-squares iteration on `lens` until a stop rule holds.  The lens keeps
// the parameters of the last completed iteration, the object distance separation[0] is left as
// it was, and every variable glass ends inside the glass-map region.  With no variable, or more
// than the matrices hold, nothing is measured or changed.
OptimizationResult RunDampedLeastSquares(LensSystem& lens, const OptimizationSettings& settings,
                                         OptimizationObserver& observer,
                                         const AberrationEvaluator& evaluate);

}  // namespace lumivane
