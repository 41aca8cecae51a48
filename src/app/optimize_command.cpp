#include "app/optimize_command.h"

#include <ostream>
#include <string_view>

#include "app/command_line.h"
#include "core/design/design_search.h"
#include "core/design/design_setup.h"
#include "core/design/design_tables.h"
#include "core/prescription/lens_disk.h"
#include "core/prescription/text_lines.h"
#include "core/text/number_format.h"
#include "platform/files.h"

namespace lumivane {
namespace {

std::string Merit(double value) {
  const std::string text = Scientific(value, 13);
  return text.substr(text.find_first_not_of(' '));
}

constexpr std::string_view kMode = "optimize";
// A setup is a few dozen lines: far more than that is no setup.
constexpr size_t kLargestSetup = size_t{1} << 20;

// The progress of a run, a line for each iteration of the first damped least squares, each
// start of a global search and each glass taken.
class ProgressLines : public DesignObserver {
 public:
  explicit ProgressLines(std::ostream& err) : err_(err) {}
  void Progress(const DesignProgress& p) override {
    std::string line;
    switch (p.stage) {
      case DesignStage::kLeastSquares:
        line = "iteration " + std::to_string(p.iteration) + ": merit " + Merit(p.merit);
        break;
      case DesignStage::kGlobalSearch:
        if (p.starts == 0) return;
        line = "global search, start " + std::to_string(p.start) + " of " +
               std::to_string(p.starts) + ": merit " + Merit(p.merit) + ", best " +
               Merit(p.bestMerit);
        break;
      case DesignStage::kGlassSubstitution:
        line = "glass " + p.note + ": merit " + Merit(p.merit);
        break;
    }
    err_ << "lumivane optimize: " << line << " (" << p.evaluations << " evaluations)\n";
    err_.flush();
  }

 private:
  std::ostream& err_;
};

int UsageFault(std::ostream& err, const std::string& problem) {
  Complain(err, kMode, problem);
  err << "\n" << OptimizeUsage();
  return 2;
}

}  // namespace

const std::string& OptimizeUsage() {
  static const std::string usage =
      "Usage: lumivane optimize SETUP LENS -o OUT\n"
      "         optimizes the lens file LENS (a system file, a text prescription or a\n"
      "         .zmx file) as the text file SETUP says: operands (rms spot, rms\n"
      "         wavefront, MTF, focal length, back focus, total length, aberrations),\n"
      "         variables with bounds, constraints, glass exchange, a global search\n"
      "         and budgets (docs/optimization-setup.md).  Progress goes to standard\n"
      "         error, the final tables to standard output, and the result to OUT\n"
      "         (.txt a text prescription, .zmx a .zmx file, any other name a system\n"
      "         file) only when the run ends normally.\n"
      "       lumivane optimize --help\n"
      "\n"
      "Exit status: 0 when OUT is written, 1 when a file cannot be read or written,\n"
      "the setup is refused (its line named) or the system cannot be measured, 2 for\n"
      "a usage error.\n";
  return usage;
}

int RunOptimizeCommand(const std::vector<std::string>& arguments, std::ostream& out,
                       std::ostream& err) {
  std::vector<std::string> files;
  std::string output;
  bool optionsEnded = false;
  for (size_t k = 0; k < arguments.size(); ++k) {
    const std::string& argument = arguments[k];
    if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
      files.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help") {
      out << OptimizeUsage();
      return 0;
    } else if (argument == "-o" || argument == "--output") {
      if (k + 1 >= arguments.size()) return UsageFault(err, argument + " needs the output file");
      if (!output.empty()) return UsageFault(err, "one output file only");
      output = arguments[++k];
      if (output.empty()) return UsageFault(err, argument + " needs the output file");
    } else {
      return UsageFault(err, "unknown option " + argument);
    }
  }
  if (files.size() != 2) return UsageFault(err, "optimize needs two files: SETUP and LENS");
  if (output.empty()) return UsageFault(err, "optimize needs -o OUT, the file of the result");
  const std::string& setupFile = files[0];
  const std::string& lensFile = files[1];

  const LensFileLoad load = LoadLensFile(lensFile);
  if (load.result != LoadResult::kLoaded) {
    Complain(err, kMode, LoadRefusal(lensFile, load));
    return 1;
  }
  for (const std::string& note : load.notes) Complain(err, kMode, lensFile + ": " + note);

  const FileRead read = ReadFile(setupFile, kLargestSetup + 1);
  if (read.status != FileRead::Status::kRead) {
    const std::string why = read.status == FileRead::Status::kMissing     ? "does not exist"
                            : read.status == FileRead::Status::kDirectory ? "is a directory"
                            : read.status == FileRead::Status::kNotAFile  ? "is not a file"
                                                                          : read.reason;
    Complain(err, kMode, setupFile + ": cannot be read: " + why);
    return 1;
  }
  if (read.bytes.size() > kLargestSetup) {
    Complain(err, kMode,
             setupFile + ": is too large for a setup (" + std::to_string(read.size) + " bytes)");
    return 1;
  }
  const DecodedText text = DecodeTextFile(read.bytes);
  if (!text.error.empty()) {
    Complain(err, kMode, setupFile + ": is not text: " + text.error);
    return 1;
  }
  const DesignSetupParse parse = ParseDesignSetup(text.text, load.lens);
  if (!parse.ok) {
    Complain(err, kMode, setupFile + ": " + parse.error);
    return 1;
  }

  ProgressLines progress(err);
  const DesignSetup& setup = parse.setup;
  const DesignResult result = OptimizeDesign(setup.problem, load.lens, setup.settings, &progress);
  if (result.stop == DesignStop::kFailed) {
    Complain(err, kMode,
             lensFile + ": the system cannot be measured (no paraxial image or no stop): " +
                 output + " not written");
    return 1;
  }
  if (result.stop == DesignStop::kCancelled) {
    Complain(err, kMode, "cancelled: " + output + " not written");
    return 1;
  }
  out << DesignTableText(DesignOperandTable(setup.problem, result)) << "\n"
      << DesignTableText(DesignVariableTable(setup.problem, load.lens, result));

  const LensFileFormat format = FormatForFileName(output);
  std::string error;
  if (!SaveLensFile(output, result.lens, format, error)) {
    Complain(err, kMode, output + " not written: " + error);
    return 1;
  }
  if (!KeepsGlasses(result.lens, format))
    Complain(err, kMode,
             output +
                 ": glass names and their dispersion are not kept in a system file, only "
                 "nd and V (name a .txt or .zmx file to keep them)");
  if (!KeepsFocus(result.lens, format))
    Complain(err, kMode,
             output +
                 ": the focus shift is not kept in this format, which reads back at the "
                 "paraxial image (name a .txt file to keep it)");
  if (!KeepsWavelengths(result.lens, format))
    Complain(err, kMode,
             output +
                 ": the wavelengths and their weights are not kept in a system file (name "
                 "a .txt or .zmx file to keep them)");
  return 0;
}

}  // namespace lumivane
