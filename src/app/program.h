#pragma once
// The program's life: the title screen, the main menu loop and the quit question.

#include <string>
#include <vector>

#include "screens/session.h"

namespace lumivane {

// How the program was started: with a file already loaded into the session (by the same
// loader as "Load a system from disk"), and what reading it adjusted.
struct ProgramStart {
  std::string file;
  std::vector<std::string> notes;
};

// Title screen, then the notes of a start file if any, then the main menu until its Quit
// item; returns when the program is to end.
void RunProgram(Session& session, const ProgramStart& start = {});
void QuitProgram(Session& session);

inline constexpr const char* kProgramName = "Lumivane";
// The program's version, the project version of the build (CMakeLists.txt).
const char* ProgramVersion();

}  // namespace lumivane
