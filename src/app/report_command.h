#pragma once
// `lumivane report`: every analysis of a system without a screen, as text or as an HTML page.

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "app/report.h"

namespace lumivane {

// Runs the report with the arguments after "report", writing to `out` and `err`, and returns the
// exit status: 0 done, 1 a file that cannot be read or written, an output that is the system
// file itself, or a system the analyses refuse (its message on `err`), 2 a usage error (the bad
// argument named in the first line of `err`, the usage after it).  Every file it writes (the
// page, the pictures) is replaced whole or not at all; the pictures in a directory replace a
// symbolic link of their name rather than write through it.
int RunReportCommand(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err);

// The report's settings given as the command line's options and their values ("--field",
// "0,0.7,1"), read as the command line reads them, the outputs (--html, --json, --svg, --png,
// --pdf) excepted: for a report made without the command line (the Python module).  False with
// the problem, in the command line's words, for an option it does not know or a bad value.
bool ParseReportSettings(const std::vector<std::pair<std::string, std::string>>& settings,
                         ReportOptions& options, std::string& problem);

// The usage of the report, which `lumivane report --help` prints.
const std::string& ReportUsage();

}  // namespace lumivane
