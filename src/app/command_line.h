#pragma once
// The modes of the program that run without a screen: `lumivane report` and `lumivane verify`.

#include <iosfwd>
#include <string_view>

namespace lumivane {

// What RunCommandLine returns when the arguments name no command-line mode: the caller goes on
// to the interactive program.
inline constexpr int kNotACommand = -1;

// Runs `report` or `verify` as argv[1] names it, writing to `out` and `err`, and returns the
// exit status: 0 done (for verify: every figure agrees), 1 a file that cannot be read or
// written, a system the analyses refuse, a figure that disagrees, 2 a usage error (the usage on
// `err`, the bad argument named in its first line).  kNotACommand when argv[1] is neither.
int RunCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err);

// The usage of the two modes, for --help.
std::string_view CommandLineUsage();

}  // namespace lumivane
