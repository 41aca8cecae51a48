// The designer's optimizer on screen: reached by F3 at the optimization menu, operands and
// variables typed through the prompts and listed in the setup file's words, a run that lowers
// the merit and is kept or declined, and setup files read (a faulty one named by its line) and
// written back so that they read the same.

#include "screens/optimize/design_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "core/design/design_setup.h"
#include "core/lens/lens_builder.h"
#include "core/text/number_format.h"
#include "files/temp_directory.h"
#include "optimize/optimizer_fixtures.h"
#include "sample_lenses.h"
#include "screen_fixture.h"
#include "screens/optimize/optimization_screens.h"

namespace lumivane {
namespace {

constexpr uint8_t kDesignKey = kF1Code + 2;

class DesignScreenTest : public ScreenTest {
 protected:
  DesignProblem& problem() { return session.design.problem; }
  // Runs the design menu until the scripted keys run out, to see the screen as it then stands.
  void DesignUntilKeysRunOut() { EXPECT_THROW(DesignOptimizationMenu(session), ScriptExhausted); }
  // The rms spot on the axis of a crown singlet bent the wrong way (a meniscus convex to the
  // image), its curvatures free: bending it back lowers the spherical aberration.
  void SetSingletProblem() {
    session.lens = Singlet(-0.01, -0.03, 4);
    Operand spot;
    spot.kind = OperandKind::kRmsSpot;
    spot.bands = BandChoice::kMiddle;
    problem().operands = {spot};
    problem().variables = {{VariableKind::kCurvature, 1}, {VariableKind::kCurvature, 2}};
    // The bending also moves the focus: the paraxial focal length is held near its own.
    Operand focal;
    focal.kind = OperandKind::kFocalLength;
    focal.target = 1 / ((1.5168 - 1) * 0.02);
    focal.weight = 1.0E-4;
    problem().operands.push_back(focal);
  }
};

TEST_F(DesignScreenTest, F3AtTheOptimizationMenuOpensItAndComesBack) {
  console.Extended(kDesignKey);
  EXPECT_THROW(OptimizationMenu(session), ScriptExhausted);
  EXPECT_EQ(RowText(1), "DESIGN OPTIMIZATION");
  EXPECT_EQ(At(20, 4, 8), "Operands");
  EXPECT_EQ(At(20, 20, 34), "Quit (return to optimization menu)");
  EXPECT_EQ(At(54, 4, 4), "none");

  // With Quit highlighted (Up wraps to it), F3 and then Quit of the design menu bring the
  // optimization menu back rather than leaving it: only the last q leaves.
  console.Up().Extended(kDesignKey).Key('q').Key('q');
  OptimizationMenu(session);
  EXPECT_EQ(console.KeysLeft(), 0u);
  EXPECT_THROW(OptimizationMenu(session), ScriptExhausted);
  EXPECT_EQ(RowText(1), "OPTIMIZATION MENU");
  EXPECT_EQ(RowText(kHintRow), kDesignHint);

  // The items of the optimization menu see no hint: it is gone before they run, here before a
  // run without variables says so on the menu's own screen.
  console.Key('p');
  EXPECT_THROW(OptimizationMenu(session), ScriptExhausted);
  EXPECT_EQ(RowText(kMessageRow), "NO VARIABLE IS SELECTED: NOTHING TO OPTIMIZE");
  EXPECT_EQ(RowText(kHintRow), "");
}

TEST_F(DesignScreenTest, KindMenusSayWhatEachMeasures) {
  console.Key('o').Key('a');
  DesignUntilKeysRunOut();
  EXPECT_EQ(RowText(1), "ADD AN OPERAND");
  for (int k = 0; k < kOperandKinds; ++k)
    EXPECT_EQ(RowText(MenuRow(k + 1)).substr(kindDescriptionColumn - 1),
              DescribeOperandKind(static_cast<OperandKind>(k)).description)
        << k;
  console.Key('v').Key('a');
  DesignUntilKeysRunOut();
  EXPECT_EQ(RowText(1), "ADD VARIABLES");
  for (int k = 0; k < kVariableKinds; ++k)
    EXPECT_EQ(RowText(MenuRow(k + 1)).substr(kindDescriptionColumn - 1),
              DescribeVariableKind(static_cast<VariableKind>(k)).description)
        << k;
  console.Key('o').Key('a').Key('a');
  DesignUntilKeysRunOut();
  EXPECT_EQ(RowText(1), "ABERRATION ENTRY");
  for (int k = 1; k <= kAberrationKinds; ++k)
    EXPECT_EQ(RowText(MenuRow(k)).substr(aberrationDescriptionColumn - 1),
              DescribeAberration(k).description)
        << k;
  // Lateral colour, its target and weight: the entry the damped least squares numbers 7.
  console.Key('o').Key('a').Key('a').Key('l').Line("").Line("10");
  DesignUntilKeysRunOut();
  ASSERT_EQ(problem().operands.size(), 1u);
  EXPECT_EQ(problem().operands[0].aberration, kLateralColor);
  EXPECT_EQ(RowText(MenuRow(designOperandMenu.count) + 2),
            "  1  aberration lateral-colour  weight 10  target 0");
}

TEST_F(DesignScreenTest, OperandAndVariablesTypedShowInTheirLists) {
  session.lens = Singlet(0.02, -0.01, 5);
  // An rms spot at two fields weighted 2 : 1 in the long wavelength, weight 0.5.
  console.Key('o').Key('a').Key('s').Line("0 1").Line("2 1").Line("l").Line("").Line("").Line(
      "0.5");
  DesignUntilKeysRunOut();
  EXPECT_EQ(RowText(1), "DESIGN OPERANDS");
  const int operandTop = MenuRow(designOperandMenu.count) + 2;
  EXPECT_EQ(RowText(operandTop),
            "  1  rms-spot  fields 0 1  weights 2 1  band long  grid 12  weight 0.5  target 0");
  ASSERT_EQ(problem().operands.size(), 1u);
  EXPECT_EQ(problem().operands[0].fields[0].weight, 2.0);
  EXPECT_EQ(problem().operands[0].bands, BandChoice::kLong);

  // An entry too long for the row goes on below, broken between its groups.
  Operand mtf;
  mtf.kind = OperandKind::kMtfTangential;
  mtf.frequency = 50;
  mtf.fields = {{0.7, 1}};
  mtf.bands = BandChoice::kMiddle;
  mtf.gridSize = 32;
  mtf.weight = 0.001;
  mtf.target = 1;
  problem().operands.push_back(mtf);
  console.Key('o');
  DesignUntilKeysRunOut();
  EXPECT_EQ(RowText(operandTop + 1),
            "  2  mtf-tangential  frequency 50  fields 0.7  band middle  grid 32");
  EXPECT_EQ(RowText(operandTop + 2), "     weight 0.001  target 1");
  problem().operands.pop_back();

  // Both curvatures with a lower bound only; the list stands in two columns.
  console.Key('v').Key('a').Key('c').Line("1-2").Line("-0.1").Line("");
  DesignUntilKeysRunOut();
  EXPECT_EQ(RowText(1), "DESIGN VARIABLES");
  const int variableTop = MenuRow(designVariableMenu.count) + 2;
  EXPECT_EQ(RowText(variableTop), "  1  curvature 1  min -0.1");
  EXPECT_EQ(RowText(variableTop + 1), "  2  curvature 2  min -0.1");
  ASSERT_EQ(problem().variables.size(), 2u);
  EXPECT_EQ(problem().variables[1].upper, kNoBound);

  // A separation after the last surface is refused in the setup file's words; the list stays.
  console.Key('v').Key('a').Key('s').Line("2").Line("").Line("");
  DesignUntilKeysRunOut();
  EXPECT_EQ(RowText(kMessageRow), "surface 2 is not 1 to 1 in this system");
  console.Key('v').Key('a').Key('c').Line("2").Line("").Line("");
  DesignUntilKeysRunOut();
  EXPECT_EQ(RowText(kMessageRow), "curvature 2 is already a variable");
  console.Key('v');
  DesignUntilKeysRunOut();
  EXPECT_EQ(problem().variables.size(), 2u);
  EXPECT_EQ(RowText(variableTop + 2), "");

  // Deleting the first leaves the second as number 1.
  console.Key('v').Key('d').Line("1");
  DesignUntilKeysRunOut();
  EXPECT_EQ(RowText(variableTop), "  1  curvature 2  min -0.1");

  // The design menu counts them.
  DesignUntilKeysRunOut();
  EXPECT_EQ(At(designValueColumn, MenuRow(1), 9), "1 operand");
  EXPECT_EQ(At(designValueColumn, MenuRow(2), 10), "1 variable");
}

TEST_F(DesignScreenTest, GlassToExchangeIsListedWithItsGlassAndAnUnknownMakerRefused) {
  session.lens = Singlet(0.02, -0.01, 5);
  console.Key('g').Key('a').Line("1").Line("Nobody").Line("");
  DesignUntilKeysRunOut();
  EXPECT_EQ(RowText(kMessageRow), "no glass of the catalogue is made by 'Nobody'");
  EXPECT_TRUE(problem().glasses.empty());
  console.Key('g').Key('a').Line("1").Line("SCHOTT").Line("8");
  DesignUntilKeysRunOut();
  EXPECT_EQ(RowText(1), "GLASS EXCHANGE");
  EXPECT_EQ(RowText(MenuRow(designGlassMenu.count) + 2),
            "  1  gap 1  maker SCHOTT  candidates 8  now nd 1.5168 V 64.17");
  ASSERT_EQ(problem().glasses.size(), 1u);
  EXPECT_EQ(problem().glasses[0].candidates, 8);
  // The same gap twice is refused as a setup file refuses it.
  console.Key('g').Key('a').Line("1").Line("").Line("");
  DesignUntilKeysRunOut();
  EXPECT_EQ(RowText(kMessageRow), "gap 1 has a glass line already");
}

TEST_F(DesignScreenTest, LimitsAndSearchAreTypedAndShown) {
  // The least glass edge, then a total length typed negative (asked again) and then 65.
  console.Key('c').Key('e').Line("0.5").Key('l').Line("-1").Line("65");
  DesignUntilKeysRunOut();
  EXPECT_EQ(RowText(1), "DESIGN CONSTRAINTS");
  const Constraints& limits = problem().constraints;
  EXPECT_EQ(limits.minGlassEdge, 0.5);
  EXPECT_EQ(limits.maxTotalLength, 65);
  EXPECT_EQ(limits.minGlassCentre, 0);
  EXPECT_EQ(At(designValueColumn, MenuRow(1), 13), "          off");
  EXPECT_EQ(At(designValueColumn, MenuRow(2), 13), "     0.500000");
  EXPECT_EQ(At(designValueColumn, MenuRow(5), 13), "    65.000000");

  // Twelve starts of the global search, and the time budget taken away.
  console.Key('s').Key('s').Line("12").Key('t').Line("0").Key('v').Line("2.5");
  DesignUntilKeysRunOut();
  EXPECT_EQ(RowText(1), "SEARCH AND BUDGET");
  const DesignSettings& settings = session.design.settings;
  EXPECT_EQ(settings.global.starts, 12);
  EXPECT_EQ(settings.budget.seconds, 0);
  EXPECT_EQ(settings.budget.evaluations, 0);  // 2.5 refused: a whole number is asked again
  EXPECT_EQ(At(designValueColumn, MenuRow(1), 13), "           12");
  EXPECT_EQ(At(designValueColumn, MenuRow(8), 13), "         none");
  EXPECT_EQ(RowText(kMessageRow), "ENTER A WHOLE NUMBER, 0 OR MORE");
  DesignUntilKeysRunOut();
  EXPECT_EQ(At(designValueColumn, MenuRow(5), 9), "12 starts");
}

TEST_F(DesignScreenTest, ALongListGoesOverPages) {
  session.lens = testing_samples::LoadSample("cooke-triplet.lens");
  // 20 short entries: two columns of nine rows a page, so 18 on the first page.
  for (int s = 1; s <= 6; ++s) {
    problem().variables.push_back({VariableKind::kCurvature, s});
    problem().variables.push_back({VariableKind::kConic, s});
    problem().variables.push_back({VariableKind::kAspheric, s, 1});
  }
  problem().variables.push_back({VariableKind::kSeparation, 1});
  problem().variables.push_back({VariableKind::kSeparation, 2});
  const int top = MenuRow(designVariableMenu.count) + 2;
  const int rows = 20 - top + 1;
  console.Key('v');
  DesignUntilKeysRunOut();
  EXPECT_EQ(At(1, top, 16), "  1  curvature 1");
  EXPECT_EQ(At(41, top, 16), Integer(rows + 1, 3) + "  curvature 4");
  EXPECT_EQ(At(41, 20, 22), " 18  aspheric 6 term 4");
  EXPECT_EQ(RowText(21), "page 1 of 2");
  // The next page holds the last two; after it the first comes again.
  console.Key('v').Key('n');
  DesignUntilKeysRunOut();
  EXPECT_EQ(RowText(top), " 19  separation 1");
  EXPECT_EQ(RowText(top + 1), " 20  separation 2");
  EXPECT_EQ(RowText(top + 2), "");
  EXPECT_EQ(RowText(21), "page 2 of 2");
  console.Key('v').Key('n').Key('n');
  DesignUntilKeysRunOut();
  EXPECT_EQ(RowText(21), "page 1 of 2");
}

TEST_F(DesignScreenTest, PerformLowersTheMeritAndKeepsTheSystemOnlyOnYes) {
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "kept" : "declined");
    SetSingletProblem();
    session.unsavedChanges = false;
    printer.lines.clear();
    const LensSystem before = session.lens;
    const double startMerit = EvaluateMerit(problem(), before).merit;
    ASSERT_GT(startMerit, 0);
    // Perform; a key after the run, one between the two tables; print, then keep or not.
    console.Key('p').Key(' ').Key(' ').Key('y').Key(keep ? 'y' : 'n').Key('q');
    DesignOptimizationMenu(session);
    EXPECT_EQ(console.KeysLeft(), 0u);
    // The printout holds both tables whole, the merits before and after among them.
    ASSERT_FALSE(printer.lines.empty());
    std::string printed;
    for (const std::string& line : printer.lines) printed += line + "\n";
    EXPECT_NE(printed.find("OPTIMIZATION OPERANDS"), std::string::npos);
    EXPECT_NE(printed.find("OPTIMIZATION VARIABLES"), std::string::npos);
    EXPECT_NE(printed.find("curvature 2"), std::string::npos);
    if (keep) {
      EXPECT_TRUE(session.unsavedChanges);
      EXPECT_NE(session.lens.curv[1], before.curv[1]);
      // Measured anew on the system kept, not read from the screen.
      EXPECT_LT(EvaluateMerit(problem(), session.lens).merit, 0.1 * startMerit);
      // The bending of least spherical aberration of a thin lens from infinity: the shape
      // factor (c1 + c2) / (c1 - c2) = 2 (n^2 - 1) / (n + 2).
      const double n = 1.5168;
      const double c1 = session.lens.curv[1];
      const double c2 = session.lens.curv[2];
      EXPECT_NEAR((c1 + c2) / (c1 - c2), 2 * (n * n - 1) / (n + 2), 0.05);
    } else {
      EXPECT_FALSE(session.unsavedChanges);
      EXPECT_EQ(session.lens.curv[1], before.curv[1]);
      EXPECT_EQ(session.lens.curv[2], before.curv[2]);
    }
  }
}

