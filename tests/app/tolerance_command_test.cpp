// `lumivane tolerance`: the whole run, its shards written and merged back into exactly the
// whole run's statistics, and the shard files that do not make one run refused by name.

#include "app/tolerance_command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "app/command_line.h"
#include "app/report.h"
#include "core/prescription/lens_disk.h"
#include "core/tolerance/shard_file.h"
#include "core/tolerance/tolerance_run.h"
#include "files/temp_directory.h"
#include "sample_lenses.h"

namespace lumivane {
namespace {

struct Outcome {
  int status = 0;
  std::string out, err;
};

Outcome RunTolerance(const std::vector<std::string>& arguments) {
  std::vector<std::string> all = {"tolerance"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::ostringstream out, err;
  Outcome outcome;
  outcome.status = RunCommand(ParseCommandLine(all), out, err);
  outcome.out = out.str();
  outcome.err = err.str();
  return outcome;
}

std::string Lens() { return (testing_samples::SampleDirectory() / "cooke-triplet.txt").string(); }

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The Monte Carlo statistics of an output: from their title to the end.
std::string TrialsSection(const std::string& out) {
  const size_t at = out.find("MONTE CARLO TRIALS");
  return at == std::string::npos ? "" : out.substr(at);
}

class ToleranceCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    tolerances_ = directory_ / "cooke.tol";
    // A coarse grid and a limit: quick, and the yield line written too.
    WriteText(tolerances_, "grid 12\nlimit 0.55\nradius 3 0.3%\n");
  }
  // Shard i of k of a run of `trials` written to shard-i.txt.
  std::string Shard(int i, int k, int trials, const std::string& seed = "5") {
    const std::string file = directory_ / ("shard-" + std::to_string(i) + ".txt");
    const Outcome outcome =
        RunTolerance({Lens(), tolerances_, "--trials", std::to_string(trials), "--seed", seed,
                      "--shard", std::to_string(i) + "/" + std::to_string(k), "-o", file});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    return file;
  }
  TempDirectory directory_;
  std::string tolerances_;
};

TEST_F(ToleranceCommand, MergedShardsAreTheWholeRun) {
  const Outcome whole = RunTolerance({Lens(), tolerances_, "--trials", "23", "--seed", "5"});
  ASSERT_EQ(whole.status, 0) << whole.err;
  EXPECT_NE(whole.out.find("TOLERANCE SENSITIVITY"), std::string::npos);
  EXPECT_NE(whole.out.find("Radius 3     +-0.3 %"), std::string::npos);
  EXPECT_NE(whole.out.find("Trials within 0.55 waves"), std::string::npos);
  for (const int k : {1, 4, 23}) {
    std::vector<std::string> files = {"--merge"};
    // Given in any order.
    for (int i = k - 1; i >= 0; --i) files.push_back(Shard(i, k, 23));
    const Outcome merged = RunTolerance(files);
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(TrialsSection(merged.out), TrialsSection(whole.out)) << k << " shards";
    EXPECT_NE(TrialsSection(merged.out), "");
  }
  // To the bit: the merged values are the whole run's trials, their statistics the same.
  std::vector<ToleranceShard> shards(3);
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    names.push_back(Shard(i, 3, 23));
    std::string error;
    ASSERT_TRUE(ParseShard(ReadText(names.back()), shards[i], error)) << error;
  }
  ToleranceShard merged;
  std::string error;
  ASSERT_TRUE(MergeShards(shards, names, merged, error)) << error;
  ToleranceSettings settings;
  ASSERT_TRUE(ParseToleranceSettings(ReadText(tolerances_), settings, error));
  const LensFileLoad load = LoadLensFile(Lens());
  const ToleranceProblem problem = MakeToleranceProblem(load.lens, settings, settings.unit);
  const std::vector<double> values = RunTrials(problem, 5, 0, 23);
  ASSERT_EQ(merged.values.size(), values.size());
  EXPECT_EQ(std::memcmp(merged.values.data(), values.data(), values.size() * sizeof(double)), 0);
  EXPECT_EQ(ComputeStatistics(settings.criterion, merged.nominal, merged.values),
            ComputeStatistics(settings.criterion, problem.nominal, values));

  // Shard 1 of 4 of 23 trials is trials 5..10, a contiguous range.
  ToleranceShard shard;
  ASSERT_TRUE(ParseShard(ReadText(Shard(1, 4, 23)), shard, error)) << error;
  EXPECT_EQ(shard.First(), 5u);
  EXPECT_EQ(shard.values.size(), 6u);
}

