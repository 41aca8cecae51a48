#include "app/command_line.h"

#include <ostream>

#include "app/convert.h"
#include "app/optimize_command.h"
#include "app/program.h"
#include "app/report_command.h"
#include "app/tolerance_command.h"
#include "app/verify.h"
#include "core/text/utf8_text.h"
#include "platform/files.h"

// The examples/ directory of the source tree the program was built from, for `verify`.
#ifndef LUMIVANE_EXAMPLES_DIR
#define LUMIVANE_EXAMPLES_DIR "examples"
#endif

namespace lumivane {
namespace {

// One way of running the program, as the usage lists it: its synopsis and what it does.
struct ModeUsage {
  std::string_view synopsis;
  std::string_view description;
};

// The modes, in the order --help lists them.  A new mode (report) gets its line here and its
// case in ParseCommandLine.
constexpr ModeUsage kModes[] = {
    {"lumivane", "starts the program with an empty system"},
    {"lumivane FILE",
     "starts it with FILE loaded, as \"Load a system from disk\" would:\n"
     "a system file, a text prescription or a .zmx file, told by its content"},
    {"lumivane convert IN OUT",
     "converts the lens file IN to OUT, whose name gives the format: .txt a\n"
     "text prescription, .zmx a .zmx file, any other name a system file"},
    {"lumivane report [OPTIONS] FILE",
     "writes every analysis of FILE, without a screen, as one titled text\n"
     "report, or with --html OUT.html as one HTML page with its pictures,\n"
     "or with --json as one JSON document of every value; its options (the\n"
     "fields, wavelengths, focus, ...): lumivane report --help"},
    {"lumivane optimize SETUP LENS -o OUT",
     "optimizes LENS as the text file SETUP says (image-quality operands,\n"
     "variables with bounds, constraints, glass exchange, a global search),\n"
     "progress on standard error, the final tables on standard output, the\n"
     "result to OUT; the setup: lumivane optimize --help"},
    {"lumivane tolerance LENS TOLS [--trials N] [--seed S] [--shard I/K -o OUT]",
     "the sensitivity of LENS to the tolerances of TOLS and the statistics of\n"
     "Monte Carlo trials of made lenses; a shard of the trials to OUT, and\n"
     "`lumivane tolerance --merge FILES...` for the whole run's statistics;\n"
     "the options: lumivane tolerance --help"},
    {"lumivane verify [DIR]",
     "checks the sample systems in DIR (default: the examples/ directory of\n"
     "the source tree) against their published figures; exit status 0 when\n"
     "all agree"},
    {"lumivane --help", "shows this text"},
    {"lumivane --version", "shows the program's version"},
};

constexpr std::string_view kAbout =
    "Lumivane designs and analyses centred lens systems: paraxial optics, Seidel\n"
    "coefficients, exact skew-ray traces and damped least-squares optimization.\n"
    "It runs full-screen in a terminal of at least 80 columns and 25 rows.\n"
    "\n"
    "Keys: a menu item is chosen by its key letter, or with the Up and Down arrows\n"
    "and Enter; a yes/no question answers to y, n, Left, Right and Enter; numbers\n"
    "are typed and ended with Enter; Esc leaves a prompt without changing\n"
    "anything.  At a printer question F2 draws the table's picture (S in it saves\n"
    "it as SVG); at the exact ray tracing menu F3 opens the wave optics; at the\n"
    "modify menu F4 sets the system's three wavelengths (F, d and C to start\n"
    "with) and their weights; at the exact and wave optics menus F5 sets the\n"
    "focus (a shift from the paraxial image, or the best focus); at the wave\n"
    "optics menu F6 opens the wavefront figures (Zernike fit, encircled energy,\n"
    "figures against field and through focus), where F6 sets the figures' own\n"
    "frequencies and step; at the wave optics menu F7 runs the tolerances\n"
    "(sensitivity and Monte Carlo trials of made lenses); in the surface editor F4\n"
    "sets the surface's shape (a conic constant and aspheric terms), and its index\n"
    "prompt takes a glass name (N-BK7, SCHOTT:F2, AIR) or MIRROR.\n"
    "\n"
    "Printouts are appended to printer.txt in the directory where the program\n"
    "started, or to the file named by the environment variable LUMIVANE_PRINTER.\n"
    "Measured Fourier-transform plans are kept in $LUMIVANE_CACHE_DIR, else\n"
    "$XDG_CACHE_HOME/lumivane, else ~/.cache/lumivane.\n"
    "\n"
    "From Python, the module lumivane (built into build/python, when Python's\n"
    "development files and pybind11 are there) reads and writes the lens files,\n"
    "traces numpy arrays of rays and gives every analysis, the report as data,\n"
    "the optimizer and the tolerancing: PYTHONPATH=build/python python3 -c\n"
    "'import lumivane; help(lumivane)' (the README's \"Python\").\n"
    "\n"
    "Exit status: 0 on success, 1 when a file cannot be loaded or written (standard\n"
    "output too) or a check fails, 2 for a usage error.\n";

constexpr int kDescriptionIndent = 9;  // two more than the synopses

CommandLine UsageError(std::string error) {
  CommandLine command;
  command.mode = CommandLine::Mode::kUsageError;
  command.error = std::move(error);
  return command;
}

}  // namespace

void Complain(std::ostream& err, std::string_view mode, std::string_view problem) {
  err << "lumivane" << (mode.empty() ? "" : " ") << mode << ": " << EscapeControls(problem) << "\n";
}

std::string UsageText() {
  std::string text;
  for (const ModeUsage& mode : kModes) {
    text += (text.empty() ? "Usage: " : "       ") + std::string(mode.synopsis) + "\n";
    std::string_view description = mode.description;
    while (!description.empty()) {
      const size_t end = description.find('\n');
      text += std::string(kDescriptionIndent, ' ') + std::string(description.substr(0, end)) + "\n";
      description = end == std::string_view::npos ? "" : description.substr(end + 1);
    }
  }
  return text + "\n" + std::string(kAbout);
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  // The report reads its own options.
  if (!arguments.empty() && arguments[0] == "report") {
    CommandLine command;
    command.mode = CommandLine::Mode::kReport;
    command.arguments.assign(arguments.begin() + 1, arguments.end());
    return command;
  }
  // So does the optimizer.
  if (!arguments.empty() && arguments[0] == "optimize") {
    CommandLine command;
    command.mode = CommandLine::Mode::kOptimize;
    command.arguments.assign(arguments.begin() + 1, arguments.end());
    return command;
  }
  // So does the tolerance command.
  if (!arguments.empty() && arguments[0] == "tolerance") {
    CommandLine command;
    command.mode = CommandLine::Mode::kTolerance;
    command.arguments.assign(arguments.begin() + 1, arguments.end());
    return command;
  }
  std::vector<std::string> words;
  bool optionsEnded = false;
  size_t wordsBeforeSeparator = 0;  // a mode's name counts as one only before "--"
  for (const std::string& argument : arguments) {
    if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
      words.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
      wordsBeforeSeparator = words.size();
    } else if (argument == "--help" || argument == "--version") {
      CommandLine command;
      command.mode = argument == "--help" ? CommandLine::Mode::kHelp : CommandLine::Mode::kVersion;
      return command;
    } else {
      return UsageError("unknown option " + argument);
    }
  }

