#pragma once
// `lumivane optimize SETUP LENS -o OUT`: the designer's optimizer without a screen, run from a
// text setup (docs/optimization-setup.md).

#include <iosfwd>
#include <string>
#include <vector>

namespace lumivane {

// Runs the optimization with the arguments after "optimize": its progress to `err` as it goes,
// the final tables (merit before and after, each operand, each variable) to `out`, and the
// result to OUT in the format its name asks for, replaced whole, only when the run ends
// normally (converged, or its iterations or budget spent).  Returns the exit status: 0 done,
// 1 a file that cannot be read or written, a setup line that is refused (named with its
// number), or a system that cannot be measured; 2 a usage error.
int RunOptimizeCommand(const std::vector<std::string>& arguments, std::ostream& out,
                       std::ostream& err);

// The usage of the command, which `lumivane optimize --help` prints.
const std::string& OptimizeUsage();

}  // namespace lumivane
