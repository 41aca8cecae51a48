#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "core/optimize/aberration_vector.h"
#include "core/text/number_format.h"
#include "optimize/optimizer_fixtures.h"
#include "screen_fixture.h"
#include "screens/optimize/optimization_run.h"
#include "screens/optimize/optimization_screens.h"

namespace lumivane {

class OptimizationScreenTest : public ScreenTest {
 protected:
  OptimizationSettings& settings() { return session.optimization; }
  // Runs the variable selection until the scripted keys run out, to see the screen as it then
  // stands (quitting a surface's menu clears it).
  void SelectVariablesUntilKeysRunOut() {
    EXPECT_THROW(VariableSelectionScreen(session), ScriptExhausted);
  }
};

TEST_F(OptimizationScreenTest, MenuShowsItsItemsAndQuits) {
  console.Key('q');
  OptimizationMenu(session);
  EXPECT_EQ(RowText(1), "OPTIMIZATION MENU");
  EXPECT_EQ(At(25, 4, 18), "Variable selection");
  EXPECT_EQ(At(25, 14, 20), "Perform optimization");
}

TEST_F(OptimizationScreenTest, VariableSelectionVisitsEverySurfaceInTurn) {
  session.lens = Singlet(0.02, -0.01, 5);
  session.lens.lastSurface = 3;
  SetGlass(session.lens, 3, 1.5168, 64.17);
  // Surface 1: curvature on.  Surface 2: separation on.  Surface 3: index twice (back off).
  console.Key('c').Key('q').Key('s').Key('q').Key('i').Key('i');
  SelectVariablesUntilKeysRunOut();
  EXPECT_EQ(RowText(1), "SURFACE 3 VARIABLE SELECTION MENU");
  console.Key('q').Key('q').Key('q');
  VariableSelectionScreen(session);  // surfaces 1 to 3 once more, quitting each
  EXPECT_TRUE(settings().curvVariable[1]);
  EXPECT_FALSE(settings().separationVariable[1]);
  EXPECT_TRUE(settings().separationVariable[2]);
  EXPECT_FALSE(settings().ndVariable[3]);
}

TEST_F(OptimizationScreenTest, VariableSelectionShowsFlagsBehindTheItems) {
  session.lens = Singlet(0.02, -0.01, 5);
  session.lens.lastSurface = 1;
  settings().abbeVariable[1] = true;
  console.Key('c');
  SelectVariablesUntilKeysRunOut();
  EXPECT_EQ(At(20, 4, 31), "Curvature . . . . . . . .   yes");
  EXPECT_EQ(At(46, 6, 5), "   no");
  EXPECT_EQ(At(46, 10, 5), "  yes");
}

TEST_F(OptimizationScreenTest, AnAirSpaceStaysFrozenWithTheMessage) {
  session.lens = Singlet(0.02, -0.01, 5);
  session.lens.lastSurface = 2;       // the space after surface 2 is air
  settings().abbeVariable[2] = true;  // set while it was glass, say
  console.Key('q').Key('i').Key('a');
  SelectVariablesUntilKeysRunOut();
  EXPECT_EQ(RowText(1), "SURFACE 2 VARIABLE SELECTION MENU");
  EXPECT_EQ(RowText(22), "Glass is outside boundaries. Glass remains frozen.");
  EXPECT_FALSE(settings().ndVariable[2]);
  EXPECT_FALSE(settings().abbeVariable[2]);
}

TEST_F(OptimizationScreenTest, AberrationWeightsAreTypedAndShown) {
  console.Key('x').Line("2.5").Key('q');
  AberrationSelectionScreen(session);
  EXPECT_EQ(settings().aberrationWeight[kAxialColor], 2.5);
  EXPECT_EQ(RowText(1), "ABERRATION SELECTION MENU");
  EXPECT_EQ(At(50, 14, 13), "     2.500000");
  EXPECT_EQ(At(50, 4, 13), "     0.000000");
}

TEST_F(OptimizationScreenTest, WeightPromptNamesTheKind) {
  console.Key('m').Line("-1").Key('q');
  AberrationSelectionScreen(session);
  EXPECT_EQ(settings().aberrationWeight[kMarginalChromatic], -1.0);  // stored as typed
  // The last screen drawn shows the value; the prompt was on row 23 before it.
  EXPECT_EQ(At(50, 18, 13), "    -1.000000");
}

TEST_F(OptimizationScreenTest, FocalLengthTargetAndWeight) {
  console.Key('t').Line("98").Key('w').Line("0.5").Key('q');
  FocalLengthScreen(session);
  EXPECT_EQ(settings().targetFocalLength, 98.0);
  EXPECT_EQ(settings().focalLengthWeight, 0.5);
  EXPECT_EQ(RowText(1), "SET TARGET FOCAL LENGTH");
  EXPECT_EQ(At(50, 4, 13), "    98.000000");
  EXPECT_EQ(At(50, 6, 13), "     0.500000");
  EXPECT_EQ(RowText(22), "Enter '0.0' to turn off focal length constraint");
}

TEST_F(OptimizationScreenTest, OutputSwitchesToggleAndQuitChangesNone) {
  console.Key('j').Key('p').Key('j').Key('q');
  OutputSelectionScreen(session);
  EXPECT_FALSE(settings().outputSwitch[kJacobianOutput]);
  EXPECT_TRUE(settings().outputSwitch[kParameterVectorOutput]);
  for (int k = 1; k <= kOutputSwitches; ++k)
    if (k != kParameterVectorOutput) {
      EXPECT_FALSE(settings().outputSwitch[k]) << k;
    }
  EXPECT_EQ(At(51, 18, 5), "  yes");
  EXPECT_EQ(At(51, 4, 5), "   no");
}

TEST_F(OptimizationScreenTest, ControlsShowAndEditTheIteration) {
  console.Key('a').Key('m').Line("x").Line("7").Key('e').Line("1E-6").Key('q');
  OptimizationControlScreen(session);
  EXPECT_FALSE(settings().automaticIteration);
  EXPECT_EQ(settings().maxIterations, 7);  // "x" was refused and asked again
  EXPECT_EQ(settings().errorChangeLimit, 1.0E-6);
  EXPECT_EQ(RowText(1), "OPTIMIZATION CONTROL MENU");
  EXPECT_EQ(At(51, 4, 5), "   no");
  EXPECT_EQ(At(51, 6, 13), "            7");
  EXPECT_EQ(At(51, 8, 13), " 1.000000E-06");
}

TEST_F(OptimizationScreenTest, InitialControlsAreShown) {
  console.Key('q');
  OptimizationControlScreen(session);
  EXPECT_EQ(At(51, 4, 5), "  yes");
  EXPECT_EQ(At(51, 6, 13), "           25");
  EXPECT_EQ(At(51, 8, 13), " 1.000000E-08");
}

// A measure that does not depend on the lens: exact values make the printed lines known.
bool FixedMeasure(LensSystem&, const OptimizationSettings&, Vector30& a, int16_t& m) {
  m = 2;
  a[1] = 2.0;
  a[2] = 0.25;
  return true;
}

class OptimizationReportTest : public OptimizationScreenTest {
 protected:
  void SetUp() override {
    session.lens = Singlet(0.02, 0.25, 5);
    session.lens.lastSurface = 3;
    SetGlass(session.lens, 3, 1.5168, 64.17);
    settings().curvVariable[2] = true;
    settings().abbeVariable[3] = true;
    settings().automaticIteration = false;
  }
  std::vector<std::string> Run() {
    console.Key('n');  // "Attempt another iteration?"
    RunOptimizationScreen(session, FixedMeasure);
    return printer.lines;
  }
};

TEST_F(OptimizationReportTest, AllSwitchesOffPrintNothing) {
  EXPECT_TRUE(Run().empty());
  EXPECT_EQ(RowText(1), "OPTIMIZATION OUTPUT");
  EXPECT_EQ(RowText(4), std::string(19, ' ') + "Iteration number . . . . . . .             1");
  EXPECT_EQ(At(20, 6, 39), "Aberration function. . . . . .  4.1E+00");  // 2^2 + 0.25^2 = 4.0625
  EXPECT_EQ(At(20, 8, 39), "Aberration function change . .  0.0E+00");
  // No variable moves the measure: every trial error is equal and the damping is 10.
  EXPECT_EQ(At(20, 10, 39), "Damping factor . . . . . . . .  1.0E+01");
  EXPECT_EQ(At(1, 23, 26), "Attempt another iteration?");
}

// Esc at CHECK PRINTER gives up the printout, not the run: the iteration goes on and nothing
// reaches the printer when it comes back.
TEST_F(OptimizationReportTest, EscAtCheckPrinterRunsWithoutPrinting) {
  settings().outputSwitch[kErrorFunctionOutput] = true;
  printer.ready = false;
  console.Key(kEscapeKey);
  console.Key('n');  // "Attempt another iteration?"
  RunOptimizationScreen(session, FixedMeasure);
  // Only the check's own empty line was offered to the printer.
  EXPECT_EQ(printer.refused, 1);
  EXPECT_TRUE(printer.lines.empty());
  EXPECT_EQ(RowText(1), "OPTIMIZATION OUTPUT");
  EXPECT_EQ(At(1, 23, 26), "Attempt another iteration?");
}

TEST_F(OptimizationReportTest, ModifiedVectorBlocksNameTheSteppedParameter) {
  settings().outputSwitch[kModifiedVectorsOutput] = true;
  const std::vector<std::string> expected = {
      "",  // the printer check
      "     Aberration vector (c[2]) has been changed",
      "       1      2.00000000E+00",
      "       2      2.50000000E-01",
      "",
      "     Aberration vector (V[3]) has been changed",
      "       1      2.00000000E+00",
      "       2      2.50000000E-01",
      "",
  };
  EXPECT_EQ(Run(), expected);
}

TEST_F(OptimizationReportTest, ParameterBlockListsTheNewValues) {
  settings().outputSwitch[kParameterVectorOutput] = true;
  const std::vector<std::string> expected = {
      "",
      "     New parameter values: ",
      "      c[2]          0.250000",
      "      V[3]         64.170000",
      "",
  };
  EXPECT_EQ(Run(), expected);
}

TEST_F(OptimizationReportTest, ErrorFunctionBlocksAtTheStartAndAfterTheIteration) {
  settings().outputSwitch[kErrorFunctionOutput] = true;
  const std::vector<std::string> expected = {
      "",
      "     Iteration number . . . . .               0",
      "     Initial error function . .  4.06250000E+00",
      "",
      "     Iteration number . . . . .               1",
      "     Aberration function. . . .  4.06250000E+00",
      "     Aberration function change  0.00000000E+00",
      "     Damping factor . . . . . .  1.00000000E+01",
      "",
      "",
  };
  EXPECT_EQ(Run(), expected);
}

TEST_F(OptimizationReportTest, MatrixBlocksHoldOneLinePerParameter) {
  settings().outputSwitch[kJacobianOutput] = true;
  settings().outputSwitch[kCoefficientMatrixOutput] = true;
  settings().outputSwitch[kConstantVectorOutput] = true;
  settings().outputSwitch[kChangeVectorOutput] = true;
  const std::string zero = "      0.00000000E+00";  // indent and S15 of 0
  // A measure that ignores the lens has a zero Jacobian; the damping 10 lands on the diagonal,
  // (0 + 0.02 - 0.02) + 10.
  const std::string ten = "      1.00000000E+01";
  const std::vector<std::string> expected = {
      "",
      "     Jacobian matrix (transform): ",
      zero + zero,
      zero + zero,
      "",
      "     Constant vector:",
      "       1      0.00000000E+00",
      "       2      0.00000000E+00",
      "",
      "     Coefficient matrix: ",
      ten + zero,
      zero + ten,
      "",
      "     Change vector:",
      "       1      0.00000000E+00",
      "       2      0.00000000E+00",
      "",
  };
  EXPECT_EQ(Run(), expected);
}

// Three entries, linear in the two variables c[2] and V[3]: the Jacobian columns are
// (2, 0, 1) for c[2] and (0, 0.5, 1) for V[3].
bool LinearInBothVariables(LensSystem& lens, const OptimizationSettings&, Vector30& a, int16_t& m) {
  m = 3;
  a[1] = 2 * lens.curv[2];
  a[2] = 0.5 * lens.abbe[3];
  a[3] = lens.curv[2] + lens.abbe[3];
  return true;
}

TEST_F(OptimizationReportTest, JacobianPrintsOneLinePerParameterAcrossTheEntries) {
  settings().outputSwitch[kJacobianOutput] = true;
  console.Key('n');
  RunOptimizationScreen(session, LinearInBothVariables);
  // Difference quotients of a linear map over the step 5e-5: within about 1e-11 of the slope,
  // far inside the nine printed digits.
  auto value = [](const char* text) { return std::string("     ") + text; };
  const std::vector<std::string> expected = {
      "",
      "     Jacobian matrix (transform): ",
      value(" 2.00000000E+00") + value(" 0.00000000E+00") + value(" 1.00000000E+00"),
      value(" 0.00000000E+00") + value(" 5.00000000E-01") + value(" 1.00000000E+00"),
      "",
  };
  EXPECT_EQ(printer.lines, expected);
}

TEST_F(OptimizationReportTest, APrinterThatStopsIsStillReportedAfterTheStatusIsRedrawn) {
  settings().outputSwitch[kErrorFunctionOutput] = true;
  printer.failAfter = 3;  // the check and two lines of the start block
  Run();
  EXPECT_EQ(RowText(1), "OPTIMIZATION OUTPUT");
  EXPECT_EQ(RowText(22), "PRINTER STOPPED: THE PRINTOUT IS INCOMPLETE");
  EXPECT_EQ(printer.lines.size(), 3u);
}

// The status as a value: what the screen shows and what the error-function block prints come
// from one table, before the first iteration and after one.
TEST_F(OptimizationScreenTest, StatusTableHoldsTheScreenAndTheErrorFunctionBlock) {
  OptimizationStatus start;
  start.iteration.error = 4.0625;
  start.initialError = 4.0625;
  const Table before = OptimizationStatusTable(start);
  ShowTable(session.ui, before);
  EXPECT_EQ(RowText(1), "OPTIMIZATION OUTPUT");
  EXPECT_EQ(At(20, 4, 44), "Iteration number . . . . . . .             0");
  EXPECT_EQ(At(20, 6, 39), "Aberration function. . . . . .  4.1E+00");
  EXPECT_EQ(RowText(8), "");  // no change and no damping before an iteration
  EXPECT_EQ(RowText(10), "");
  EXPECT_EQ(At(20, 12, 39), "Initial error function . . . .  4.1E+00");
  const std::vector<PrintLine> beforePrint = PrintLines(before);
  ASSERT_EQ(beforePrint.size(), 3u);
  EXPECT_EQ(beforePrint[1].text, "Initial error function . .  4.06250000E+00");
  EXPECT_FALSE(beforePrint[2].margin);  // the closing line is truly empty
  EXPECT_EQ(beforePrint[2].text, "");

  const Table after = OptimizationStatusTable({true, {3, 0.5, -0.25, 10.0}, 2.0});
  ShowTable(session.ui, after);
  EXPECT_EQ(At(20, 4, 44), "Iteration number . . . . . . .             3");
  EXPECT_EQ(At(20, 6, 39), "Aberration function. . . . . .  5.0E-01");
  EXPECT_EQ(At(20, 8, 39), "Aberration function change . . -2.5E-01");
  EXPECT_EQ(At(20, 10, 39), "Damping factor . . . . . . . .  1.0E+01");
  EXPECT_EQ(At(20, 12, 39), "Initial error function . . . .  2.0E+00");
  std::vector<std::string> printed;
  for (const PrintLine& line : PrintLines(after)) printed.push_back(line.text);
  const std::vector<std::string> block = {"Iteration number . . . . .               3",
                                          "Aberration function. . . .  5.00000000E-01",
                                          "Aberration function change -2.50000000E-01",
                                          "Damping factor . . . . . .  1.00000000E+01",
                                          "",
                                          ""};
  EXPECT_EQ(printed, block);
}

TEST_F(OptimizationScreenTest, NoVariableRunsNothing) {
  session.lens = Singlet(0.01, -0.01, 5);
  settings().focalLengthWeight = 1.0;
  settings().targetFocalLength = 80.0;
  settings().outputSwitch[kErrorFunctionOutput] = true;
  const LensSystem before = session.lens;
  int measures = 0;
  auto counting = [&measures](LensSystem& l, const OptimizationSettings& s, Vector30& a,
                              int16_t& m) {
    ++measures;
    return FixedMeasure(l, s, a, m);
  };
  console.Key(' ');
  const OptimizationResult result = RunOptimizationScreen(session, counting);
  EXPECT_EQ(result.outcome, OptimizationOutcome::kNoVariables);
  EXPECT_EQ(RowText(22), "NO VARIABLE IS SELECTED: NOTHING TO OPTIMIZE");
  EXPECT_EQ(measures, 0);
  EXPECT_TRUE(printer.lines.empty());  // not even the printer check
  EXPECT_EQ(session.lens, before);
  EXPECT_FALSE(session.unsavedChanges);
  EXPECT_EQ(console.KeysLeft(), 0u);  // the message waited for its key
}

// An error function that grows at every measure: the start stays the lowest.  Each measure
// writes its number into the image height, as the real measure writes the paraxial image
// there, so the system of every measure can be told apart.
struct GrowingMeasure {
  int calls = 0;
  bool operator()(LensSystem& lens, const OptimizationSettings&, Vector30& a, int16_t& m) {
    ++calls;
    lens.clrad[lens.lastSurface + 1] = calls;
    m = 1;
    a[1] = std::sqrt(static_cast<double>(calls));
    return true;
  }
};

TEST_F(OptimizationScreenTest, ARunThatEndsAboveItsLowestOffersToRestoreIt) {
  struct Case {
    const char* keys;
    bool restored;
  };
  // Yes restores; No and Enter (No is the default) keep the last iteration.
  for (const Case c : {Case{"y", true}, Case{"n", false}, Case{"\r", false}}) {
    session.lens = Singlet(0.01, -0.01, 5);
    const LensSystem start = session.lens;
    settings().curvVariable[1] = true;
    settings().maxIterations = 2;
    console.Type(c.keys);
    GrowingMeasure measure;
    const OptimizationResult result = RunOptimizationScreen(session, std::ref(measure));
    EXPECT_EQ(result.outcome, OptimizationOutcome::kMaxIterations);
    EXPECT_EQ(console.KeysLeft(), 0u) << c.keys;  // the question took the place of the key wait
    EXPECT_EQ(At(20, 4, 44), "Iteration number . . . . . . .             2");
    // Eleven measures: the start, then per iteration a Jacobian column, three trials, the base.
    EXPECT_EQ(At(20, 6, 39), "Aberration function. . . . . .  1.1E+01");
    EXPECT_EQ(At(20, 12, 39), "Initial error function . . . .  1.0E+00");
    EXPECT_EQ(RowText(23).rfind("The error function was lowest at iteration 0: restore that "
                                "system?  Yes  No",
                                0),
              0u)
        << RowText(23);
    if (c.restored) {
      EXPECT_EQ(session.lens.clrad[3], 1.0);  // the start, as its measure left it
      EXPECT_EQ(session.lens.curv, start.curv);
    } else {
      EXPECT_EQ(session.lens.clrad[3], 11.0);
    }
  }
}

// A console that keeps what the terminal would show at every repaint, and how many keys were
// still unread then.
class RepaintRecorder : public MemoryConsole {
 public:
  struct Frame {
    std::string row4, row6, row12;
    size_t keysLeft;
  };
  std::vector<Frame> frames;
  void Repaint() override { frames.push_back({Row(4), Row(6), Row(12), KeysLeft()}); }
};

TEST(OptimizationProgress, AnAutomaticRunShowsTheStatusAfterEveryIterationAsItGoes) {
  RepaintRecorder console;
  MemoryPrinter printer;
  Session session(console, printer);
  session.lens = Singlet(0.01, -0.01, 5);
  session.optimization.curvVariable[1] = true;
  session.optimization.maxIterations = 3;
  console.Key('n');  // the question at the end: the growing error was lowest at the start
  GrowingMeasure measure;
  RunOptimizationScreen(session, std::ref(measure));
  // The start and three iterations, each on the terminal before any key was read.
  ASSERT_EQ(console.frames.size(), 4u);
  for (int k = 0; k <= 3; ++k) {
    const RepaintRecorder::Frame& frame = console.frames[static_cast<size_t>(k)];
    EXPECT_EQ(frame.row4.substr(19, 44),
              "Iteration number . . . . . . . " + std::string(12, ' ') + std::to_string(k));
    // The start is measure 1, iteration k's new system measure 5k + 1: its error is 5k + 1.
    EXPECT_EQ(frame.row6.substr(19, 39),
              "Aberration function. . . . . . " + Scientific(5.0 * k + 1, 6))
        << k;
    EXPECT_EQ(frame.row12.substr(19, 39), "Initial error function . . . .  1.0E+00") << k;
    EXPECT_EQ(frame.keysLeft, 1u) << k;
  }
}

TEST_F(OptimizationScreenTest, ARunThatEndsAtItsLowestAsksNothing) {
  session.lens = Singlet(0.01, -0.01, 5);
  settings().curvVariable[1] = true;
  settings().focalLengthWeight = 1.0;
  settings().targetFocalLength = 80.0;
  console.Key(' ');
  const OptimizationResult result = RunOptimizationScreen(session, ComputeAberrationVector);
  EXPECT_FALSE(EndedAboveItsLowest(result));
  EXPECT_EQ(RowText(23), "Hit any key to continue");
  EXPECT_EQ(console.KeysLeft(), 0u);
}

TEST_F(OptimizationScreenTest, MoreThanThirtyVariablesAreRefused) {
  session.lens.lastSurface = 25;
  for (int i = 1; i <= 25; ++i) settings().curvVariable[i] = true;
  for (int i = 1; i <= 6; ++i) settings().separationVariable[i] = true;
  const LensSystem before = session.lens;
  console.Key(' ');
  const OptimizationResult result = RunOptimizationScreen(session, FixedMeasure);
  EXPECT_EQ(result.outcome, OptimizationOutcome::kTooManyVariables);
  EXPECT_EQ(RowText(22), "TOO MANY VARIABLES: AT MOST 30 CAN BE OPTIMIZED");
  EXPECT_EQ(session.lens, before);
}

TEST_F(OptimizationScreenTest, PerformOptimizationImprovesTheCurrentSystem) {
  session.lens = Singlet(0.01, -0.01, 5);
  settings().curvVariable[1] = true;
  settings().focalLengthWeight = 1.0;
  settings().targetFocalLength = 80.0;
  // Perform, wait at the end of the automatic run, quit.
  console.Key('p').Key(' ').Key('q');
  OptimizationMenu(session);
  EXPECT_NE(session.lens.curv[1], 0.01);
  // The optimized lens is not in any file yet: Quit must offer to save it.
  EXPECT_TRUE(session.unsavedChanges);
}

TEST_F(OptimizationScreenTest, ARunWithoutVariablesLeavesTheSavedStateAlone) {
  session.lens = Singlet(0.01, -0.01, 5);
  settings().focalLengthWeight = 1.0;
  settings().targetFocalLength = 80.0;
  console.Key('p').Key(' ').Key('q');
  OptimizationMenu(session);
  EXPECT_EQ(session.lens.curv[1], 0.01);
  EXPECT_FALSE(session.unsavedChanges);
}

}  // namespace lumivane
