#pragma once
// A designer's optimization problem: what the image should be (operands, each a measured
// quantity with its fields, wavelengths, target and weight), what may change (variables, each
// with optional bounds), the physical limits the result must keep (constraints) and the gaps
// whose glass may be exchanged for another of the catalogue.
//
// The merit is the sum of the squares of the residuals.  An operand gives one residual
// sqrt(weight) (value - target), except the rms spot radius and the rms wavefront error with a
// target of 0, which give one residual per ray: each ray's offset from the centroid, or its
// optical path difference less the fitted piston and tilt, scaled so that their squares sum to
// weight x rms^2.  The least-squares solver then sees how each ray moves with each variable,
// which it uses far better than the one number their rms would be.

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/lens/lens_system.h"
#include "core/wave/optical_path.h"

namespace lumivane {

// What an operand measures.
enum class OperandKind : uint8_t {
  kRmsSpot,        // rms radius of the spot about its centroid, lens units
  kRmsWavefront,   // rms wavefront error with piston and tilt removed, waves
  kMtfTangential,  // diffraction MTF at a frequency, bars across the meridional direction
  kMtfSagittal,    // the same for bars across the sagittal direction
  kFocalLength,    // effective (rear) focal length
  kBackFocus,      // from the last surface to the rear focal point
  kTotalLength,    // from surface 1 to the image plane (the focus shift included)
  kAberration,     // one entry of the Seidel-style aberration vector (core/optimize)
};
inline constexpr int kOperandKinds = 8;

enum class VariableKind : uint8_t {
  kCurvature,   // curv of a surface
  kSeparation,  // the gap after a surface (not the last: the image distance is located)
  kFocus,       // lens.focusShift: the image plane from the located paraxial image
  kIndex,       // nd of a model glass, kept inside the glass map
  kAbbe,        // V of a model glass, kept inside the glass map
  kConic,       // conic constant of a surface
  kAspheric,    // one even aspheric coefficient (term 0..7 for r^2..r^16)
};
inline constexpr int kVariableKinds = 7;

// A name (as the setup file writes it) and a line saying what it measures or changes, for the
// lists a screen and the documentation show.
struct KindText {
  std::string_view name;
  std::string_view description;
};
KindText DescribeOperandKind(OperandKind kind);
KindText DescribeVariableKind(VariableKind kind);

// The wavelengths an operand is measured at: all three weighted by lens.bandWeights, or one.
enum class BandChoice : uint8_t { kAll, kShort, kMiddle, kLong };

// A field point of an operand: a fraction of the object size clrad[0] (1 its edge) and how much
// it counts against the operand's other fields.
struct WeightedField {
  double relative = 0;
  double weight = 1;
};

struct Operand {
  OperandKind kind = OperandKind::kRmsSpot;
  std::vector<WeightedField> fields = {{0, 1}};
  BandChoice bands = BandChoice::kAll;
  double target = 0;
  double weight = 1;
  double frequency = 0;  // the MTF's, cycles per lens unit
  int gridSize = 12;     // pupil grid points across (spot, wavefront, MTF)
  int aberration = 1;    // the AberrationKind of kAberration (1..8)
};

inline constexpr double kNoBound = std::numeric_limits<double>::infinity();

struct Variable {
  VariableKind kind = VariableKind::kCurvature;
  int surface = 1;  // the surface, or for a glass or separation the gap after it
  int term = 0;     // kAspheric: 0..7 for the coefficient of r^2..r^16
  double lower = -kNoBound;
  double upper = kNoBound;
};

// Limits on the system, each off at 0.  Centre thicknesses are held as bounds on the
// separation variables; edge thicknesses (at the smaller clear radius of a gap's two surfaces)
// and the total length as penalty residuals that are 0 while the limit is kept.
struct Constraints {
  double minGlassCentre = 0;
  double minGlassEdge = 0;
  double minAirCentre = 0;
  double minAirEdge = 0;
  double maxTotalLength = 0;
};

// A gap whose glass may be exchanged for a catalogue glass nearest it on the glass map.
struct GlassChoice {
  int gap = 1;
  std::string maker;   // only this maker's glasses; empty: any
  int candidates = 6;  // how many of the nearest glasses each pass tries
};

struct DesignProblem {
  std::vector<Operand> operands;
  std::vector<Variable> variables;
  Constraints constraints;
  std::vector<GlassChoice> glasses;
  LengthUnit unit = LengthUnit::kMillimetre;  // of the lens data, for the wavelengths
};

// A short label of an operand ("rms-spot", "aberration spherical") and of a variable
// ("curvature 3", "aspheric 2 r^4").
std::string OperandLabel(const Operand& operand);
std::string VariableLabel(const Variable& variable);
// The name of aberration entry 1..8 as the setup file writes it ("spherical", "coma", ...).
std::string_view AberrationName(int kind);

// The merit of a system.
struct OperandValue {
  bool valid = false;       // false where nothing could be measured (no ray arrived)
  double value = 0;         // the quantity itself (over the fields and bands, weighted)
  double contribution = 0;  // the sum of the squares of its residuals
};

struct MeritEvaluation {
  bool ok = false;  // false: the system could not be imaged (no paraxial image, no stop)
  double merit = 0;
  double penalty = 0;  // the constraints' part of the merit
  std::vector<double> residuals;
  std::vector<OperandValue> operands;
};

// Measures `lens` (its image is located by ImageSystem first, the rays taken at its focus
// shift from there), the constraints' residuals scaled by sqrt(penaltyWeight).  On `threads`
// threads at most (0: all); called from a task of the shared pool it stays on its thread.
MeritEvaluation EvaluateMerit(const DesignProblem& problem, const LensSystem& lens,
                              double penaltyWeight = 1.0E4, int threads = 0);

// The constraints' measures of a system, for checking a result: the least margin by which each
// limit is kept (negative where it is broken), +infinity for a limit that is off or has nothing
// to measure.
struct ConstraintMargins {
  double glassCentre = kNoBound;
  double glassEdge = kNoBound;
  double airCentre = kNoBound;
  double airEdge = kNoBound;
  double totalLength = kNoBound;
  double Least() const;
};
ConstraintMargins MeasureConstraints(const Constraints& constraints, const LensSystem& lens);

// The total length of `lens`: from surface 1 to its image plane (the located image moved by
// the focus shift).
double TotalLength(const LensSystem& lens);

// The variables' values in `lens`, and `base` with them set.  An index or Abbe value moves the
// glass of its gap from where it is in `base` towards the asked-for point, stopping on the
// glass map's boundary (MoveGlassWithinBoundary); the gap then holds a model glass.
std::vector<double> ReadVariables(const DesignProblem& problem, const LensSystem& lens);
LensSystem ApplyVariables(const DesignProblem& problem, const LensSystem& base,
                          std::span<const double> values);

// Each variable's bounds with the centre-thickness constraints folded into the separations':
// a separation of glass at least minGlassCentre, of air at least minAirCentre (for a gap that
// runs backwards after a mirror, at most minus that).
void VariableBounds(const DesignProblem& problem, const LensSystem& lens,
                    std::vector<double>& lower, std::vector<double>& upper);
// A typical size of each variable in `lens`, for the difference steps and the spread of a
// global search: of its kind at the scale of the system's clear radii.
std::vector<double> TypicalSizes(const DesignProblem& problem, const LensSystem& lens);

// Whether gap i holds glass (not air) for the thickness limits.
bool GapIsGlass(const LensSystem& lens, int i);

}  // namespace lumivane