TEST_F(DesignScreenTest, EscDuringTheRunEndsItWithTheBestSystemSoFar) {
  SetSingletProblem();
  const LensSystem before = session.lens;
  // Esc waits before the run starts: the run's first look at the keyboard ends it, with no
  // step taken; the row of hints says so while it runs and is cleared after.
  console.Key('p').Key(kEscapeKey);
  DesignUntilKeysRunOut();
  EXPECT_EQ(RowText(kMessageRow), "The run has ended: cancelled.");
  EXPECT_EQ(RowText(kHintRow), "");
  console.Key(' ').Key(' ').Key(' ').Key('n').Key('y').Key('q');
  DesignOptimizationMenu(session);
  EXPECT_EQ(console.KeysLeft(), 0u);
  EXPECT_EQ(session.lens.curv[1], before.curv[1]);
  EXPECT_EQ(session.lens.curv[2], before.curv[2]);
}

TEST_F(DesignScreenTest, ResultShowsEachOperandAndVariableBeforeAndAfter) {
  SetSingletProblem();
  console.Key('p').Key(' ');
  DesignUntilKeysRunOut();
  EXPECT_EQ(RowText(1), "OPTIMIZATION OPERANDS");
  EXPECT_EQ(RowText(2).substr(0, 6), "merit ");
  EXPECT_EQ(RowText(6).substr(0, 8), "rms-spot");
  EXPECT_EQ(RowText(7).substr(0, 12), "focal-length");
  console.Key('p').Key(' ').Key(' ');
  DesignUntilKeysRunOut();
  EXPECT_EQ(RowText(1), "OPTIMIZATION VARIABLES");
  EXPECT_EQ(RowText(6).substr(0, 11), "curvature 1");
  EXPECT_EQ(RowText(7).substr(0, 11), "curvature 2");
  EXPECT_EQ(RowText(kPromptRow).substr(0, 37), "Send optimization results to printer?");
}

