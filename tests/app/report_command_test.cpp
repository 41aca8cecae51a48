// `lumivane report` as a script calls it: the options it takes and refuses, the files it writes
// (whole or not at all, never through a planted link, never over the system file itself) and
// the pictures as PNG and PDF files.

#include "app/report_command.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/report.h"
#include "app/run_command.h"
#include "files/temp_directory.h"
#include "parsed_xml.h"
#include "platform/signals.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

fs::path SourceDir() {
  const char* source = std::getenv("LUMIVANE_SOURCE_DIR");
  return source && *source ? source : ".";
}
std::string Sample(const std::string& name) { return (SourceDir() / "examples" / name).string(); }

std::string ReadText(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

std::set<std::string> Names(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

// The part of README.md about the report: from its heading to the next heading of its level.
std::string ReadmeReportSection() {
  const std::string readme = ReadText((SourceDir() / "README.md").string());
  const size_t start = readme.find("### A full report of a system");
  EXPECT_NE(start, std::string::npos) << "README.md has no report section";
  if (start == std::string::npos) return "";
  return readme.substr(start, readme.find("\n### ", start + 1) - start);
}

// Every option the README documents (`--name ...` in backticks) is taken, and so is every
// section its table names, each with the values it documents; the usage lists them all, its
// sections straight from the report's own list.
TEST(ReportCommand, EveryOptionAndSectionTheReadmeNamesIsTakenAndInTheUsage) {
  const std::string readme = ReadmeReportSection();
  std::map<std::string, std::set<std::string>> documented;  // option: the values shown
  const std::regex option("`(--[a-z]+)( [^`]*)?`");
  for (auto it = std::sregex_iterator(readme.begin(), readme.end(), option);
       it != std::sregex_iterator(); ++it)
    documented[(*it)[1]].insert((*it)[2].matched ? (*it)[2].str().substr(1) : "");
  std::vector<std::string> sections;
  const std::regex row(R"(\n\| `([a-z]+)` \|)");
  for (auto it = std::sregex_iterator(readme.begin(), readme.end(), row);
       it != std::sregex_iterator(); ++it)
    sections.push_back((*it)[1]);
  ASSERT_GE(documented.size(), 9u);
  std::vector<std::string> reported;
  for (const Analysis& analysis : Analyses())
    if (analysis.parts) reported.emplace_back(analysis.name);
  EXPECT_EQ(sections, reported) << "the README's table of sections, in the report's order";

  TempDirectory dir;
  // A value to try for each option; where the README spells the choices out (mm|cm|in), each.
  const std::map<std::string, std::vector<std::string>> tries = {
      {"--rings", {"8"}},
      {"--field", {"0.7", "0", "1"}},
      {"--grid", {"4", "256"}},
      {"--only", sections},
      {"--html", {dir / "r.html", "-"}},
      {"--svg", {dir / "svg"}},
      {"--png", {dir / "png"}},
      {"--pdf", {dir / "p.pdf"}},
      {"--json", {"-", dir / "r.json"}},
      {"--wavelengths", {"486.1,587.6,656.3", "F,550,C"}},
      {"--weights", {"1,2,1"}},
  };
  const std::string usage(ReportUsage());
  const std::string lens = Sample("thin-lens.lens");
  for (const auto& [name, values] : documented) {
    SCOPED_TRACE(name);
    EXPECT_NE(usage.find("  " + name + " "), std::string::npos) << "not in the usage";
    std::vector<std::string> chosen;
    for (const std::string& value : values)
      if (value.find('|') != std::string::npos)
        for (size_t start = 0, bar = 0; bar != std::string::npos; start = bar + 1)
          chosen.push_back(value.substr(start, (bar = value.find('|', start)) - start));
    if (chosen.empty()) {
      ASSERT_TRUE(tries.count(name)) << "the test knows no value to try";
      chosen = tries.at(name);
    }
    for (const std::string& value : chosen) {
      std::vector<std::string> args = {"report", name, value, lens};
      if (name != "--only") args.insert(args.begin() + 1, {"--only", "system,mtf"});
      const Outcome run = Lumivane(args);
#ifdef LUMIVANE_PICTURE_FILES
      const bool taken = true;
#else
      const bool taken = name != "--png" && name != "--pdf";
#endif
      EXPECT_EQ(run.status, taken ? 0 : 2) << value << ": " << FirstLine(run.err);
      if (!taken) {
        EXPECT_NE(FirstLine(run.err).find("no PNG or PDF support"), std::string::npos);
      }
    }
  }

  // --only lists the sections of the report, in its order.
  std::string list;
  for (const std::string& section : reported) list += (list.empty() ? "" : ", ") + section;
  const size_t colon = usage.find("separated by commas:");
  ASSERT_NE(colon, std::string::npos);
  std::string listed = usage.substr(colon + 21, usage.find("\n\n", colon) - colon - 21);
  listed = std::regex_replace(listed, std::regex(R"(\s+)"), " ");
  EXPECT_EQ(listed, list);
  // Below the options, each section on a line of its own with what it holds, in the same order.
  size_t at = usage.find("\nSections, in the order of the report:\n");
  ASSERT_NE(at, std::string::npos);
  for (const Analysis& analysis : Analyses()) {
    if (!analysis.parts) continue;
    std::string line = "  " + std::string(analysis.name);
    line.resize(19, ' ');
    line += std::string(analysis.summary) + "\n";
    const size_t found = usage.find("\n" + line, at);
    EXPECT_NE(found, std::string::npos) << analysis.name;
    if (found != std::string::npos) at = found + 1;
  }
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

// The value in the first line of the pupil grid's setting, and the RMS wavefront error.
struct WaveFigures {
  std::string settings;
  double rms = 0;
};
WaveFigures WavefrontOf(const std::vector<std::string>& options) {
  std::vector<std::string> args = {"report", "--only", "wavefront"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(Sample("cooke-triplet.lens"));
  const Outcome run = Lumivane(args);
  EXPECT_EQ(run.status, 0) << run.err;
  WaveFigures figures;
  std::smatch match;
  if (std::regex_search(run.out, match, std::regex("Settings: [^\n]*pupil grid [^\n]*")))
    figures.settings = match.str();
  if (std::regex_search(run.out, match, std::regex(R"(RMS wavefront error[ .]*([0-9.]+))")))
    figures.rms = std::stod(match[1]);
  return figures;
}

// The grid and the unit reach the wave optics: the same lens read in inches has 25.4 times the
// path differences of the lens read in millimetres, in waves.
TEST(ReportCommand, GridAndUnitReachTheWaveOptics) {
  const WaveFigures millimetres = WavefrontOf({"--grid", "16"});
  const WaveFigures inches = WavefrontOf({"--grid", "16", "--unit", "in"});
  const WaveFigures centimetres = WavefrontOf({"--grid=16", "--unit=cm"});
  EXPECT_NE(millimetres.settings.find("pupil grid 16 x 16, lengths in mm"), std::string::npos)
      << millimetres.settings;
  EXPECT_NE(inches.settings.find("lengths in in"), std::string::npos) << inches.settings;
  ASSERT_GT(millimetres.rms, 0.01);
  // The figures are printed to six decimals.
  EXPECT_NEAR(inches.rms / millimetres.rms, 25.4, 1e-4 * 25.4);
  EXPECT_NEAR(centimetres.rms / millimetres.rms, 10, 1e-4 * 10);
}

// Values the screens refuse are refused here too, with status 2 and the value named first.
TEST(ReportCommand, ValuesOutsideWhatTheScreensTakeAreUsageErrors) {
  const std::string lens = Sample("thin-lens.lens");
  const struct {
    std::vector<std::string> args;
    const char* firstLine;
  } cases[] = {
      {{"--field", "1e300"}, "--field 1e300: the relative field must be from 0 to 1"},
      {{"--field", "5"}, "--field 5: the relative field must be from 0 to 1"},
      {{"--field", "-1"}, "--field -1: the relative field must be from 0 to 1"},
      {{"--field=1.000001"}, "--field 1.000001: the relative field must be from 0 to 1"},
      {{"--field", "inf"}, "--field inf: not a number"},
      {{"--grid", "3"}, "--grid 3: the pupil grid must be from 4 to 1024"},
      {{"--grid", "1025"}, "--grid 1025: the pupil grid must be from 4 to 1024"},
      {{"--grid", "64.5"}, "--grid 64.5: the pupil grid must be from 4 to 1024"},
      {{"--grid", "99999999999999999999"}, "--grid 99999999999999999999: the pupil grid"},
      {{"--unit", "ft"}, "--unit ft: the unit must be mm, cm or in"},
      {{"--unit", "MM"}, "--unit MM: the unit must be mm, cm or in"},
      {{"--unit="}, "--unit : the unit must be mm, cm or in"},
      {{"--field", "0,0.7,2"}, "--field 0,0.7,2: the relative field must be from 0 to 1"},
      {{"--field", "0,,1"}, "--field 0,,1: not a number"},
      {{"--field", "0.5,"}, "--field 0.5,: not a number"},
      {{"--wavelengths", "656.3,587.6,486.1"}, "--wavelengths 656.3,587.6,486.1: the wavelengths"},
      {{"--wavelengths", "486.1,587.6"}, "--wavelengths 486.1,587.6: the wavelengths are three"},
      {{"--wavelengths", "F,d,C,C"}, "--wavelengths F,d,C,C: the wavelengths are three"},
      {{"--wavelengths", "250,587.6,656.3"}, "--wavelengths 250,587.6,656.3: the wavelengths"},
      {{"--wavelengths", "f,d,c"}, "--wavelengths f,d,c: the wavelengths"},
      {{"--weights", "0,0,0"}, "--weights 0,0,0: the weights are three"},
      {{"--weights", "1,-1,1"}, "--weights 1,-1,1: the weights are three"},
      {{"--weights", "1,1"}, "--weights 1,1: the weights are three"},
      {{"--wavelength", "d"}, "--wavelength d: the wavelength is s, m or l"},
      {{"--json", "-", "--html", "-"}, "--html - and --json -: only one of them"},
      {{"--grid"}, "--grid needs a value"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"report"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (c.args.back() != "--grid") args.push_back(lens);
    SCOPED_TRACE(c.firstLine);
    const Outcome run = Lumivane(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(FirstLine(run.err).rfind(std::string("lumivane report: ") + c.firstLine, 0), 0u)
        << run.err;
  }
}

class ReportFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.Path().empty());
    fs::copy_file(Sample("cooke-triplet.lens"), dir / "c.lens");
    lens = ReadBytes(dir / "c.lens");
  }
  TempDirectory dir;
  std::vector<uint8_t> lens;
};

// An output that is the system file by another name is refused before anything is written:
// the system stays as it was and no picture is made.
TEST_F(ReportFilesTest, AnOutputThatIsTheSystemFileIsRefused) {
  fs::create_symlink("c.lens", dir / "link.lens");
  fs::create_hard_link(dir / "c.lens", dir / "second.lens");
  fs::create_directory(dir / "in");
  fs::copy_file(dir / "c.lens", dir / "in/layout.svg");
  const std::string input = dir / "c.lens";
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string output;
  } cases[] = {
      {{"--html", input}, input, input},
      {{"--html", dir.Path() + "/./c.lens"}, input, dir.Path() + "/./c.lens"},
      {{"--html", dir / "link.lens"}, input, dir / "link.lens"},
      {{"--svg", dir / "pictures", "--html", dir / "second.lens"}, input, dir / "second.lens"},
      {{"--svg", dir / "in"}, dir / "in/layout.svg", dir / "in/layout.svg"},
      {{"--json=" + dir / "link.lens"}, input, dir / "link.lens"},
#ifdef LUMIVANE_PICTURE_FILES
      {{"--png", dir / "pictures", "--pdf", dir / "link.lens"}, input, dir / "link.lens"},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    std::vector<std::string> args = {"report"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(c.input);
    const Outcome run = Lumivane(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "lumivane report: " + c.output + " is the system file " + c.input +
                           " itself: nothing written\n");
    EXPECT_EQ(ReadBytes(c.input), lens);
    EXPECT_FALSE(fs::exists(dir / "pictures"));
  }
  EXPECT_EQ(Names(dir / "in"), std::set<std::string>{"layout.svg"});
}

// A link of a picture's name in the pictures' directory is replaced by the picture; the files
// it led to, the system file among them, keep their contents.
TEST_F(ReportFilesTest, PicturesReplaceLinksInTheirDirectoryInsteadOfWritingThroughThem) {
  std::ofstream(dir / "precious.txt") << "precious";
  std::vector<std::string> args = {"report", "--only", "system,lsa", "--svg", dir / "pictures"};
  std::vector<std::string> links = {"layout.svg", "lsa.svg"};
#ifdef LUMIVANE_PICTURE_FILES
  args.insert(args.end(), {"--png", dir / "pictures"});
  links.push_back("layout.png");
#endif
  fs::create_directory(dir / "pictures");
  for (const std::string& name : links)
    fs::create_symlink(name == "lsa.svg" ? "../c.lens" : "../precious.txt",
                       dir / ("pictures/" + name));
  args.push_back(dir / "c.lens");
  const Outcome run = Lumivane(args);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadText(dir / "precious.txt"), "precious");
  EXPECT_EQ(ReadBytes(dir / "c.lens"), lens);
  for (const std::string& name : links) {
    const fs::path picture = dir / ("pictures/" + name);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(picture))) << name;
    EXPECT_GT(fs::file_size(picture), 1000u) << name;
  }
}

