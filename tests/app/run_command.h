#pragma once
// The program's modes without a screen, run in the test's own process as `main` runs them: the
// exit status and what went to standard output and standard error.

#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace lumivane {

struct Outcome {
  int status = 0;
  std::string out;
  std::string err;
};

// The program's command line after its name.
inline Outcome Lumivane(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  Outcome run;
  run.status = RunCommand(ParseCommandLine(args), out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

inline std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace lumivane
