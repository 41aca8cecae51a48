// The JSON report read back as a script reads it: every number of every part rounds to the
// digits the text report prints for it, cell by cell, and is the computed value itself; failed
// rays are outcomes; the settings of the command line reach the analyses they name.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/report.h"
#include "app/run_command.h"
#include "core/analysis/wave_tables.h"
#include "core/paraxial/imaged_system.h"
#include "core/wave/psf.h"
#include "core/wave/wavefront_map.h"
#include "exact/exact_lenses.h"
#include "files/temp_directory.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path Examples() {
  const char* source = std::getenv("LUMIVANE_SOURCE_DIR");
  return fs::path(source && *source ? source : ".") / "examples";
}

// The lens files among the examples: the system files and the text prescriptions (a mirror
// telescope with conic surfaces among them).
std::vector<fs::path> LensSamples() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(Examples())) {
    const fs::path& path = entry.path();
    const std::string stem = path.stem().string();
    if ((path.extension() == ".lens" || path.extension() == ".txt") && !stem.ends_with("-report") &&
        stem != "README")
      files.push_back(path);
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadTextFile(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A number as printed, after a blank (a dot leader may come before it) and before a blank or
// the words of a failed ray that follow it: "-0.143311", "1.2346E-05", "16".
const std::regex kPrintedNumber(R"((^|\s)([-+]?(\d+\.?\d*|\.\d+)([EeDd][-+]?\d+)?)(?=\s|$|[A-Z]))");

// Whether `value` is what `printed` shows, rounded to its last digit.
bool RoundsTo(double value, const std::string& printed) {
  std::string digits = printed;
  for (char& c : digits)
    if (c == 'D' || c == 'd') c = 'E';
  const size_t exponentAt = digits.find_first_of("Ee");
  const std::string mantissa = digits.substr(0, exponentAt);
  const size_t point = mantissa.find('.');
  const int decimals =
      point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
  const int exponent =
      exponentAt == std::string::npos ? 0 : std::stoi(digits.substr(exponentAt + 1));
  const double shown = std::stod(digits);
  const double halfStep = 0.5 * std::pow(10.0, exponent - decimals);
  return std::fabs(value - shown) <= halfStep * (1 + 1e-9) + 1e-300;
}

// Reads the cells of one JSON row against its printed line, left to right: a text stands in
// the line as written, a number as the next number printed (rounding from the JSON's value), a
// distance at infinity as INFINITY, an outcome as its words or the one marker that stands in
// its place (its words once for the columns it spans).
void ExpectLineShowsCells(const std::string& line, size_t from, const json& cells,
                          const std::string& where) {
  size_t at = from;
  std::string lastOutcome;
  auto skipBlanks = [&] {
    while (at < line.size() && line[at] == ' ') ++at;
  };
  auto nextToken = [&] {
    skipBlanks();
    const size_t end = std::min(line.find(' ', at), line.size());
    std::string token = line.substr(at, end - at);
    at = end;
    return token;
  };
  for (size_t k = 0; k < cells.size(); ++k) {
    const json& cell = cells[k];
    SCOPED_TRACE(where + ", cell " + std::to_string(k) + " " + cell.dump() + " in '" + line + "'");
    if (cell.is_null()) continue;
    if (cell.is_object() && cell.contains("failed")) {
      const std::string words = cell["failed"];
      skipBlanks();
      if (line.compare(at, words.size(), words) == 0) {
        at += words.size();
        lastOutcome = words;
      } else if (words != lastOutcome) {
        EXPECT_FALSE(nextToken().empty()) << "no marker where the value failed";
      }
      continue;
    }
    lastOutcome.clear();
    if (cell.is_string()) {
      std::string text = cell;
      text.erase(text.find_last_not_of(' ') + 1);
      const size_t found = line.find(text, at);
      ASSERT_NE(found, std::string::npos) << "the text is not in the line";
      at = found + text.size();
    } else if (cell.is_object() && cell.contains("infinite")) {
      EXPECT_NE(nextToken().find("INFINITY"), std::string::npos);
    } else if (cell.is_object() && cell.contains("undefined")) {
      EXPECT_FALSE(nextToken().empty());
    } else {
      ASSERT_TRUE(cell.is_number());
      std::smatch match;
      const std::string rest = line.substr(at);
      ASSERT_TRUE(std::regex_search(rest, match, kPrintedNumber)) << "no number printed here";
      EXPECT_TRUE(RoundsTo(cell.get<double>(), match.str(2)))
          << cell.get<double>() << " is printed " << match.str(2);
      at += match.position(0) + match.length(0);
    }
  }
}

const json& CellsOf(const json& row) { return row.is_object() ? row["cells"] : row; }

// The cells of `row` one to a column, as the JSON gives them: a cell that spans stands again in
// each column it covers when it is an outcome, else once with empty columns after it.
std::vector<const TableCell*> ColumnCells(const Row& row) {
  std::vector<const TableCell*> cells;
  for (const TableCell& cell : row.cells)
    for (int k = 0; k < std::max(1, cell.span); ++k)
      cells.push_back(k == 0 || cell.kind == CellKind::kOutcome ? &cell : nullptr);
  return cells;
}

// The JSON's numbers are the table's values to the last bit, not the digits printed.
void ExpectSameValues(const Row& row, const json& cells, const std::string& where) {
  const std::vector<const TableCell*> typed = ColumnCells(row);
  ASSERT_GE(cells.size(), typed.size()) << where;
  for (size_t k = 0; k < typed.size(); ++k) {
    if (!typed[k] || typed[k]->kind != CellKind::kNumber || typed[k]->infinite ||
        !std::isfinite(typed[k]->value))
      continue;
    ASSERT_TRUE(cells[k].is_number()) << where << ", cell " << k;
    EXPECT_EQ(cells[k].get<double>(), typed[k]->value == 0 ? 0.0 : typed[k]->value)
        << where << ", cell " << k;
  }
}

// Walks the text report part by part beside the JSON document: each part's title, settings
// and remarks, then each printed line against the row or note of the JSON it prints.
void ExpectJsonMatchesText(const Report& report, const std::string& text, const json& document) {
  const std::vector<std::string> lines = Lines(text);
  const json& parts = document["parts"];
  ASSERT_EQ(parts.size(), report.parts.size());
  // The head, then two empty lines before the first part.
  size_t at = 2 + report.head.size() + 2;
  std::set<std::string> ids;
  for (size_t p = 0; p < parts.size(); ++p) {
    const json& part = parts[p];
    const Table& table = report.parts[p].table;
    const std::string id = part["id"];
    SCOPED_TRACE("part " + id);
    EXPECT_TRUE(ids.insert(id).second) << "the id repeats";
    ASSERT_LT(at + 2, lines.size());
    EXPECT_EQ(lines[at++], part["title"].get<std::string>());
    EXPECT_EQ(lines[at++], "Settings: " + part["settings"].get<std::string>());
    for (const json& remark : part["remarks"]) EXPECT_EQ(lines[at++], remark.get<std::string>());
    EXPECT_EQ(lines[at++], "");
    const json& rows = part["table"]["rows"];
    const json& notes = part["table"]["notes"];
    ASSERT_EQ(rows.size(), table.rows.size());
    ASSERT_EQ(notes.size(), table.notes.size());
    for (const PrintItem& item : table.print) {
      ASSERT_LT(at, lines.size());
      const std::string& line = lines[at++];
      const size_t from = (item.margin ? 5 : 0) + item.piece.lead.size();
      const int index = item.piece.index;
      const std::string where = id + " line '" + line + "'";
      if (item.piece.kind == TablePiece::Kind::kRow) {
        ExpectLineShowsCells(line, from, CellsOf(rows[index]), where);
        ExpectSameValues(table.rows[index], CellsOf(rows[index]), where);
      } else if (item.piece.kind == TablePiece::Kind::kNote) {
        const json& note = notes[index];
        if (note.contains("cells")) {
          ExpectLineShowsCells(line, from, note["cells"], where);
          ExpectSameValues(table.notes[index].row, note["cells"], where);
          continue;
        }
        EXPECT_NE(line.find(note["text"].get<std::string>()), std::string::npos) << where;
        // The quantities a sentence states are its numbers, in its order.
        if (note.contains("values")) ExpectLineShowsCells(line, from, note["values"], where);
      }
    }
    // The two empty lines after a part whose printout ends on a line that holds something.
    while (at < lines.size() && lines[at].empty()) ++at;
  }
  EXPECT_EQ(at, lines.size()) << "the text report has more than the JSON";
}

Report BuildOrFail(const std::string& file, const LensSystem& lens, ReportOptions options) {
  Report report;
  std::string error;
  EXPECT_TRUE(BuildReport(file, lens, options, report, error)) << error;
  return report;
}

json Parsed(const Report& report) {
  return json::parse(ReportJson(report, "test"));  // throws on NaN, Infinity or any bad text
}

TEST(ReportJson, EverySamplesNumbersRoundToTheTextReportsDigits) {
  std::vector<fs::path> samples = LensSamples();
  ASSERT_GE(samples.size(), 9u) << "the samples of " << Examples();
  // An even asphere besides the samples' conics: its shapes are a part of their own.
  TempDirectory dir;
  const std::string asphere = dir / "asphere.txt";
  std::ofstream(asphere) << "units mm\nobject inf field 2\n"
                            "50 6 N-BK7 12 conic=-0.6 a4=-2.5e-6 a6=1e-9\n"
                            "inf 0 AIR 12\nimage inf\n";
  samples.push_back(asphere);
  for (const fs::path& sample : samples) {
    SCOPED_TRACE(sample.filename().string());
    LensSystem lens;
    std::string error;
    ASSERT_TRUE(LoadReportSystem(sample.string(), lens, error)) << error;
    ReportOptions options;
    options.date = "now";
    const Report report = BuildOrFail(sample.string(), lens, options);
    const json document = Parsed(report);
    ExpectJsonMatchesText(report, ReportText(report), document);
    EXPECT_EQ(document["head"]["surfaces"].get<int>(), lens.lastSurface);
  }
}

// Rays that miss the front sphere and rays totally reflected inside the ball: each failed
// value is an outcome with the program's words, the text's markers stand where they do, and
// nothing in the document is a number that is not one.
TEST(ReportJson, FailedRaysAreOutcomesWithTheirWords) {
  const LensSystem lens = exact_testing::OverfilledBall();
  ReportOptions options;
  for (const char* section : {"lsa", "fans", "spots"})
    options.only.push_back(FindAnalysis(section));
  const Report report = BuildOrFail("ball", lens, options);
  const std::string text = ReportJson(report, "test");
  const json document = json::parse(text);
  ExpectJsonMatchesText(report, ReportText(report), document);
  std::set<std::string> failures;
  for (const json& part : document["parts"])
    for (const json& row : part["table"]["rows"])
      for (const json& cell : CellsOf(row))
        if (cell.is_object() && cell.contains("failed")) failures.insert(cell["failed"]);
  EXPECT_TRUE(failures.count("Ray missed surface 1.")) << text.substr(0, 2000);
  for (const char* word : {"inf", "nan", "NaN", "Infinity"})
    EXPECT_FALSE(std::regex_search(text, std::regex(std::string("[:,\\[] *-?") + word))) << word;
}

std::string WithoutDate(std::string text) {
  return std::regex_replace(text, std::regex("\nDate: [^\n]*\n"), "\n");
}

std::string Triplet() { return (Examples() / "cooke-triplet.lens").string(); }

json JsonRun(std::vector<std::string> args) {
  args.insert(args.begin(), {"report", "--json"});
  args.push_back(Triplet());
  const Outcome run = Lumivane(args);
  EXPECT_EQ(run.status, 0) << run.err;
  return run.status == 0 ? json::parse(run.out) : json::object();
}

const json* PartOf(const json& document, const std::string& id) {
  for (const json& part : document["parts"])
    if (part["id"] == id) return &part;
  return nullptr;
}

// Several fields: the fans at each, the other parts on axis and at each field off the axis,
// each named by its field; each is the part a run at that field alone gives.
TEST(ReportJson, EachFieldGetsTheFieldsOwnParts) {
  const json several = JsonRun({"--only", "fans,spots,mtf", "--grid", "16", "--field", "0,0.7,1"});
  const json alone = JsonRun({"--only", "fans,spots,mtf", "--grid", "16", "--field", "0.7"});
  const json edge = JsonRun({"--only", "fans,spots,mtf", "--grid", "16"});
  std::vector<std::string> ids;
  for (const json& part : several["parts"]) ids.push_back(part["id"]);
  const std::vector<std::string> expected = {"fans-tangential-axis",
                                             "fans-sagittal-axis",
                                             "fans-tangential-field-0.7",
                                             "fans-sagittal-field-0.7",
                                             "fans-tangential-full",
                                             "fans-sagittal-full",
                                             "spots-d-axis",
                                             "spots-C-axis",
                                             "spots-F-axis",
                                             "spots-d-field-0.7",
                                             "spots-C-field-0.7",
                                             "spots-F-field-0.7",
                                             "spots-d-full",
                                             "spots-C-full",
                                             "spots-F-full",
                                             "mtf-axis",
                                             "mtf-poly-axis",
                                             "mtf-field-0.7",
                                             "mtf-poly-field-0.7",
                                             "mtf-full",
                                             "mtf-poly-full"};
  EXPECT_EQ(ids, expected);
  const struct {
    const json& single;
    std::string singleId;
    std::string severalId;
  } pairs[] = {{alone, "fans-tangential", "fans-tangential-field-0.7"},
               {alone, "spots-F-field", "spots-F-field-0.7"},
               {alone, "mtf-poly-field", "mtf-poly-field-0.7"},
               {edge, "fans-sagittal", "fans-sagittal-full"},
               {edge, "mtf-full", "mtf-full"}};
  for (const auto& [single, singleId, severalId] : pairs) {
    SCOPED_TRACE(severalId);
    const json* one = PartOf(single, singleId);
    const json* many = PartOf(several, severalId);
    ASSERT_TRUE(one && many);
    EXPECT_EQ((*one)["settings"], (*many)["settings"]);
    EXPECT_EQ((*one)["table"], (*many)["table"]);
  }
  // The fan on axis is the fan of a run at the axis alone.
  const json axis = JsonRun({"--only", "fans", "--field", "0"});
  EXPECT_EQ((*PartOf(axis, "fans-tangential"))["table"],
            (*PartOf(several, "fans-tangential-axis"))["table"]);
  EXPECT_EQ(several["settings"]["fields"], json::parse("[0, 0.7, 1]"));
}

// The wavelengths and weights given are the system's, as the wavelengths screen would set them:
// the report equals the report of the lens so set, and F, d and C given any way is today's.
TEST(ReportJson, WavelengthsAndWeightsAreTheSystemsAsTheScreenSetsThem) {
  const Outcome plain = Lumivane({"report", Triplet()});
  ASSERT_EQ(plain.status, 0);
  for (const char* lines : {"F,d,C", "486.1327,587.5618,656.2725", "F,587.5618,C"}) {
    const Outcome given =
        Lumivane({"report", "--wavelengths", lines, "--weights", "2,2,2", Triplet()});
    EXPECT_EQ(WithoutDate(given.out), WithoutDate(plain.out)) << lines;
  }

  LensSystem lens;
  std::string error;
  ASSERT_TRUE(LoadReportSystem(Triplet(), lens, error));
  ASSERT_TRUE(SetWavelengths(lens, {450, 550, 650}));
  ASSERT_TRUE(SetBandWeights(lens, {1, 2, 1}));
  ReportOptions options;
  options.date = "now";
  for (const char* section : {"system", "lsa", "wavefront"})
    options.only.push_back(FindAnalysis(section));
  const Report set = BuildOrFail(Triplet(), lens, options);
  const Outcome given = Lumivane({"report", "--only", "system,lsa,wavefront", "--wavelengths",
                                  "450,550,650", "--weights", "1,2,1", Triplet()});
  ASSERT_EQ(given.status, 0) << given.err;
  EXPECT_EQ(WithoutDate(given.out), WithoutDate(ReportText(set)));
  EXPECT_NE(given.out.find("\nWavelengths:  450.0, 550.0, 650.0 nm (short, middle, long)\n"),
            std::string::npos)
      << given.out.substr(0, 600);
  EXPECT_NE(given.out.find("\nWeights:      1 : 2 : 1 (short : middle : long)\n"),
            std::string::npos);
  const json document =
      JsonRun({"--only", "system", "--wavelengths", "450,550,650", "--weights", "1,2,1"});
  EXPECT_EQ(document["head"]["wavelengths"], json::parse(R"({"short": 450, "middle": 550,
            "long": 650, "unit": "nm"})"));
  EXPECT_EQ(document["head"]["weights"], json::parse(R"({"short": 1, "middle": 2, "long": 1})"));
}

// --wavelength takes the one-wavelength wave optics to the short or long wavelength: the
// wavefront is the one computed there.
TEST(ReportJson, TheWaveOpticsWavelengthReachesTheirTables) {
  LensSystem lens;
  std::string error;
  ASSERT_TRUE(LoadReportSystem(Triplet(), lens, error));
  const ImagedSystem imaged = ImageSystem(lens);
  for (const auto& [letter, band] :
       {std::pair{"s", WavelengthBand::kShort}, std::pair{"L", WavelengthBand::kLong}}) {
    SCOPED_TRACE(letter);
    WaveSettings settings;
    settings.band = band;
    settings.gridSize = 16;
    const WavefrontMap map = ComputeWavefrontMap(imaged, settings);
    const Table expected = WavefrontTable(map, ComputePsf(map), settings, lens.wavelengths);
    const Outcome run = Lumivane({"report", "--only", "wavefront", "--grid", "16", "--field", "0",
                                  "--wavelength", letter, Triplet()});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string printed;
    for (const PrintLine& line : PrintLines(expected))
      printed += (line.margin ? "     " : "") + line.text + "\n";
    EXPECT_NE(run.out.find(printed), std::string::npos) << run.out.substr(0, 1500);
    const json document =
        JsonRun({"--only", "wavefront", "--grid", "16", "--field", "0", "--wavelength", letter});
    EXPECT_EQ(document["settings"]["wavelength"],
              band == WavelengthBand::kShort ? "short" : "long");
  }
}

// --json writes to a file when given one, to standard output when left out or '-', and the
// system file after it stays the system file.
TEST(ReportJson, TheDocumentGoesWhereTheCommandLineSays) {
  TempDirectory dir;
  const std::string out = dir / "r.json";
  const std::string other = dir / "report-data";
  const Outcome toFile = Lumivane({"report", "--only", "cardinal", "--json", out, Triplet()});
  ASSERT_EQ(toFile.status, 0) << toFile.err;
  EXPECT_EQ(toFile.out, "");
  const Outcome named = Lumivane({"report", "--only", "cardinal", "--json=" + other, Triplet()});
  ASSERT_EQ(named.status, 0) << named.err;
  const Outcome bare = Lumivane({"report", "--only", "cardinal", "--json", Triplet()});
  ASSERT_EQ(bare.status, 0) << bare.err;
  for (const std::string& text : {ReadTextFile(out), ReadTextFile(other), bare.out}) {
    const json document = json::parse(text);
    EXPECT_EQ(document["schemaVersion"], kReportSchemaVersion);
    EXPECT_EQ(document["parts"].size(), 1u);
    EXPECT_EQ(document["parts"][0]["id"], "cardinal");
    EXPECT_FALSE(document["program"]["version"].get<std::string>().empty());
  }
}

// The head's focus as values: how the plane was chosen and where it is, the same plane the
// text's Focus line names.
TEST(ReportJson, TheHeadGivesTheImagePlaneAsValues) {
  const struct {
    std::vector<std::string> args;
    const char* choice;
  } cases[] = {{{}, "system"}, {{"--focus", "-0.125"}, "shift"}, {{"--focus", "best"}, "best"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    std::vector<std::string> args = {"--only", "system", "--grid", "16"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const json focus = JsonRun(args)["head"]["focus"];
    EXPECT_EQ(focus["choice"], c.choice);
    if (std::string(c.choice) == "system") {
      EXPECT_EQ(focus["shift"], 0);
      EXPECT_TRUE(focus["text"].is_null());
      continue;
    }
    const double shift = focus["shift"];
    if (std::string(c.choice) == "shift") {
      EXPECT_EQ(shift, -0.125);
    }
    // "Focus: -0.012345 from the paraxial image ...": its digits round from the value.
    const std::string text = focus["text"];
    std::smatch printed;
    ASSERT_TRUE(std::regex_search(text, printed, std::regex(R"(^[-+]?\d+\.\d+)"))) << text;
    EXPECT_TRUE(RoundsTo(shift, printed.str())) << shift << " " << text;
    EXPECT_EQ(focus.contains("rmsWavefrontWaves"), std::string(c.choice) == "best");
  }
}

}  // namespace
}  // namespace lumivane
