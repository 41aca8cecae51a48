#pragma once
// What the optimizer (variables, weights, targets, controls) keeps between visits, for the whole
// run.  Nothing outside the optimizer reads or writes it, and it is never saved with a system:
// flags of surfaces that no longer exist keep their values and come back if the system grows.

#include <array>
#include <cstdint>

#include "core/lens/lens_system.h"

namespace lumivane {

// The aberrations that can enter the aberration vector, in the order of the vector.
enum AberrationKind : int {
  kSphericalAberration = 1,
  kTangentialComa,
  kSagittalAstigmatism,
  kTangentialAstigmatism,
  kDistortion,
  kAxialColor,
  kLateralColor,
  kMarginalChromatic,
};
inline constexpr int kAberrationKinds = 8;

// The blocks the optimizer can print while it runs, in the order of the output menu.
enum OutputSwitch : int {
  kErrorFunctionOutput = 1,
  kAberrationVectorOutput,
  kModifiedVectorsOutput,
  kJacobianOutput,
  kConstantVectorOutput,
  kCoefficientMatrixOutput,
  kChangeVectorOutput,
  kParameterVectorOutput,
};
inline constexpr int kOutputSwitches = 8;

// Per-surface flags, indexed by surface number 1..25 (entry 0, the object, never varies).
using SurfaceFlags = std::array<bool, kMaxLastSurface + 1>;

struct OptimizationSettings {
  SurfaceFlags curvVariable{};
  SurfaceFlags separationVariable{};
  SurfaceFlags ndVariable{};
  SurfaceFlags abbeVariable{};
  std::array<double, kAberrationKinds + 1> aberrationWeight{};  // 1..8
  double focalLengthWeight = 0.0;                               // 0.0: no focal-length entry
  double targetFocalLength = 0.0;
  std::array<bool, kOutputSwitches + 1> outputSwitch{};  // 1..8
  double errorChangeLimit = 1.0E-8;
  int16_t maxIterations = 25;
  bool automaticIteration = true;
};

}  // namespace lumivane
