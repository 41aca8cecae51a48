#pragma once
// The program's life: the title screen, the main menu loop and the quit question.

#include "screens/session.h"

namespace lumivane {

// Title screen, then the main menu until its Quit item; returns when the program is to end.
void RunProgram(Session& session);
void QuitProgram(Session& session);

inline constexpr const char* kProgramName = "Lumivane";
// The program's version, the project version of the build (CMakeLists.txt).
const char* ProgramVersion();

}  // namespace lumivane
