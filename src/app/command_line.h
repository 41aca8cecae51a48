#pragma once
// The command line: which mode the program runs in and with what.

#include <string>
#include <string_view>
#include <vector>

namespace lumivane {

struct CommandLine {
  enum class Mode {
    kInteractive,  // the screens; `files` holds the file to start with, if any
    kHelp,
    kVersion,
    kConvert,  // files: IN, OUT
    kVerify,   // files: the samples' directory, if given
    kUsageError,
  };
  Mode mode = Mode::kInteractive;
  std::vector<std::string> files;
  std::string error;  // for kUsageError: the first line of the message
};

// Reads the arguments after the program's name.  An argument that starts with '-' is an option
// (--help, --version) unless it follows "--"; any other option is a usage error that names it.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The text --help prints and usage errors follow with.
std::string UsageText();

}  // namespace lumivane
