#pragma once
// The result of a designer's optimization as tables: each operand before and after with its
// share of the merit, and each variable before and after with its bounds.  The command line
// prints them; a screen can show the same tables.

#include "core/design/design_problem.h"
#include "core/design/design_search.h"
#include "core/table/table.h"

namespace lumivane {

// The merit before and after, the evaluations and why the run stopped, then one row per
// operand: its label, its fields, target and weight, its value before and after and its part
// of the merit after.
Table DesignOperandTable(const DesignProblem& problem, const DesignResult& result);

// One row per variable: its label, its value in `start` and in the result, and its bounds
// (blank where it has none).  The glasses exchanged follow as notes.
Table DesignVariableTable(const DesignProblem& problem, const LensSystem& start,
                          const DesignResult& result);

// The lines of a table as the printer writes them, the headings first.
std::string DesignTableText(const Table& table);

}  // namespace lumivane