TEST_F(DesignScreenTest, NothingRunsWithoutOperandsOrVariables) {
  session.lens = Singlet(0.02, -0.01, 5);
  const LensSystem before = session.lens;
  console.Key('p');
  DesignUntilKeysRunOut();
  EXPECT_EQ(RowText(kMessageRow), "NO OPERAND IS SET: NOTHING TO OPTIMIZE");
  problem().operands.push_back({});
  console.Key('p');
  DesignUntilKeysRunOut();
  EXPECT_EQ(RowText(kMessageRow), "NO VARIABLE AND NO GLASS TO EXCHANGE: NOTHING TO OPTIMIZE");
  // A variable of a surface the system no longer has.
  problem().variables.push_back({VariableKind::kCurvature, 5});
  console.Key('p');
  DesignUntilKeysRunOut();
  EXPECT_EQ(RowText(kMessageRow),
            "THE SETUP DOES NOT FIT THIS SYSTEM: surface 5 is not 1 to 2 in this system");
  EXPECT_EQ(session.lens.curv[1], before.curv[1]);
}

TEST_F(DesignScreenTest, ASetupWithAFaultIsNamedByItsLineAndAGoodOneIsRead) {
  TempDirectory dir;
  ASSERT_FALSE(dir.Path().empty());
  CurrentDirectory here(dir.Path());
  session.lens = Singlet(0.02, -0.01, 5);
  const std::string bad = "units mm\noperand rms-spot fields 0 1\nvariable curvature 7\n";
  const std::string good = "operand rms-spot fields 0 1 band short\nvariable curvature 1-2\n";
  std::ofstream("bad.opt") << bad;
  std::ofstream("good.opt") << good;
  const DesignSetupParse expected = ParseDesignSetup(bad, session.lens);
  ASSERT_FALSE(expected.ok);
  ASSERT_EQ(expected.error.substr(0, 8), "line 3: ");

  console.Key('r').Line("bad.opt");
  DesignUntilKeysRunOut();
  EXPECT_EQ(RowText(kMessageRow), "bad.opt: " + expected.error);
  EXPECT_TRUE(problem().operands.empty());
  // Try again with the sound file.
  console.Key('r').Line("bad.opt").Key('y').Line("good.opt");
  DesignUntilKeysRunOut();
  EXPECT_EQ(RowText(1), "DESIGN OPTIMIZATION");
  ASSERT_EQ(problem().operands.size(), 1u);
  EXPECT_EQ(problem().operands[0].bands, BandChoice::kShort);
  EXPECT_EQ(problem().variables.size(), 2u);
}

