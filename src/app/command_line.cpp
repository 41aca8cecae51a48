#include "app/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/report.h"
#include "app/verify.h"
#include "core/exact/exact_analyses.h"

namespace lumivane {
namespace {

constexpr std::string_view kUsage =
    "Usage: lumivane report [--html OUT.html] [--svg DIR] [--rings N] [--field F]\n"
    "                       [--grid N] [--unit mm|cm|in] [--only SECTION,...] FILE\n"
    "       lumivane verify [DIRECTORY]\n"
    "\n"
    "report  writes every analysis of the system file FILE, without a screen, as one\n"
    "        titled text report to standard output: the tables the screens show and\n"
    "        print, each under its screen's title and the settings it was computed with.\n"
    "  --html OUT.html  write the report as one self-contained HTML page instead, with\n"
    "                   the pictures inlined as SVG (OUT.html '-': standard output)\n"
    "  --svg DIR        also write the pictures as SVG files into DIR (layout.svg,\n"
    "                   lsa.svg, fan-tangential.svg, spot-d-full.svg, ...)\n"
    "  --rings N        rings of the spot diagrams, 1 to 10 (default 4)\n"
    "  --field F        relative field of the ray fans and of the off-axis spot\n"
    "                   diagrams, the wavefront and the MTF (default 1, the edge)\n"
    "  --grid N         pupil grid of the wavefront, PSF and MTF, 4 to 256 (default 64)\n"
    "  --unit U         the unit of the lens data's lengths, mm, cm or in (default mm),\n"
    "                   which the wave optics need to measure in wavelengths\n"
    "  --only LIST      only the sections named, separated by commas: system, ynu,\n"
    "                   image, cardinal, stops, vignetting, seidel, lsa, fans,\n"
    "                   astigmatism, distortion, spots, wavefront, mtf\n"
    "verify  checks the sample systems of DIRECTORY (default: examples) against the\n"
    "        figures published for them (published.tsv beside them)\n"
    "\n"
    "Exit status: 0 done (verify: every figure agrees), 1 a file that cannot be read\n"
    "or written, a system the analyses refuse or a figure that disagrees, 2 a usage\n"
    "error.\n";

// The first line names what was wrong; the usage follows.
int UsageError(std::ostream& err, const std::string& command, const std::string& problem) {
  err << "lumivane " << command << ": " << problem << "\n\n" << kUsage;
  return 2;
}

std::string Now() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return text;
}

bool ParseWhole(const std::string& text, int& value) {
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0) return false;
  value = static_cast<int>(std::clamp<long>(number, -1000, 1000));
  return true;
}

bool ParseReal(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && *end == '\0' && std::isfinite(value);
}

bool WriteFile(const std::filesystem::path& path, const std::string& contents, std::string& error) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (file) file << contents;
  if (file) file.flush();
  if (!file) {
    error = path.string() + ": cannot be written";
    return false;
  }
  return true;
}

int RunReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ReportOptions options;
  std::optional<std::string> html;
  std::optional<std::string> svgDirectory;
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (size_t k = 0; k < args.size(); ++k) {
    std::string arg = args[k];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      out << kUsage;
      return 0;
    }
    // --name value, or --name=value.
    std::string name = arg;
    std::optional<std::string> value;
    if (const size_t equals = arg.find('='); equals != std::string::npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
    }
    if (name != "--html" && name != "--svg" && name != "--rings" && name != "--field" &&
        name != "--only" && name != "--grid" && name != "--unit")
      return UsageError(err, "report", "unknown option " + name);
    if (!value) {
      if (k + 1 >= args.size()) return UsageError(err, "report", name + " needs a value");
      value = args[++k];
    }
    if (name == "--html") {
      html = *value;
    } else if (name == "--svg") {
      svgDirectory = *value;
    } else if (name == "--rings") {
      if (!ParseWhole(*value, options.rings) || options.rings < 1 || options.rings > kMaxRings)
        return UsageError(err, "report",
                          "--rings " + *value + ": the number of rings must be from 1 to 10");
    } else if (name == "--grid") {
      if (!ParseWhole(*value, options.grid) || options.grid < kMinGridSize ||
          options.grid > kMaxGridSize)
        return UsageError(err, "report",
                          "--grid " + *value + ": the pupil grid must be from 4 to 256");
    } else if (name == "--unit") {
      if (*value == "mm")
        options.unit = LengthUnit::kMillimetre;
      else if (*value == "cm")
        options.unit = LengthUnit::kCentimetre;
      else if (*value == "in")
        options.unit = LengthUnit::kInch;
      else
        return UsageError(err, "report", "--unit " + *value + ": the unit is mm, cm or in");
    } else if (name == "--field") {
      if (!ParseReal(*value, options.field))
        return UsageError(err, "report", "--field " + *value + ": not a number");
    } else {
      options.only.clear();
      size_t start = 0;
      for (;;) {
        const size_t comma = std::min(value->find(',', start), value->size());
        const std::string section = value->substr(start, comma - start);
        const std::optional<ReportSection> known = ReportSectionOfName(section);
        if (!known) return UsageError(err, "report", "--only: unknown section '" + section + "'");
        options.only.push_back(*known);
        if (comma == value->size()) break;
        start = comma + 1;
      }
    }
  }
  if (files.empty()) return UsageError(err, "report", "no system file named");
  if (files.size() > 1) return UsageError(err, "report", "more than one file: " + files[1]);

  const std::string& file = files[0];
  LensSystem lens;
  std::string error;
  if (!LoadReportSystem(file, lens, error)) {
    err << "lumivane report: " << error << "\n";
    return 1;
  }
  options.date = Now();
  options.pictures = html.has_value() || svgDirectory.has_value();
  Report report;
  if (!BuildReport(file, lens, options, report, error)) {
    err << "lumivane report: " << file << ": " << error << "\n";
    return 1;
  }

  if (svgDirectory) {
    std::error_code failure;
    std::filesystem::create_directories(*svgDirectory, failure);
    if (failure) {
      err << "lumivane report: " << *svgDirectory << ": " << failure.message() << "\n";
      return 1;
    }
    for (const SvgFile& svg : ReportSvgFiles(report)) {
      if (!WriteFile(std::filesystem::path(*svgDirectory) / svg.name, svg.document, error)) {
        err << "lumivane report: " << error << "\n";
        return 1;
      }
    }
  }
  if (html && *html == "-") {
    out << ReportHtml(report);
  } else if (html) {
    if (!WriteFile(*html, ReportHtml(report), error)) {
      err << "lumivane report: " << error << "\n";
      return 1;
    }
  } else {
    out << ReportText(report);
  }
  out.flush();
  return 0;
}

// The samples when no directory is named: examples/ in the current directory, else the one of
// the source tree the program was built in (beside or above the program).
std::string DefaultSampleDirectory() {
  if (std::filesystem::is_regular_file("examples/published.tsv")) return "examples";
  std::error_code failure;
  const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", failure);
  if (!failure) {
    for (std::filesystem::path dir = program.parent_path(); !dir.empty() && dir != dir.root_path();
         dir = dir.parent_path()) {
      if (std::filesystem::is_regular_file(dir / "examples" / "published.tsv"))
        return (dir / "examples").string();
    }
  }
  return "examples";
}

int RunVerify(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> directories;
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      out << kUsage;
      return 0;
    }
    if (arg.size() > 1 && arg[0] == '-') return UsageError(err, "verify", "unknown option " + arg);
    directories.push_back(arg);
  }
  if (directories.size() > 1)
    return UsageError(err, "verify", "more than one directory: " + directories[1]);
  const std::string directory = directories.empty() ? DefaultSampleDirectory() : directories[0];
  const bool passed = VerifySamples(directory, out, err);
  out.flush();
  return passed ? 0 : 1;
}

}  // namespace

int RunCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err) {
  if (argc < 2 || !argv[1]) return kNotACommand;
  const std::string command = argv[1];
  std::vector<std::string> args;
  for (int k = 2; k < argc; ++k) args.emplace_back(argv[k] ? argv[k] : "");
  if (command == "report") return RunReport(args, out, err);
  if (command == "verify") return RunVerify(args, out, err);
  return kNotACommand;
}

std::string_view CommandLineUsage() { return kUsage; }

}  // namespace lumivane
