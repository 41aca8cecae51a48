#include "app/report_command.h"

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
#include "core/exact/exact_analyses.h"

namespace lumivane {
namespace {

constexpr std::string_view kUsage =
    "Usage: lumivane report [--html OUT.html] [--svg DIR] [--rings N] [--field F]\n"
    "                       [--only SECTION,...] FILE\n"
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
    "                   diagrams (default 1, the edge of the field)\n"
    "  --only LIST      only the sections named, separated by commas: system, ynu,\n"
    "                   image, cardinal, stops, vignetting, seidel, lsa, fans,\n"
    "                   astigmatism, distortion, spots\n"
    "\n"
    "Exit status: 0 done, 1 a file that cannot be read or written or a system the\n"
    "analyses refuse, 2 a usage error.\n";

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
        name != "--only")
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
  std::vector<std::string> notes;
  if (!LoadReportSystem(file, lens, error, &notes)) {
    err << "lumivane report: " << error << "\n";
    return 1;
  }
  for (const std::string& note : notes) err << "lumivane report: " << file << ": " << note << "\n";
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

}  // namespace

int RunReportCommand(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err) {
  return RunReport(arguments, out, err);
}

std::string_view ReportUsage() { return kUsage; }

}  // namespace lumivane
