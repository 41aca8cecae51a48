#pragma once
// The designer's optimizer on screen: image-quality operands, variables with bounds, the
// thickness and length limits, the glasses to exchange and the global search, each listed with
// what it measures; a run with its progress, its result tables and the question whether to
// keep the new system.  F3 at the optimization menu opens it (row 25 says so).

#include <string>
#include <string_view>

#include "core/design/design_problem.h"
#include "core/design/design_search.h"
#include "core/design/design_setup.h"
#include "screens/session.h"
#include "ui/menu.h"

namespace lumivane {

inline constexpr std::string_view kDesignHint = "F3 design optimization";

// The DESIGN OPTIMIZATION menu; what it sets stays in session.design.
void DesignOptimizationMenu(Session& session);

// One line of an operand's list (the words of its statement: "rms-spot  fields 0 0.7 1  band
// all  grid 12  weight 1  target 0"), of a variable's ("curvature 3  min -0.1  max 0.1") and
// of a glass to exchange ("gap 3  maker SCHOTT  candidates 8").
std::string OperandListText(const Operand& operand);
std::string VariableListText(const Variable& variable);
std::string GlassListText(const GlassChoice& choice);

// clang-format off
inline constexpr MenuTable designMenu = MakeMenu({
    "Operands. . . . . . . . . . . . .",
    "Variables . . . . . . . . . . . .",
    "Constraints . . . . . . . . . . .",
    "Glass exchange. . . . . . . . . .",
    "Search and budget . . . . . . . .",
    "Read a setup file",
    "Write a setup file",
    "Perform design optimization",
    "Quit (return to optimization menu)"});
inline constexpr int designMenuColumn = 20;
inline constexpr int designValueColumn = 54;

inline constexpr MenuTable designOperandMenu = MakeMenu({
    "Add an operand",
    "Delete an operand",
    "Next page of the list",
    "Units of the lens data. . . . . .",
    "Quit (return to design menu)"});

inline constexpr MenuTable designVariableMenu = MakeMenu({
    "Add variables",
    "Delete a variable",
    "Next page of the list",
    "Quit (return to design menu)"});

inline constexpr MenuTable designGlassMenu = MakeMenu({
    "Add a gap",
    "Delete a gap",
    "Quit (return to design menu)"});

// Each kind with the line that says what it measures beside it (kOperandKinds, then Quit).
inline constexpr MenuTable operandKindMenu = MakeMenu({
    "Spot radius (rms)",
    "Wavefront (rms)",
    "Tangential MTF",
    "saGittal MTF",
    "Focal length",
    "Back focus",
    "total Length",
    "Aberration entry",
    "Quit (add none)"});
inline constexpr MenuTable variableKindMenu = MakeMenu({
    "Curvature",
    "Separation",
    "Focus (image)",
    "Index (nd)",
    "Abbe value",
    "coNic constant",
    "asPheric term",
    "Quit (add none)"});
// The entries of the Seidel-style aberration vector, with the key letters of the aberration
// selection menu.
inline constexpr MenuTable aberrationKindMenu = MakeMenu({
    "spherical Aberration",
    "tangential Coma",
    "Sagittal astigmatism",
    "Tangential astigmatism",
    "Distortion",
    "aXial color",
    "Lateral color",
    "Marginal chromatic",
    "Quit (add none)"});
inline constexpr int kindMenuColumn = 2;
inline constexpr int kindDescriptionColumn = 21;
inline constexpr int aberrationDescriptionColumn = 26;

inline constexpr MenuTable designConstraintMenu = MakeMenu({
    "Glass centre thickness, least . .",
    "glass Edge thickness, least . . .",
    "Air centre thickness, least . . .",
    "aIr edge thickness, least . . . .",
    "total Length, most. . . . . . . .",
    "Quit (return to design menu)"});

inline constexpr MenuTable designSearchMenu = MakeMenu({
    "Starts of the global search . . .",
    "sEed of the starts. . . . . . . .",
    "sPread of the starts. . . . . . .",
    "iteRations of each start. . . . .",
    "Iteration limit . . . . . . . . .",
    "tOlerance (relative change) . . .",
    "eValuation budget . . . . . . . .",
    "Time budget (seconds) . . . . . .",
    "Quit (return to design menu)"});
// clang-format on

}  // namespace lumivane