// Past a file-size limit (or on a full disk) a file is not written at all: the old page and
// the old pictures stay whole, and the reason is given.
TEST_F(ReportFilesTest, AFileThatCannotBeWrittenWholeLeavesTheOldOneAsItWas) {
  IgnoreFileSizeSignal();  // as the program does in every mode
  fs::create_directory(dir / "pictures");
  std::ofstream(dir / "page.html") << "old page";
  std::ofstream(dir / "data.json") << "old data";
  std::ofstream(dir / "pictures/layout.svg") << "old picture";
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit limited = old;
  limited.rlim_cur = 4096;
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--html", dir / "page.html"},
        std::vector<std::string>{"--json", dir / "data.json"},
        std::vector<std::string>{"--svg", dir / "pictures", "--only", "system"}}) {
    std::vector<std::string> args = {"report"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(dir / "c.lens");
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const Outcome run = Lumivane(args);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(": cannot be written: File too large\n"), std::string::npos) << run.err;
  }
  EXPECT_EQ(ReadText(dir / "page.html"), "old page");
  EXPECT_EQ(ReadText(dir / "data.json"), "old data");
  EXPECT_EQ(ReadText(dir / "pictures/layout.svg"), "old picture");
  EXPECT_EQ(Names(dir / "pictures"), std::set<std::string>{"layout.svg"});
  EXPECT_EQ(Names(dir.Path()),
            (std::set<std::string>{"c.lens", "data.json", "page.html", "pictures"}));
}

