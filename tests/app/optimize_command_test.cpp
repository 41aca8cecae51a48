// `lumivane optimize`: its exit statuses, the setup line it names, the output left alone by a
// run that does not end normally, and the published Cooke triplet recovered from disturbed
// curvatures.

#include "app/optimize_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "app/run_command.h"
#include "core/lens/lens_builder.h"
#include "core/paraxial/imaged_system.h"
#include "core/paraxial/paraxial_core.h"
#include "core/prescription/lens_disk.h"
#include "core/wave/focus.h"
#include "files/temp_directory.h"
#include "sample_lenses.h"

namespace lumivane {
namespace {

using testing_samples::SampleDirectory;

std::string Sample(const std::string& name) { return (SampleDirectory() / name).string(); }

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

LensSystem Load(const std::string& path) {
  const LensFileLoad load = LoadLensFile(path);
  EXPECT_EQ(load.result, LoadResult::kLoaded) << path << ": " << load.error;
  return load.lens;
}

constexpr char kSetup[] =
    "units mm\n"
    "operand rms-spot fields 0 0.7 1\n"
    "operand focal-length target 50 weight 0.01\n"
    "variable curvature 1-6\n"
    "variable focus\n";

class OptimizeCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.Path().empty());
    WriteText(dir / "setup.opt", kSetup);
    WriteText(dir / "out.txt", "what was there before\n");
  }
  // The output as it stood before the run.
  void ExpectOutputUntouched() { EXPECT_EQ(ReadText(dir / "out.txt"), "what was there before\n"); }
  TempDirectory dir;
};

