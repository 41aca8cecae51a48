#pragma once
// The screens of the analyses.  An analysis with a dialogue of its own (a ray to give, a field
// to choose) has its own screen, named here by the analysis; any other is shown by the screen
// they share: its parts' tables in turn, each with the question that offers its printout and
// its picture behind F2.

#include "core/analysis/analysis.h"
#include "screens/session.h"
#include "ui/menu.h"

namespace lumivane {

// Runs the screen of `analysis`.
void RunAnalysisScreen(Session& session, const Analysis& analysis);
// The screen shared by the analyses without a dialogue: the parts of the session's lens with
// its image located, computed with the report's settings at the axis.
void ShowAnalysis(Session& session, const Analysis& analysis);

}  // namespace lumivane