// A problem with a statement of every kind and numbers that a decimal rounding would change.
DesignSetup EveryStatement() {
  DesignSetup setup;
  DesignProblem& p = setup.problem;
  p.unit = LengthUnit::kInch;
  Operand spot;
  spot.fields = {{0, 2}, {0.1 + 0.2, 1}, {1, 0.5}};
  spot.gridSize = 10;
  Operand mtf;
  mtf.kind = OperandKind::kMtfSagittal;
  mtf.frequency = 1.0 / 3;
  mtf.bands = BandChoice::kLong;
  mtf.target = 1;
  mtf.weight = 1.0E-3;
  Operand coma;
  coma.kind = OperandKind::kAberration;
  coma.aberration = 2;
  coma.weight = 10;
  Operand length;
  length.kind = OperandKind::kTotalLength;
  length.target = 65.25;
  p.operands = {spot, mtf, coma, length};
  p.variables = {{VariableKind::kCurvature, 1, 0, -0.1, 0.1},
                 {VariableKind::kSeparation, 2, 0, 0.5, kNoBound},
                 {VariableKind::kFocus, 1, 0, -kNoBound, 0.75},
                 {VariableKind::kIndex, 3},
                 {VariableKind::kConic, 4},
                 {VariableKind::kAspheric, 5, 3, -1.0E-7, 1.0E-7}};
  p.constraints.minGlassEdge = 0.5;
  p.constraints.maxTotalLength = 1.0 / 7;
  GlassChoice glass;
  glass.gap = 5;
  glass.maker = "SCHOTT";
  glass.candidates = 9;
  p.glasses = {glass};
  setup.settings.global.starts = 12;
  setup.settings.global.seed = 7;
  setup.settings.global.spread = 0.3;
  setup.settings.global.iterations = 9;
  setup.settings.leastSquares.maxIterations = 40;
  setup.settings.leastSquares.relativeChange = 2.5E-7;
  setup.settings.budget.evaluations = 20000;
  setup.settings.budget.seconds = 12.5;
  return setup;
}