TEST_F(OptimizeCommand, ARunThatEndsNormallyWritesTheResultAndItsTables) {
  const Outcome run =
      Lumivane({"optimize", dir / "setup.opt", Sample("cooke-triplet.txt"), "-o", dir / "out.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("OPTIMIZATION OPERANDS"), std::string::npos);
  EXPECT_NE(run.out.find("OPTIMIZATION VARIABLES"), std::string::npos);
  EXPECT_NE(run.out.find("curvature 6"), std::string::npos);
  EXPECT_NE(run.out.find("rms-spot"), std::string::npos);
  EXPECT_EQ(FirstLine(run.err).rfind("lumivane optimize: iteration 0: merit", 0), 0u) << run.err;
  const LensSystem result = Load(dir / "out.txt");
  const LensSystem start = Load(Sample("cooke-triplet.txt"));
  EXPECT_NE(result.curv, start.curv);
  EXPECT_EQ(result.separation[3], start.separation[3]);  // not a variable
  EXPECT_NE(result.focusShift, 0);                       // a variable, kept by the text file
  // The system file keeps no focus shift: said on standard error, the file written all the
  // same.
  const Outcome binary = Lumivane(
      {"optimize", dir / "setup.opt", Sample("cooke-triplet.txt"), "-o", dir / "out.lens"});
  EXPECT_EQ(binary.status, 0);
  EXPECT_NE(binary.err.find("the focus shift is not kept"), std::string::npos);
}

// Each way a run is refused: its status, the first words of its complaint, and the output
// left as it was.
TEST_F(OptimizeCommand, RefusedRunsLeaveTheOutputUntouched) {
  WriteText(dir / "bad.opt", "units mm\noperand rms-spot\n\nvariable curvature 1-9\n");
  WriteText(dir / "unknown.opt", "# a comment\noperand rms\n");
  WriteText(dir / "singlet.opt", "operand rms-spot\nvariable curvature 1-2\n");
  // A system whose stop is shut cannot be measured.
  LensSystem shut = MakeLens(1e10, 0.05, {{0.02, 3, 0, 1.5168, 64.17}, {-0.01, 0, 10}});
  std::string error;
  ASSERT_TRUE(SaveLensFile(dir / "shut.txt", shut, FormatForFileName(".txt"), error)) << error;
  const std::string triplet = Sample("cooke-triplet.txt");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string complaint;
  };
  const std::vector<Case> cases = {
      {{"optimize"}, 2, "lumivane optimize: optimize needs two files"},
      {{"optimize", dir / "setup.opt", triplet}, 2, "lumivane optimize: optimize needs -o OUT"},
      {{"optimize", dir / "setup.opt", triplet, "-o"}, 2, "lumivane optimize: -o needs"},
      {{"optimize", "--fast", dir / "setup.opt", triplet, "-o", dir / "out.txt"},
       2,
       "lumivane optimize: unknown option --fast"},
      {{"optimize", dir / "none.opt", triplet, "-o", dir / "out.txt"},
       1,
       "lumivane optimize: " + dir / "none.opt" + ": cannot be read: does not exist"},
      {{"optimize", dir / "setup.opt", dir / "none.txt", "-o", dir / "out.txt"},
       1,
       "lumivane optimize: THE FILE, " + dir / "none.txt"},
      {{"optimize", dir / "bad.opt", triplet, "-o", dir / "out.txt"},
       1,
       "lumivane optimize: " + dir / "bad.opt" +
           ": line 4: surface 7 is not 1 to 6 in this system"},
      {{"optimize", dir / "unknown.opt", triplet, "-o", dir / "out.txt"},
       1,
       "lumivane optimize: " + dir / "unknown.opt" + ": line 2: unknown operand kind 'rms'"},
      {{"optimize", dir / "singlet.opt", dir / "shut.txt", "-o", dir / "out.txt"},
       1,
       "lumivane optimize: " + dir / "shut.txt" + ": the system cannot be measured"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.size() > 1 ? c.arguments[1] : "none");
    const Outcome run = Lumivane(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(FirstLine(run.err).rfind(c.complaint, 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
    ExpectOutputUntouched();
  }
  // An output that cannot be written: status 1, the tables shown, nothing left behind.
  const Outcome unwritable =
      Lumivane({"optimize", dir / "setup.opt", triplet, "-o", dir / "no/such/dir/out.txt"});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("not written"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

TEST(OptimizeCommandLine, HelpAndTheProgramsUsageNameTheMode) {
  const Outcome help = Lumivane({"optimize", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, OptimizeUsage());
  EXPECT_NE(Lumivane({"--help"}).out.find("lumivane optimize SETUP LENS -o OUT"),
            std::string::npos);
}

// The best-focus rms spot radius of each of the fields 0, 0.7 and 1 over the three
// wavelengths.
std::vector<double> BestFocusSpots(const LensSystem& lens) {
  const ImagedSystem imaged = ImageSystem(lens);
  std::vector<double> spots;
  for (const double field : {0.0, 0.7, 1.0}) {
    const BestFocus best = BestSpotFocus(imaged, field, kAllBands);
    EXPECT_TRUE(best.found);
    spots.push_back(best.value);
  }
  return spots;
}

double MeanSquare(const std::vector<double>& values) {
  double sum = 0;
  for (const double v : values) sum += v * v;
  return sum / values.size();
}

// The published Cooke triplet with every curvature disturbed by 3 to 5 percent (its focal
// length off by about 1 percent, its spot three times as large), optimized from the command
// line with the example setup: the rms spot over its fields, the focal length held.  The result
// at each field's own best focus is no worse than the published design over the fields and at
// its worst field.  (Field by field the merit trades the axis, where the published design is
// best, against the edge of the field, where it is worst.)
TEST(OptimizeCommandDoneWhen, RecoversThePublishedTripletsImageFromDisturbedCurvatures) {
  TempDirectory dir;
  const LensSystem published = Load(Sample("cooke-triplet.txt"));
  LensSystem disturbed = published;
  const double change[7] = {0, 0.03, -0.05, 0.04, -0.03, 0.05, -0.04};
  for (int i = 1; i <= 6; ++i) disturbed.curv[i] *= 1 + change[i];
  std::string error;
  ASSERT_TRUE(SaveLensFile(dir / "disturbed.txt", disturbed, FormatForFileName(".txt"), error));
  const std::vector<double> before = BestFocusSpots(disturbed);
  const std::vector<double> target = BestFocusSpots(published);
  ASSERT_GT(MeanSquare(before), 4 * MeanSquare(target));

  const Outcome run = Lumivane(
      {"optimize", Sample("cooke-triplet.opt"), dir / "disturbed.txt", "-o", dir / "result.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  const LensSystem result = Load(dir / "result.txt");
  const std::vector<double> after = BestFocusSpots(result);
  EXPECT_LE(MeanSquare(after), MeanSquare(target));
  EXPECT_LE(*std::max_element(after.begin(), after.end()),
            *std::max_element(target.begin(), target.end()));
  EXPECT_NEAR(ComputeCardinalPoints(ImageSystem(result).lens).rearFocalLength, 50, 0.01);
}

}  // namespace
}  // namespace lumivane
