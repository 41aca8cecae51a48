// F7 at the wave-optics menu: a tolerance file named at the prompt, its sensitivity table and
// trials on the screen and the printer with the numbers of the computations themselves, and
// the files it refuses.

#include <gtest/gtest.h>

#include <fstream>

#include "core/paraxial/imaged_system.h"
#include "core/text/number_format.h"
#include "core/tolerance/tolerance_run.h"
#include "files/temp_directory.h"
#include "platform/memory_console.h"
#include "sample_lenses.h"
#include "screen_fixture.h"
#include "screens/wave/wave_screens.h"

namespace lumivane {
namespace {

constexpr uint8_t kF7 = kF1Code + 6;

class ToleranceScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    session.lens = testing_samples::LoadSample("cooke-triplet.lens");
    session.startDirectory = directory_.Path();
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(directory_ / name) << text;
  }
  bool Printed(const std::string& text) const {
    for (const std::string& line : printer.lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  // A printed line that starts (after the margin) with `label` and holds `values` after it,
  // each to six decimals.
  bool PrintedWith(const std::string& label, std::initializer_list<double> values) const {
    for (const std::string& line : printer.lines) {
      if (line.rfind("     " + label, 0) != 0) continue;
      size_t at = 5 + label.size();
      bool all = true;
      for (const double value : values) {
        at = line.find(" " + Fixed(value, 1, 6), at);
        if (at == std::string::npos) {
          all = false;
          break;
        }
      }
      if (all) return true;
    }
    return false;
  }
  TempDirectory directory_;
};

TEST_F(ToleranceScreenTest, TheTablesOfTheFileAreShownAndPrinted) {
  const std::string text = "criterion focal\ntrials 30\nthickness 0\nindex 0\nabbe 0\n";
  Write("focal.tol", text);
  EXPECT_THROW(WaveOpticsMenu(session), ScriptExhausted);
  EXPECT_EQ(RowText(25), "F5 focus   F6 wavefront figures   F7 tolerances");

  console.Extended(kF7).Line("focal.tol").Type("y").Type("y").Type("q");
  WaveOpticsMenu(session);
  EXPECT_EQ(console.KeysLeft(), 0u);
  EXPECT_EQ(RowText(1), "WAVE OPTICS");

  // The numbers the computations give for the same lens and file.
  ToleranceSettings settings;
  std::string error;
  ASSERT_TRUE(ParseToleranceSettings(text, settings, error));
  const ToleranceProblem problem =
      MakeToleranceProblem(ImageSystem(session.lens).lens, settings, settings.unit);
  const Sensitivity sensitivity = ComputeSensitivity(problem);
  ASSERT_EQ(sensitivity.rows.size(), 6u);  // the six radii alone
  const SensitivityRow& first = sensitivity.rows.front();
  EXPECT_TRUE(PrintedWith(ToleranceName(first.tolerance),
                          {first.minus, first.plus, first.changeMinus, first.changePlus}));
  EXPECT_TRUE(PrintedWith("Root-sum-square change", {sensitivity.rssTotal}));
  EXPECT_TRUE(PrintedWith("Design value", {problem.nominal}));
  const MonteCarloStatistics statistics =
      ComputeStatistics(settings.criterion, problem.nominal, RunTrials(problem, 1, 0, 30));
  EXPECT_TRUE(Printed("Trials  . . . . . . . . . . . . .           30"));
  EXPECT_TRUE(PrintedWith("Mean", {statistics.mean}));
  EXPECT_TRUE(PrintedWith("Standard deviation", {statistics.deviation}));
  EXPECT_TRUE(PrintedWith("98th percentile of the change", {statistics.p98}));
}

TEST_F(ToleranceScreenTest, AFileThatCannotBeReadIsNamedAndNothingRuns) {
  Write("bad.tol", "radius 0.1%\nthickness two\n");
  struct Case {
    std::string name;
    std::string message;
  };
  const Case cases[] = {
      {"absent.tol", "THE FILE, absent.tol, DOES NOT EXIST"},
      {"bad.tol", "bad.tol: line 2: thickness wants a number of 0 or more, not two"},
  };
  for (const Case& one : cases) {
    console.Extended(kF7).Line(one.name);
    EXPECT_THROW(WaveOpticsMenu(session), ScriptExhausted);
    EXPECT_EQ(RowText(22), one.message);
    EXPECT_EQ(RowText(23), "Hit any key to continue");
    console.Type(" ").Type("q");
    WaveOpticsMenu(session);
    EXPECT_EQ(RowText(1), "WAVE OPTICS");
  }
  // Esc at the prompt: back at the menu, nothing printed.
  console.Extended(kF7).Key(kEscapeKey).Type("q");
  WaveOpticsMenu(session);
  EXPECT_EQ(RowText(1), "WAVE OPTICS");
  EXPECT_TRUE(printer.lines.empty());
}

}  // namespace
}  // namespace lumivane