  if (!optionsEnded) wordsBeforeSeparator = words.size();
  CommandLine command;
  command.files.assign(words.begin() + (words.empty() ? 0 : 1), words.end());
  const std::string first = wordsBeforeSeparator > 0 ? words.front() : "";
  if (first == "convert") {
    if (command.files.size() != 2) return UsageError("convert needs two files: IN and OUT");
    command.mode = CommandLine::Mode::kConvert;
  } else if (first == "verify") {
    if (command.files.size() > 1) return UsageError("verify takes one directory at most");
    command.mode = CommandLine::Mode::kVerify;
  } else {
    command.files = words;
    if (command.files.size() > 1) return UsageError("the program starts with one file at most");
    command.mode = CommandLine::Mode::kInteractive;
  }
  return command;
}

int RunCommand(const CommandLine& command, std::ostream& out, std::ostream& err) {
  switch (command.mode) {
    case CommandLine::Mode::kHelp:
      out << UsageText();
      return 0;
    case CommandLine::Mode::kVersion:
      out << kProgramName << " " << ProgramVersion() << "\n";
      return 0;
    case CommandLine::Mode::kUsageError:
      Complain(err, "", command.error);
      err << "\n" << UsageText();
      return 2;
    case CommandLine::Mode::kConvert:
      return ConvertLensFile(command.files[0], command.files[1], err);
    case CommandLine::Mode::kVerify:
      return VerifySamples(command.files.empty() ? LUMIVANE_EXAMPLES_DIR : command.files[0], out,
                           err)
                 ? 0
                 : 1;
    case CommandLine::Mode::kReport:
      return RunReportCommand(command.arguments, out, err);
    case CommandLine::Mode::kTolerance:
      return RunToleranceCommand(command.arguments, out, err);
    case CommandLine::Mode::kOptimize:
      return RunOptimizeCommand(command.arguments, out, err);
    case CommandLine::Mode::kInteractive:
      break;
  }
  return 2;
}

int EndOutput(int status, std::ostream& out, DescriptorOutput* descriptor, std::ostream& err) {
  out.flush();
  const std::string reason = descriptor ? descriptor->Close() : "";
  if (out && reason.empty()) return status;
  err << "lumivane: cannot write to standard output" << (reason.empty() ? "" : ": " + reason)
      << "\n";
  return status == 0 ? 1 : status;
}

}  // namespace lumivane
