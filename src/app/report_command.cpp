#include "app/report_command.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"
#include "app/report.h"
#include "core/exact/exact_analyses.h"
#include "core/plot/wave_pictures.h"
#include "core/wave/field_figures.h"
#include "core/wave/optical_path.h"
#include "platform/files.h"
#include "ui/prompts.h"
#ifdef LUMIVANE_PICTURE_FILES
#include "platform/picture_files.h"
#endif

namespace lumivane {
namespace {

// What the command line asks of the report.
struct ReportRequest {
  ReportOptions options;
  std::optional<std::string> html;
  std::optional<std::string> json;
  std::optional<std::string> svgDirectory;
  std::optional<std::string> pngDirectory;
  std::optional<std::string> pdf;
};

bool ParseWhole(const std::string& text, int& value) {
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0) return false;
  value = static_cast<int>(std::clamp<long>(number, -1000000, 1000000));
  return true;
}

bool ParseReal(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && *end == '\0' && std::isfinite(value);
}

// Each option takes its value into the request, or says what is wrong with it.
using TakeValue = bool (*)(ReportRequest& request, const std::string& value, std::string& problem);

bool TakeHtml(ReportRequest& request, const std::string& value, std::string&) {
  request.html = value;
  return true;
}

bool TakeJson(ReportRequest& request, const std::string& value, std::string&) {
  request.json = value;
  return true;
}

bool TakeSvg(ReportRequest& request, const std::string& value, std::string&) {
  request.svgDirectory = value;
  return true;
}

// PNG and PDF files need the picture library, which a build may lack.
bool PictureFilesBuiltIn(std::string& problem) {
#ifdef LUMIVANE_PICTURE_FILES
  (void)problem;
  return true;
#else
  problem = "this build has no PNG or PDF support (librsvg and cairo were missing)";
  return false;
#endif
}

bool TakePng(ReportRequest& request, const std::string& value, std::string& problem) {
  if (!PictureFilesBuiltIn(problem)) return false;
  request.pngDirectory = value;
  return true;
}

bool TakePdf(ReportRequest& request, const std::string& value, std::string& problem) {
  if (!PictureFilesBuiltIn(problem)) return false;
  request.pdf = value;
  return true;
}

bool TakeRings(ReportRequest& request, const std::string& value, std::string& problem) {
  int& rings = request.options.settings.rings;
  if (ParseWhole(value, rings) && rings >= 1 && rings <= kMaxRings) return true;
  problem = "the number of rings must be from 1 to 10";
  return false;
}

// A list of values separated by commas, each taken by `take`; false at the first it refuses.
template <typename Take>
bool TakeList(const std::string& value, Take take) {
  size_t start = 0;
  for (;;) {
    const size_t comma = std::min(value.find(',', start), value.size());
    if (!take(value.substr(start, comma - start))) return false;
    if (comma == value.size()) return true;
    start = comma + 1;
  }
}

bool TakeField(ReportRequest& request, const std::string& value, std::string& problem) {
  std::vector<double> fields;
  return TakeList(value, [&](const std::string& text) {
    double field = 0;
    if (!ParseReal(text, field)) {
      problem = "not a number";
      return false;
    }
    // As the screens take it: from the axis to the edge of the field.
    if (!(field >= 0 && field <= 1)) {
      problem = "the relative field must be from 0 to 1";
      return false;
    }
    fields.push_back(field);
    request.options.settings.fields = fields;
    return true;
  });
}

// A wavelength in nanometres, or the letter of a Fraunhofer line: F, d or C, as the system's
// wavelengths are set back to them.
bool ParseWavelength(const std::string& text, double& nanometres) {
  if (text == "F")
    nanometres = kShortWavelength;
  else if (text == "d")
    nanometres = kMiddleWavelength;
  else if (text == "C")
    nanometres = kLongWavelength;
  else
    return ParseReal(text, nanometres);
  return true;
}

bool TakeWavelengths(ReportRequest& request, const std::string& value, std::string& problem) {
  std::vector<double> values;
  const bool parsed = TakeList(value, [&](const std::string& text) {
    double nanometres = 0;
    if (!ParseWavelength(text, nanometres) || values.size() == 3) return false;
    values.push_back(nanometres);
    return true;
  });
  const Wavelengths wavelengths =
      values.size() == 3 ? Wavelengths{values[0], values[1], values[2]} : Wavelengths{};
  if (!parsed || values.size() != 3 || !ValidWavelengths(wavelengths)) {
    problem =
        "the wavelengths are three, short, middle and long, in nm (or the lines F, d and C), "
        "separated by commas, each from 300 to 2500 nm and each longer than the one before";
    return false;
  }
  request.options.wavelengths = wavelengths;
  return true;
}

bool TakeWeights(ReportRequest& request, const std::string& value, std::string& problem) {
  std::vector<double> values;
  const bool parsed = TakeList(value, [&](const std::string& text) {
    double weight = 0;
    if (!ParseReal(text, weight) || values.size() == 3) return false;
    values.push_back(weight);
    return true;
  });
  const BandWeights weights =
      values.size() == 3 ? BandWeights{values[0], values[1], values[2]} : BandWeights{};
  if (!parsed || values.size() != 3 || !ValidBandWeights(weights)) {
    problem =
        "the weights are three, short, middle and long, separated by commas, each 0 or more "
        "and one of them more than 0";
    return false;
  }
  request.options.weights = weights;
  return true;
}

// As the wave-optics menu asks for it: s, m or l, either case.
bool TakeWavelength(ReportRequest& request, const std::string& value, std::string& problem) {
  static constexpr struct {
    char letter;
    WavelengthBand band;
  } kLetters[] = {
      {'s', WavelengthBand::kShort}, {'m', WavelengthBand::kMiddle}, {'l', WavelengthBand::kLong}};
  for (const auto& [letter, band] : kLetters)
    if (value.size() == 1 && std::tolower(static_cast<unsigned char>(value[0])) == letter) {
      request.options.settings.band = band;
      return true;
    }
  problem = "the wavelength is s, m or l (short, middle or long)";
  return false;
}

bool TakeGrid(ReportRequest& request, const std::string& value, std::string& problem) {
  int& grid = request.options.settings.grid;
  if (ParseWhole(value, grid) && grid >= kMinGridSize && grid <= kMaxGridSize) return true;
  problem = "the pupil grid must be from 4 to 1024";
  return false;
}

bool TakeUnit(ReportRequest& request, const std::string& value, std::string& problem) {
  if (const std::optional<LengthUnit> unit = LengthUnitOfName(value)) {
    request.options.settings.unit = *unit;
    return true;
  }
  problem = "the unit must be mm, cm or in";
  return false;
}

bool TakeFocus(ReportRequest& request, const std::string& value, std::string& problem) {
  ReportOptions& options = request.options;
  if (value == "best") {
    options.focus = ReportFocus::kBest;
    return true;
  }
  if (!ParseReal(value, options.focusShift) || !(std::fabs(options.focusShift) < kInfinity)) {
    problem = "the focus is a shift in lens units from the paraxial image, or best";
    return false;
  }
  options.focus = ReportFocus::kShift;
  return true;
}

// A frequency or a length the analyses otherwise choose themselves: a number above 0.
bool TakePositive(const std::string& value, double& taken) {
  double number = 0;
  if (!ParseReal(value, number) || !(number > 0) || !(number < kInfinity)) return false;
  taken = number;
  return true;
}

bool TakeFrequencies(ReportRequest& request, const std::string& value, std::string& problem) {
  std::vector<double>& frequencies = request.options.settings.fieldFrequencies;
  frequencies.clear();
  size_t start = 0;
  for (;;) {
    const size_t comma = std::min(value.find(',', start), value.size());
    double frequency = 0;
    if (!TakePositive(value.substr(start, comma - start), frequency) ||
        frequencies.size() == kMaxFigureFrequencies) {
      problem = "the frequencies are 1 to " + std::to_string(kMaxFigureFrequencies) +
                " numbers above 0, in cycles per lens unit, separated by commas";
      return false;
    }
    frequencies.push_back(frequency);
    if (comma == value.size()) return true;
    start = comma + 1;
  }
}

bool TakeFocusStep(ReportRequest& request, const std::string& value, std::string& problem) {
  if (TakePositive(value, request.options.settings.throughFocusStep)) return true;
  problem = "the step between the planes is a length above 0, in lens units";
  return false;
}

bool TakeFocusFrequency(ReportRequest& request, const std::string& value, std::string& problem) {
  if (TakePositive(value, request.options.settings.throughFocusFrequency)) return true;
  problem = "the frequency is a number above 0, in cycles per lens unit";
  return false;
}

bool TakeOnly(ReportRequest& request, const std::string& value, std::string& problem) {
  std::vector<const Analysis*>& only = request.options.only;
  only.clear();
  size_t start = 0;
  for (;;) {
    const size_t comma = std::min(value.find(',', start), value.size());
    const std::string section = value.substr(start, comma - start);
    const Analysis* known = FindAnalysis(section);
    if (!known || !known->parts) {
      problem = "unknown section '" + section + "'";
      return false;
    }
    only.push_back(known);
    if (comma == value.size()) return true;
    start = comma + 1;
  }
}

bool TakeTolerances(ReportRequest& request, const std::string& value, std::string&) {
  request.options.tolerances = value;
  return true;
}

// An option of the report: its name, what its value stands for, what it does (as the usage
// describes it; for --only the sections follow, from the list of analyses) and how it takes its
// value.  A new option is one line here.
struct ReportOption {
  std::string_view name;
  std::string_view value;
  std::string_view description;
  TakeValue take;
  // The value may be left out (the option then takes "-"); given, it is the next argument
  // only when that ends in `valueEnding` or is "-", else it is written --name=value.
  std::string_view valueEnding = {};
};

constexpr ReportOption kOptions[] = {
    {"--html", "OUT.html",
     "write the report as one self-contained HTML page instead, with the pictures inlined as SVG "
     "(OUT.html '-': standard output)",
     TakeHtml},
    {"--json", "[OUT]",
     "write the report as one JSON document instead (docs/report-schema.json describes it), "
     "numbers at full precision; OUT '-' or left out: standard output (an OUT not ending in "
     ".json is given as --json=OUT)",
     TakeJson, ".json"},
    {"--svg", "DIR",
     "also write the pictures as SVG files into DIR (layout.svg, lsa.svg, fan-tangential.svg, "
     "spot-d-full.svg, ...)",
     TakeSvg},
    {"--png", "DIR",
     "also write the pictures as PNG images into DIR (layout.png, lsa.png, ...), each as many "
     "pixels as its SVG file",
     TakePng},
    {"--pdf", "FILE", "also write the pictures into one PDF file, one picture to a page", TakePdf},
    {"--rings", "N", "rings of the spot diagrams, 1 to 10 (default 4)", TakeRings},
    {"--field", "LIST",
     "relative fields of the ray fans, of the off-axis spot diagrams and of the off-axis wave "
     "optics, each 0 to 1, separated by commas; each part off the axis is given at each field, "
     "its id naming the field (default 1, the edge of the field)",
     TakeField},
    {"--wavelengths", "LIST",
     "the system's short, middle and long wavelengths in nm, or the lines F, d and C, separated "
     "by commas (default: the system's own)",
     TakeWavelengths},
    {"--weights", "LIST",
     "the short, middle and long wavelengths' weights in the polychromatic figures, separated "
     "by commas (default: the system's own)",
     TakeWeights},
    {"--wavelength", "W",
     "wavelength of the wave optics, s, m or l: short, middle or long (default m); the figures "
     "against field keep the middle one",
     TakeWavelength},
    {"--grid", "N",
     "pupil grid of the wave optics, 4 to 1024 points across (default 64; 1024 takes about 300 MB "
     "for its PSF)",
     TakeGrid},
    {"--unit", "U",
     "unit of the lens data's lengths, mm, cm or in (default mm), for the wavelengths of the "
     "wave optics",
     TakeUnit},
    {"--focus", "D",
     "the image plane of the exact and wave analyses: D in lens units beyond the paraxial image "
     "(negative: towards the lens), or best, the plane of least rms wavefront error (piston and "
     "tilt removed) on axis at the middle wavelength (default: the system's own, 0 unless its "
     "text prescription has a focus line)",
     TakeFocus},
    {"--frequencies", "LIST",
     "MTF frequencies of the figures against field, cycles per lens unit, up to 3 separated by "
     "commas (default: 10, 25 and 50 % of the on-axis cutoff, rounded)",
     TakeFrequencies},
    {"--focus-step", "D",
     "lens units between the through-focus planes (default: half of lambda N^2, rounded)",
     TakeFocusStep},
    {"--focus-frequency", "F",
     "MTF frequency of the through-focus figures, cycles per lens unit (default: a quarter of the "
     "on-axis cutoff, rounded)",
     TakeFocusFrequency},
    {"--tolerances", "TOLS",
     "add the tolerance section: the sensitivity to the tolerances of the file TOLS, Monte Carlo "
     "trials of made lenses and their yield (docs/tolerance-file.md)",
     TakeTolerances},
    {"--only", "LIST", "only the sections named, separated by commas:", TakeOnly},
};

const ReportOption* OptionOfName(std::string_view name) {
  for (const ReportOption& option : kOptions)
    if (option.name == name) return &option;
  return nullptr;
}

constexpr size_t kUsageWidth = 80;
constexpr size_t kDescriptionColumn = 19;  // after "  --html OUT.html  "
constexpr std::string_view kSynopsis = "Usage: lumivane report ";

std::string MakeUsage() {
  // The synopsis: each option in brackets, the lines broken between them, under the first.
  std::string usage;
  std::string line(kSynopsis);
  auto add = [&](const std::string& group) {
    if (line.size() > kSynopsis.size() && line.size() + 1 + group.size() > kUsageWidth) {
      usage += line + "\n";
      line.assign(kSynopsis.size(), ' ');
    } else if (line.size() > kSynopsis.size()) {
      line += ' ';
    }
    line += group;
  };
  for (const ReportOption& option : kOptions)
    add("[" + std::string(option.name) + " " + std::string(option.value) + "]");
  add("FILE");
  usage += line + "\n";
  usage +=
      "\n"
      "report  writes every analysis of the system file FILE, without a screen, as one\n"
      "        titled text report to standard output: the tables the screens show and\n"
      "        print, each under its screen's title and the settings it used.\n";
  for (const ReportOption& option : kOptions) {
    std::string description(option.description);
    if (option.take == TakeOnly) {
      std::string_view separator = " ";
      for (const Analysis& analysis : Analyses()) {
        if (!analysis.parts) continue;
        description += std::string(separator) + std::string(analysis.name);
        separator = ", ";
      }
    }
    std::string head = "  " + std::string(option.name) + " " + std::string(option.value);
    // A name too long for the column stands on a line of its own.
    if (head.size() >= kDescriptionColumn) {
      usage += head + "\n";
      head.clear();
    }
    head.resize(kDescriptionColumn, ' ');
    for (const std::string& text :
         WrapText(description, kUsageWidth - kDescriptionColumn, std::string::npos)) {
      usage += head + text + "\n";
      head.assign(kDescriptionColumn, ' ');
    }
  }
  usage += "\nSections, in the order of the report:\n";
  for (const Analysis& analysis : Analyses()) {
    if (!analysis.parts) continue;
    std::string head = "  " + std::string(analysis.name);
    head.resize(kDescriptionColumn, ' ');
    usage += head + std::string(analysis.summary) + "\n";
  }
  usage +=
      "\n"
      "Every file is replaced whole or not at all; none may be FILE itself.\n"
      "Exit status: 0 done, 1 a file that cannot be read or written or a system the\n"
      "analyses refuse, 2 a usage error.\n";
  return usage;
}

// The first line names what was wrong; the usage follows.
int UsageError(std::ostream& err, const std::string& problem) {
  Complain(err, "report", problem);
  err << "\n" << ReportUsage();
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

// A file the report writes, with what it holds once drawn.
struct ReportFile {
  std::string path;
  LinkAtName link;
  std::string svg;  // for a picture: its SVG document
  enum class Kind { kSvg, kPng, kPdf, kHtml, kJson } kind;
};

// The bytes of `file`, drawn from the report.
bool Contents(const ReportFile& file, const Report& report, const std::vector<SvgFile>& svgs,
              std::vector<uint8_t>& bytes, std::string& error) {
  auto text = [&bytes](const std::string& contents) {
    bytes.assign(contents.begin(), contents.end());
    return true;
  };
  switch (file.kind) {
    case ReportFile::Kind::kSvg:
      return text(file.svg);
    case ReportFile::Kind::kHtml:
      return text(ReportHtml(report));
    case ReportFile::Kind::kJson:
      return text(ReportJson(report, ProgramVersion()));
#ifdef LUMIVANE_PICTURE_FILES
    case ReportFile::Kind::kPng:
      return DrawPng(file.svg, 1.0, bytes, error);
    case ReportFile::Kind::kPdf: {
      std::vector<std::string> documents;
      for (const SvgFile& svg : svgs) documents.push_back(svg.document);
      return DrawPdf(documents, bytes, error);
    }
#else
    case ReportFile::Kind::kPng:
    case ReportFile::Kind::kPdf:
      (void)svgs;
      break;
#endif
  }
  error = "this build has no PNG or PDF support";
  return false;
}

// The files of the report, in the order they are written: the pictures of each directory, the
// PDF, the page.  A picture in a directory replaces a link of its name (a link planted there
// must not lead the report to overwrite another file); a file named on the command line is
// saved as the screens save, through a link to the file it leads to.
std::vector<ReportFile> ReportFiles(const ReportRequest& request,
                                    const std::vector<SvgFile>& svgs) {
  std::vector<ReportFile> files;
  namespace fs = std::filesystem;
  if (request.svgDirectory) {
    for (const SvgFile& svg : svgs)
      files.push_back({(fs::path(*request.svgDirectory) / svg.name).string(), LinkAtName::kReplace,
                       svg.document, ReportFile::Kind::kSvg});
  }
  if (request.pngDirectory) {
    const fs::path directory(*request.pngDirectory);
    for (const SvgFile& svg : svgs)
      files.push_back({(directory / fs::path(svg.name).replace_extension(".png")).string(),
                       LinkAtName::kReplace, svg.document, ReportFile::Kind::kPng});
  }
  if (request.pdf) files.push_back({*request.pdf, LinkAtName::kFollow, "", ReportFile::Kind::kPdf});
  if (request.html && *request.html != "-")
    files.push_back({*request.html, LinkAtName::kFollow, "", ReportFile::Kind::kHtml});
  if (request.json && *request.json != "-")
    files.push_back({*request.json, LinkAtName::kFollow, "", ReportFile::Kind::kJson});
  return files;
}

int RunReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ReportRequest request;
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      out << ReportUsage();
      return 0;
    }
    // --name value, or --name=value.
    std::string name = arg;
    std::optional<std::string> value;
    if (const size_t equals = arg.find('='); equals != std::string::npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
    }
    const ReportOption* option = OptionOfName(name);
    if (!option) return UsageError(err, "unknown option " + name);
    if (!value && !option->valueEnding.empty()) {
      const bool next = k + 1 < args.size() &&
                        (args[k + 1] == "-" || (args[k + 1].size() > option->valueEnding.size() &&
                                                args[k + 1].ends_with(option->valueEnding)));
      value = next ? args[++k] : "-";
    }
    if (!value) {
      if (k + 1 >= args.size()) return UsageError(err, name + " needs a value");
      value = args[++k];
    }
    std::string problem;
    if (!option->take(request, *value, problem)) {
      // --only names the section, which is the whole of the problem.
      return UsageError(err,
                        name + (option->take == TakeOnly ? ": " : " " + *value + ": ") + problem);
    }
  }
  if (request.html == "-" && request.json == "-")
    return UsageError(err, "--html - and --json -: only one of them can be standard output");
  if (files.empty()) return UsageError(err, "no system file named");
  if (files.size() > 1) return UsageError(err, "more than one file: " + files[1]);

  const std::string& file = files[0];
  LensSystem lens;
  std::string error;
  std::vector<std::string> notes;
  if (!LoadReportSystem(file, lens, error, &notes)) {
    Complain(err, "report", error);
    return 1;
  }
  for (const std::string& note : notes) Complain(err, "report", file + ": " + note);
  ReportOptions& options = request.options;
  options.date = Now();
  options.settings.pictures =
      request.html || request.svgDirectory || request.pngDirectory || request.pdf;
  Report report;
  if (!BuildReport(file, lens, options, report, error)) {
    Complain(err, "report", file + ": " + error);
    return 1;
  }

  const std::vector<SvgFile> svgs =
      options.settings.pictures ? ReportSvgFiles(report) : std::vector<SvgFile>{};
  const std::vector<ReportFile> outputs = ReportFiles(request, svgs);
  // Nothing is written when one of the files would take the place of the system file.
  for (const ReportFile& output : outputs) {
    if (SaveWouldReplace(output.path, output.link, file)) {
      Complain(err, "report",
               output.path + " is the system file " + file + " itself: nothing written");
      return 1;
    }
  }
  if (request.pdf && svgs.empty()) {
    Complain(err, "report", *request.pdf + ": not written: the sections chosen have no pictures");
    return 1;
  }
  for (const std::optional<std::string>& directory : {request.svgDirectory, request.pngDirectory}) {
    if (!directory) continue;
    std::error_code failure;
    std::filesystem::create_directories(*directory, failure);
    if (failure) {
      Complain(err, "report", *directory + ": " + failure.message());
      return 1;
    }
  }
  for (const ReportFile& output : outputs) {
    std::vector<uint8_t> bytes;
    if (!Contents(output, report, svgs, bytes, error) ||
        !ReplaceFile(output.path, bytes, error, output.link)) {
      Complain(err, "report", output.path + ": cannot be written: " + error);
      return 1;
    }
  }
  if (request.html && *request.html == "-") {
    out << ReportHtml(report);
  } else if (request.json && *request.json == "-") {
    out << ReportJson(report, ProgramVersion());
  } else if (!request.html && !request.json) {
    out << ReportText(report);
  }
  return 0;
}

}  // namespace

int RunReportCommand(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err) {
  return RunReport(arguments, out, err);
}

bool ParseReportSettings(const std::vector<std::pair<std::string, std::string>>& settings,
                         ReportOptions& options, std::string& problem) {
  ReportRequest request;
  for (const auto& [name, value] : settings) {
    const ReportOption* option = OptionOfName(name);
    // The outputs are the caller's to write.
    const bool output =
        option && (option->take == TakeHtml || option->take == TakeJson ||
                   option->take == TakeSvg || option->take == TakePng || option->take == TakePdf);
    if (!option || output) {
      problem = "unknown setting " + name;
      return false;
    }
    if (!option->take(request, value, problem)) {
      problem = name + (option->take == TakeOnly ? ": " : " " + value + ": ") + problem;
      return false;
    }
  }
  options = request.options;
  return true;
}

const std::string& ReportUsage() {
  static const std::string usage = MakeUsage();
  return usage;
}

}  // namespace lumivane