TEST_F(ToleranceCommand, ShardsThatAreNotOneRunAreRefusedByName) {
  const std::string a = Shard(0, 3, 12), b = Shard(1, 3, 12), c = Shard(2, 3, 12);
  const std::string text = ReadText(b);
  const std::string damaged = directory_ / "damaged.txt", cut = directory_ / "cut.txt",
                    foreign = directory_ / "foreign.txt", copy = directory_ / "copy.txt";
  std::string flipped = text;
  flipped[flipped.find("trial 5 0x") + 12] ^= 1;  // one digit of a value
  WriteText(damaged, flipped);
  WriteText(cut, text.substr(0, text.size() / 2));
  WriteText(copy, text);
  // The same shard of another seed.
  const std::string other = Shard(1, 3, 12, "6");
  std::rename(other.c_str(), foreign.c_str());
  WriteText(b, text);  // which the other seed's shard took the name of
  struct Case {
    std::vector<std::string> files;
    std::string named;
    std::string why;
  };
  const Case cases[] = {
      {{a, damaged, c}, damaged, "damaged"},
      {{a, cut, c}, cut, "cut short"},
      {{a, foreign, c}, foreign, "not of the same run"},
      {{a, b, copy, c}, copy, "shard 1 again"},
      {{a, directory_ / "absent.txt", c}, directory_ / "absent.txt", "no such file"},
      {{a, tolerances_, c}, tolerances_, "not a tolerance shard file"},
      {{a, c}, "", "shard 1 of 3 missing"},
  };
  for (const Case& one : cases) {
    std::vector<std::string> arguments = {"--merge"};
    arguments.insert(arguments.end(), one.files.begin(), one.files.end());
    const Outcome outcome = RunTolerance(arguments);
    EXPECT_EQ(outcome.status, 1) << one.why;
    EXPECT_EQ(outcome.out, "") << one.why;
    EXPECT_NE(outcome.err.find(one.named), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find(one.why), std::string::npos) << outcome.err;
  }
  EXPECT_EQ(RunTolerance({"--merge", a, b, c}).status, 0);
}

TEST_F(ToleranceCommand, UsageAndFileErrors) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string says;
  };
  const std::string bad = directory_ / "bad.tol";
  WriteText(bad, "radius 0.1%\ncriterion sharpness\n");
  // A plate has no focus: nothing to measure the made plates against.
  const std::string plate = directory_ / "plate.txt", focal = directory_ / "focal.tol";
  WriteText(plate, "units mm\nobject inf field 5\ninf 5 N-BK7 10\ninf 10 AIR 10\nimage inf\n");
  WriteText(focal, "criterion focal\n");
  const Case cases[] = {
      {{Lens(), tolerances_, "--shard", "1/4"}, 2, "--shard needs -o OUT"},
      {{Lens(), tolerances_, "--shard", "4/4", "-o", "x"}, 2, "--shard 4/4: I/K"},
      {{Lens(), tolerances_, "--trials", "0"}, 2, "--trials 0"},
      {{Lens(), tolerances_, "--colour"}, 2, "unknown option --colour"},
      {{Lens()}, 2, "a lens file and a tolerance file"},
      {{"--merge"}, 2, "--merge needs the shard files"},
      {{Lens(), bad}, 1, "bad.tol: line 2: criterion is"},
      {{directory_ / "none.txt", tolerances_}, 1, "none.txt"},
      {{plate, focal}, 1, "plate.txt: the design's focal length cannot be found"},
      {{plate, tolerances_}, 1, "plate.txt: the design's rms wavefront error cannot be found"},
  };
  for (const Case& one : cases) {
    const Outcome outcome = RunTolerance(one.arguments);
    EXPECT_EQ(outcome.status, one.status) << one.says;
    EXPECT_NE(outcome.err.find("lumivane tolerance: "), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find(one.says), std::string::npos) << outcome.err;
  }
  const Outcome help = RunTolerance({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--merge FILES"), std::string::npos);
}

}  // namespace
}  // namespace lumivane

namespace lumivane {
namespace {

TEST(ToleranceReport, TheSectionFollowsTheAnalysesWithItsPicture) {
  TempDirectory directory;
  const std::string tolerances = directory / "t.tol";
  WriteText(tolerances, "grid 12\ntrials 40\nseed 3\ncriterion spot\nlimit 0.01\n");
  const LensFileLoad load = LoadLensFile(Lens());
  ReportOptions options;
  options.tolerances = tolerances;
  options.settings.pictures = true;
  Report report;
  std::string error;
  ASSERT_TRUE(BuildReport(Lens(), load.lens, options, report, error)) << error;
  ASSERT_GE(report.parts.size(), 2u);
  const ReportPart& trials = report.parts.back();
  const ReportPart& sensitivity = report.parts[report.parts.size() - 2];
  EXPECT_EQ(sensitivity.section, "tolerance");
  EXPECT_EQ(sensitivity.table.title, "TOLERANCE SENSITIVITY");
  EXPECT_EQ(trials.section, "tolerance");
  ASSERT_EQ(trials.pictures.size(), 1u);
  EXPECT_EQ(trials.pictures[0].name, "tolerance-yield");
  // The file's count and seed, and the criterion it names.
  const std::string text = ReportText(report);
  EXPECT_NE(text.find("rms spot radius (lens units)"), std::string::npos);
  EXPECT_NE(text.find("Trials  . . . . . . . . . . . . .           40"), std::string::npos);
  EXPECT_NE(text.find("Seed  . . . . . . . . . . . . . .            3"), std::string::npos);
  EXPECT_NE(text.find("Trials within 0.01 lens units"), std::string::npos);
  // The yield climbs to 100 % over the trials' own scores.
  const Picture& yield = trials.pictures[0].picture;
  ASSERT_FALSE(yield.series.empty());
  EXPECT_DOUBLE_EQ(yield.series[0].points.back().y, 100);

  WriteText(tolerances, "radius x\n");
  EXPECT_FALSE(BuildReport(Lens(), load.lens, options, report, error));
  EXPECT_EQ(error, tolerances + ": line 1: radius wants a fraction (0.001 or 0.1%), not x");
}

}  // namespace
}  // namespace lumivane
