// `lumivane verify`: the table of published figures read only from a regular file of sensible
// size, and each figure shown as the program's screens show it beside the published one, with
// the convention that maps the one to the other.

#include "app/verify.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/run_command.h"
#include "core/files/system_file.h"
#include "core/lens/surface_shape.h"
#include "core/paraxial/paraxial_core.h"
#include "core/prescription/lens_disk.h"
#include "core/seidel/seidel.h"
#include "files/temp_directory.h"
#include "screens/seidel/seidel_screens.h"

namespace lumivane {
namespace {

std::filesystem::path Examples() {
  const char* source = std::getenv("LUMIVANE_SOURCE_DIR");
  return std::filesystem::path(source && *source ? source : ".") / "examples";
}

Outcome Verify(const std::string& directory) { return Lumivane({"verify", directory}); }

// The samples and their table, copied into `dir`, where a test may change them.
void CopyExamples(const TempDirectory& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(Examples()))
    std::filesystem::copy(entry.path(), dir / entry.path().filename().string());
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// What stands in place of published.tsv, and the reason verify gives for refusing it.  Each is
// something a file name can lead to by mistake: before it was refused, a pipe blocked verify
// for good, and /dev/zero filled the memory.
TEST(Verify, RefusesATableThatIsNoRegularFileOfSensibleSize) {
  const struct {
    const char* name;
    void (*make)(const std::string& path);
    std::string reason;
  } cases[] = {
      {"a pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
       "is not a regular file (a device, a pipe or the like)"},
      {"a device",
       [](const std::string& path) { std::filesystem::create_symlink("/dev/null", path); },
       "is not a regular file (a device, a pipe or the like)"},
      {"a directory", [](const std::string& path) { std::filesystem::create_directory(path); },
       "is a directory"},
      // The real table, which passes, grown past the limit by comment lines.
      {"too large",
       [](const std::string& path) {
         std::string table = ReadText((Examples() / "published.tsv").string());
         const std::string comment = "# " + std::string(97, '-') + "\n";
         while (table.size() <= kLargestPublishedTable) table += comment;
         std::ofstream(path, std::ios::binary) << table;
       },
       "is too large for a table of figures (SIZE bytes, at most 1048576)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory dir;
    CopyExamples(dir);
    const std::string table = dir / "published.tsv";
    std::filesystem::remove(table);
    c.make(table);
    std::future<Outcome> run =
        std::async(std::launch::async, [&dir] { return Verify(dir.Path()); });
    if (run.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
      ADD_FAILURE() << "verify waits on " << c.name;
      // A writer lets a reader that waits on the pipe go on (to the end of the file).
      const int writer = ::open(table.c_str(), O_WRONLY);
      if (writer >= 0) ::close(writer);
    }
    const Outcome outcome = run.get();
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    std::string reason = c.reason;
    if (const size_t size = reason.find("SIZE"); size != std::string::npos)
      reason.replace(size, 4, std::to_string(std::filesystem::file_size(table)));
    EXPECT_EQ(outcome.err, "lumivane verify: " + table + ": " + reason + "\n");
  }
}

// The rows of the verify output of the samples, by sample and quantity: the fields of each.
std::map<std::string, std::vector<std::string>> Rows(const std::string& out) {
  std::map<std::string, std::vector<std::string>> rows;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line) && !line.empty();) {
    const std::vector<std::string> words = Words(line);
    if (words.size() >= 2) rows[words[0] + " " + words[1]] = words;
  }
  return rows;
}

// The Seidel sums and the optical invariant in `lumivane verify` are the numbers the Seidel
// screen shows, beside the published figures in their classical sign and the convention that
// turns the one into the other.
TEST(Verify, ShowsTheScreensValuesAndTheConventionOfThePublishedFigure) {
  const Outcome run = Verify(Examples().string());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const auto rows = Rows(run.out);
  ASSERT_TRUE(rows.count("sample quantity"));
  EXPECT_EQ(rows.at("sample quantity"),
            (std::vector<std::string>{"sample", "quantity", "program", "convention", "compared",
                                      "published", "difference", "result", "source"}));

  LensSystem lens;
  std::string error;
  ASSERT_EQ(LoadSystemFile((Examples() / "cooke-triplet.lens").string(), lens, error),
            LoadResult::kLoaded);
  const SeidelCoefficients seidel = ComputeSeidelCoefficients(ImageSystem(lens));
  // The screen's own texts: "The Optical Invariant is = -2.274814" and the row of sums.
  const Table screen = SeidelTable(seidel);
  const std::string invariant = Words(screen.notes[0].text).back();
  const std::vector<std::string> sums = Words(RowText(screen, screen.notes[1].row));
  ASSERT_EQ(sums.size(), 7u);
  const double h = seidel.opticalInvariant;

  const struct {
    const char* quantity;
    std::string shown;  // as the Seidel screen shows it
    const char* convention;
    double compared;  // in the published figure's convention
  } cases[] = {
      {"seidel_S", sums[kSeidelSpherical], "-S", -seidel.sums[kSeidelSpherical]},
      {"seidel_C", sums[kSeidelComa], "-C", -seidel.sums[kSeidelComa]},
      {"seidel_A", sums[kSeidelAstigmatism], "-A", -seidel.sums[kSeidelAstigmatism]},
      {"seidel_D", sums[kSeidelDistortion], "-D", -seidel.sums[kSeidelDistortion]},
      {"petzval", sums[kSeidelPetzval], "-H^2*P", -h * h * seidel.sums[kSeidelPetzval]},
      {"invariant", invariant, "|H|", std::fabs(h)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quantity);
    const std::string key = std::string("cooke-triplet.lens ") + c.quantity;
    ASSERT_TRUE(rows.count(key));
    const std::vector<std::string>& row = rows.at(key);
    ASSERT_EQ(row.size(), 9u);
    EXPECT_EQ(row[2], c.shown);
    EXPECT_EQ(row[3], c.convention);
    // To the six decimals the figures are written with.
    EXPECT_NEAR(std::stod(row[4]), c.compared, 5e-7);
    EXPECT_NEAR(std::stod(row[6]), std::stod(row[4]) - std::stod(row[5]), 1.5e-6);
    EXPECT_EQ(row[7], "pass");
    // The key below the table says what the convention means.
    EXPECT_NE(run.out.find("\n  " + std::string(c.convention) + " "), std::string::npos);
  }
  // A first-order figure is the program's value itself.
  const std::vector<std::string>& efl = rows.at("cooke-triplet.lens efl");
  EXPECT_EQ(efl[3], "same");
  EXPECT_EQ(efl[4], efl[2]);
}

// The comparison is made in the published convention: a Seidel figure written with the
// program's own sign disagrees.
TEST(Verify, ASeidelFigureInTheProgramsSignDisagrees) {
  TempDirectory dir;
  CopyExamples(dir);
  std::string table = ReadText(dir / "published.tsv");
  const std::string figure = "cooke-triplet.lens\tseidel_S\t0.010973\t";
  const size_t at = table.find(figure);
  ASSERT_NE(at, std::string::npos);
  table.replace(at, figure.size(), "cooke-triplet.lens\tseidel_S\t-0.010973\t");
  std::ofstream(dir / "published.tsv", std::ios::trunc) << table;
  const Outcome run = Verify(dir.Path());
  EXPECT_EQ(run.status, 1);
  const auto rows = Rows(run.out);
  ASSERT_TRUE(rows.count("cooke-triplet.lens seidel_S"));
  ASSERT_EQ(rows.at("cooke-triplet.lens seidel_S").size(), 9u);
  EXPECT_EQ(rows.at("cooke-triplet.lens seidel_S")[7], "FAIL");
  // Every figure of the table is checked, the changed one alone disagreeing.
  size_t figures = 0;
  std::istringstream lines(table);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line[0] != '#') ++figures;
  EXPECT_NE(run.out.find(std::to_string(figures) + " figures checked: " +
                         std::to_string(figures - 1) + " agree, 1 disagree\n"),
            std::string::npos)
      << run.out;
}