#ifdef LUMIVANE_PICTURE_FILES

// The width and height a PNG file's header gives, or 0 x 0 when it is no PNG.
std::pair<uint32_t, uint32_t> PngSize(const std::vector<uint8_t>& png) {
  static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (png.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), png.begin()) ||
      std::string(png.begin() + 12, png.begin() + 16) != "IHDR")
    return {0, 0};
  auto big = [&png](size_t at) {
    return uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 | uint32_t{png[at + 2]} << 8 |
           png[at + 3];
  };
  return {big(16), big(20)};
}

// --png writes each picture of --svg as a PNG image of the SVG picture's size; --pdf puts them
// all into one document, a page of that size for each, in the same order.
TEST_F(ReportFilesTest, PngImagesAndAPdfPageForEveryPicture) {
  const Outcome run = Lumivane({"report", "--svg", dir / "svg", "--png", dir / "png", "--pdf",
                                dir / "all.pdf", dir / "c.lens"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::set<std::string> pngNames;
  for (const std::string& name : Names(dir / "svg")) {
    SCOPED_TRACE(name);
    const ParsedXml svg = ParseXml(ReadText(dir / ("svg/" + name)));
    ASSERT_EQ(svg.error, "");
    const std::map<std::string, std::string>& size = svg.elements.at(0).attributes;
    const std::string png = fs::path(name).replace_extension(".png").string();
    pngNames.insert(png);
    // A fraction of a pixel makes a whole one.
    const auto [width, height] = PngSize(ReadBytes(dir / ("png/" + png)));
    EXPECT_EQ(width, std::ceil(std::stod(size.at("width"))));
    EXPECT_EQ(height, std::ceil(std::stod(size.at("height"))));
  }
  EXPECT_GE(pngNames.size(), 15u);
  EXPECT_EQ(Names(dir / "png"), pngNames);

  // The pages' sizes against the pictures' sizes, in the report's order.
  Report report;
  std::string error;
  LensSystem system;
  ASSERT_TRUE(LoadReportSystem(dir / "c.lens", system, error)) << error;
  ReportOptions options;
  options.settings.pictures = true;
  ASSERT_TRUE(BuildReport("c.lens", system, options, report, error)) << error;
  std::vector<std::pair<double, double>> sizes;
  for (const SvgFile& svg : ReportSvgFiles(report)) {
    const ParsedXml parsed = ParseXml(svg.document);
    sizes.emplace_back(std::stod(parsed.elements.at(0).attributes.at("width")),
                       std::stod(parsed.elements.at(0).attributes.at("height")));
  }
  const std::string pdf = ReadText(dir / "all.pdf");
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  std::vector<std::pair<double, double>> pages;
  const std::regex box(R"(/MediaBox \[ *0 0 ([0-9.]+) ([0-9.]+) *\])");
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), box); it != std::sregex_iterator();
       ++it)
    pages.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
  ASSERT_EQ(pages.size(), sizes.size());
  for (size_t k = 0; k < pages.size(); ++k) {
    // cairo keeps a page's size as a float.
    EXPECT_NEAR(pages[k].first, sizes[k].first, 1e-3) << "page " << k + 1;
    EXPECT_NEAR(pages[k].second, sizes[k].second, 1e-3) << "page " << k + 1;
  }
  EXPECT_NE(pdf.find("/Count " + std::to_string(sizes.size())), std::string::npos);
}

// A PDF needs a page: sections without pictures give none, and nothing is written.
TEST_F(ReportFilesTest, APdfOfSectionsWithoutPicturesIsRefused) {
  const Outcome run =
      Lumivane({"report", "--only", "cardinal", "--pdf", dir / "none.pdf", dir / "c.lens"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "lumivane report: " + (dir / "none.pdf") +
                         ": not written: the sections chosen have no pictures\n");
  EXPECT_FALSE(fs::exists(dir / "none.pdf"));
}

#else

TEST(ReportCommand, PngAndPdfAreRefusedByABuildWithoutTheirLibrary) {
  for (const char* option : {"--png", "--pdf"}) {
    const Outcome run = Lumivane({"report", option, "out", Sample("thin-lens.lens")});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(FirstLine(run.err), "lumivane report: " + std::string(option) +
                                      " out: this build has no PNG or PDF support (librsvg and "
                                      "cairo were missing)");
    EXPECT_FALSE(fs::exists("out"));
  }
}

#endif

}  // namespace
}  // namespace lumivane