TEST(DesignSetupTextTest, ReadsBackTheSameProblemAndSettings) {
  const LensSystem lens = testing_samples::LoadSample("cooke-triplet.lens");
  ASSERT_EQ(lens.lastSurface, 6);
  const DesignSetup setup = EveryStatement();
  const std::string text = DesignSetupText(setup.problem, setup.settings);
  const DesignSetupParse parse = ParseDesignSetup(text, lens);
  ASSERT_TRUE(parse.ok) << parse.error << "\n" << text;
  const DesignProblem& a = setup.problem;
  const DesignProblem& b = parse.setup.problem;
  EXPECT_EQ(b.unit, a.unit);
  ASSERT_EQ(b.operands.size(), a.operands.size());
  for (size_t k = 0; k < a.operands.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(b.operands[k].kind, a.operands[k].kind);
    EXPECT_EQ(b.operands[k].bands, a.operands[k].bands);
    EXPECT_EQ(b.operands[k].target, a.operands[k].target);
    EXPECT_EQ(b.operands[k].weight, a.operands[k].weight);
    EXPECT_EQ(b.operands[k].frequency, a.operands[k].frequency);
    EXPECT_EQ(b.operands[k].gridSize, a.operands[k].gridSize);
    EXPECT_EQ(b.operands[k].aberration, a.operands[k].aberration);
    ASSERT_EQ(b.operands[k].fields.size(), a.operands[k].fields.size());
    for (size_t f = 0; f < a.operands[k].fields.size(); ++f) {
      EXPECT_EQ(b.operands[k].fields[f].relative, a.operands[k].fields[f].relative);
      EXPECT_EQ(b.operands[k].fields[f].weight, a.operands[k].fields[f].weight);
    }
  }
  ASSERT_EQ(b.variables.size(), a.variables.size());
  for (size_t k = 0; k < a.variables.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(b.variables[k].kind, a.variables[k].kind);
    if (a.variables[k].kind != VariableKind::kFocus) {
      EXPECT_EQ(b.variables[k].surface, a.variables[k].surface);
    }
    EXPECT_EQ(b.variables[k].term, a.variables[k].term);
    EXPECT_EQ(b.variables[k].lower, a.variables[k].lower);
    EXPECT_EQ(b.variables[k].upper, a.variables[k].upper);
  }
  EXPECT_EQ(b.constraints.minGlassCentre, 0);
  EXPECT_EQ(b.constraints.minGlassEdge, a.constraints.minGlassEdge);
  EXPECT_EQ(b.constraints.maxTotalLength, a.constraints.maxTotalLength);
  ASSERT_EQ(b.glasses.size(), 1u);
  EXPECT_EQ(b.glasses[0].gap, 5);
  EXPECT_EQ(b.glasses[0].maker, "SCHOTT");
  EXPECT_EQ(b.glasses[0].candidates, 9);
  const DesignSettings& s = parse.setup.settings;
  EXPECT_EQ(s.global.starts, 12);
  EXPECT_EQ(s.global.seed, 7u);
  EXPECT_EQ(s.global.spread, 0.3);
  EXPECT_EQ(s.global.iterations, 9);
  EXPECT_EQ(s.leastSquares.maxIterations, 40);
  EXPECT_EQ(s.leastSquares.relativeChange, 2.5E-7);
  EXPECT_EQ(s.budget.evaluations, 20000);
  EXPECT_EQ(s.budget.seconds, 12.5);
  // Without a global search the search line is left out, and no budget is no budget.
  DesignSettings plain;
  const DesignSetupParse again = ParseDesignSetup(DesignSetupText(a, plain), lens);
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(again.setup.settings.global.starts, 0);
  EXPECT_EQ(again.setup.settings.budget.seconds, 0);
  EXPECT_EQ(again.setup.settings.budget.evaluations, 0);
}

TEST_F(DesignScreenTest, WriteASetupFileThatReadsBackTheSame) {
  session.lens = testing_samples::LoadSample("cooke-triplet.lens");
  TempDirectory dir;
  ASSERT_FALSE(dir.Path().empty());
  CurrentDirectory here(dir.Path());
  const DesignSetup setup = EveryStatement();
  session.design.problem = setup.problem;
  session.design.settings = setup.settings;
  const std::string written = DesignSetupText(setup.problem, setup.settings);
  console.Key('w').Line("triplet.opt").Key('q');
  DesignOptimizationMenu(session);
  std::ifstream in("triplet.opt");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, written);
  // Read into a fresh state: the same statements again.
  session.design = DesignState();
  console.Key('r').Line("triplet.opt").Key('q');
  DesignOptimizationMenu(session);
  EXPECT_EQ(DesignSetupText(session.design.problem, session.design.settings), written);
}

}  // namespace
}  // namespace lumivane