// The aspheric sample is a plano-convex singlet: its aspheric terms leave the vertex power
// alone, so its focal length is R/(n - 1) and its back focus that less t/n, whatever its
// thickness, with n the index of its glass at the system's wavelength.  What verify compares
// with the maker's figures is that, and the sample holds the asphere it says it has.
TEST(Verify, TheAsphericSingletsFiguresAreThoseOfItsPlanoConvexVertexLens) {
  const LensFileLoad load = LoadLensFile((Examples() / "thorlabs-al1815.txt").string());
  ASSERT_EQ(load.result, LoadResult::kLoaded) << load.error;
  const LensSystem& lens = load.lens;
  ASSERT_EQ(lens.lastSurface, 2);
  EXPECT_TRUE(IsAspheric(lens, 1));
  EXPECT_FALSE(IsAspheric(lens, 2));
  EXPECT_EQ(lens.curv[2], 0);
  const double radius = 11.65, thickness = 6.2, n = lens.nMiddle[1];
  // At 780 nm, below the glass's nd of 1.788; the maker's f = 15 mm makes it 1 + R/15 to 0.03 %.
  EXPECT_LT(n, 1.788);
  EXPECT_NEAR(n, 1 + radius / 15, 5e-4);
  const double f = radius / (n - 1);
  const ImagedSystem imaged = ImageSystem(lens);
  const CardinalPoints cardinal = ComputeCardinalPoints(imaged.lens);
  ASSERT_EQ(cardinal.check.status, ParaxialStatus::kOk);
  EXPECT_NEAR(cardinal.rearFocalLength, f, 1e-9);
  EXPECT_NEAR(cardinal.backFocalDistance, f - thickness / n, 1e-9);

  const Outcome run = Verify(Examples().string());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const auto rows = Rows(run.out);
  for (const char* quantity : {"efl", "bfd"}) {
    const std::string key = std::string("thorlabs-al1815.txt ") + quantity;
    ASSERT_TRUE(rows.count(key)) << key;
    EXPECT_EQ(rows.at(key)[7], "pass") << key;
  }
  EXPECT_NEAR(std::stod(rows.at("thorlabs-al1815.txt efl")[2]), f, 5e-7);
  EXPECT_NEAR(std::stod(rows.at("thorlabs-al1815.txt bfd")[2]), f - thickness / n, 5e-7);
}

}  // namespace
}  // namespace lumivane
