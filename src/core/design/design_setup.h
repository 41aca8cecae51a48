#pragma once
// The text setup of a designer's optimization (docs/optimization-setup.md): one statement a
// line, words separated by blanks, '#' to the end of a line a comment.
//
//   units mm                                   mm, cm or in: the lens data's length unit
//   operand rms-spot fields 0 0.7 1 weights 1 1 1 band all grid 12 weight 1 target 0
//   operand focal-length target 50 weight 100
//   operand aberration spherical weight 10
//   variable curvature 1-6 min -0.2 max 0.2    surfaces as numbers or ranges
//   variable focus min -1 max 1
//   constraint min-glass-edge 1                or min-glass-centre, min-air-centre,
//                                              min-air-edge, max-length
//   glass 3 maker SCHOTT candidates 8          exchange gap 3's glass for catalogue glasses
//   search starts 32 seed 7 spread 0.25 iterations 15
//   budget iterations 50 evaluations 20000 seconds 60 tolerance 1e-6

#include <string>
#include <string_view>

#include "core/design/design_problem.h"
#include "core/design/design_search.h"

namespace lumivane {

struct DesignSetup {
  DesignProblem problem;
  DesignSettings settings;
};

struct DesignSetupParse {
  bool ok = false;
  DesignSetup setup;
  std::string error;  // "line 7: unknown operand kind 'rms'"
};

// Reads a setup for `lens`, whose surfaces and glasses the statements are checked against
// (a surface that does not exist, an index variable of a mirror's gap, a glass exchange of an
// air gap are refused with their line).
DesignSetupParse ParseDesignSetup(std::string_view text, const LensSystem& lens);

// The setup's statements that give `problem` and `settings` back when read: one statement a
// line, every number written so that it reads back exactly.  The search line is left out while
// the global search is off.
std::string DesignSetupText(const DesignProblem& problem, const DesignSettings& settings);

// The words of one statement after its first word, groups parted by `gap` (a blank in a file,
// two on a screen's list): an operand's ("rms-spot fields 0 0.7 1 band all grid 12 weight 1
// target 0"), a variable's ("curvature 3 min -0.1 max 0.1") and a glass exchange's ("3 maker
// SCHOTT candidates 8").
std::string OperandSetupWords(const Operand& operand, std::string_view gap);
std::string VariableSetupWords(const Variable& variable, std::string_view gap);
std::string GlassSetupWords(const GlassChoice& choice, std::string_view gap);

// A number as the setup writes it: the shortest digits that read back as the same double.
std::string DesignSetupNumber(double value);

// The limits of Constraints by the names of their statements, in the order a setup lists them.
struct DesignConstraint {
  std::string_view name;
  double Constraints::*value;
};
inline constexpr DesignConstraint kDesignConstraints[] = {
    {"min-glass-centre", &Constraints::minGlassCentre},
    {"min-glass-edge", &Constraints::minGlassEdge},
    {"min-air-centre", &Constraints::minAirCentre},
    {"min-air-edge", &Constraints::minAirEdge},
    {"max-length", &Constraints::maxTotalLength},
};

// The operands measured over the pupil, at fields and wavelengths, and the MTF's two.
inline bool IsMtfOperand(OperandKind kind) {
  return kind == OperandKind::kMtfTangential || kind == OperandKind::kMtfSagittal;
}
inline bool OverThePupil(OperandKind kind) {
  return kind == OperandKind::kRmsSpot || kind == OperandKind::kRmsWavefront || IsMtfOperand(kind);
}

}  // namespace lumivane
