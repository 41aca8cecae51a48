#pragma once
// The command line: which mode the program runs in and with what.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace lumivane {

class DescriptorOutput;

struct CommandLine {
  enum class Mode {
    kInteractive,  // the screens; `files` holds the file to start with, if any
    kHelp,
    kVersion,
    kConvert,  // files: IN, OUT
    kVerify,   // files: the samples' directory, if given
    kReport,   // arguments: everything after "report", its options and its file
    // arguments: everything after "optimize", its files and options
    kOptimize,
    kTolerance,  // arguments: everything after "tolerance"
    kUsageError,
  };
  Mode mode = Mode::kInteractive;
  std::vector<std::string> files;
  std::vector<std::string> arguments;
  std::string error;  // for kUsageError: the first line of the message
};

// Reads the arguments after the program's name.  An argument that starts with '-' is an option
// (--help, --version) unless it follows "--"; any other option is a usage error that names it.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// Writes one line of complaint to `err`: "lumivane: problem", or "lumivane report: problem" for
// the mode "report".  A file name (or a glass name read from a file) may hold line ends and
// terminal escapes: they are written as visible escapes, so the line stays one line of text.
void Complain(std::ostream& err, std::string_view mode, std::string_view problem);

// The text --help prints and usage errors follow with.
std::string UsageText();

// Runs a mode that needs no screen (help, version, a usage error, convert, verify, report),
// writing to `out` and `err`, and returns its exit status.  Not for kInteractive.
int RunCommand(const CommandLine& command, std::ostream& out, std::ostream& err);

// Ends the output of a mode that needs no screen, which went to `out` and through it to
// `descriptor` (standard output; null for a stream of its own): both are flushed and the
// descriptor is closed, where a device reports the last of its write errors.  Returns `status`,
// or 1 with a message on `err` (the system's reason where known) when any of the output was lost
// (a full disk, an I/O error), so that a script does not take a cut report for a whole one.
int EndOutput(int status, std::ostream& out, DescriptorOutput* descriptor, std::ostream& err);

}  // namespace lumivane
