#include <gtest/gtest.h>

#include "core/lens/lens_system.h"
#include "lens/tagged_lens.h"
#include "screen_fixture.h"
#include "screens/lens/lens_screens.h"
#include "ui/menu.h"

namespace lumivane {
namespace {

constexpr int kModifyItems = 5;

// A session holding a three-surface system with a distinct value in every entry.
class ModifyScreenTest : public ScreenTest {
 protected:
  ModifyScreenTest() {
    session.lens = testing_lenses::Tagged();
    original = session.lens;
  }

  // Runs the modify screen until the scripted keys run out while it waits for the next one,
  // so that the screen can be read as the user sees it at that moment.
  void RunUntilItWaits() { EXPECT_THROW(ModifySystem(session), ScriptExhausted); }

  LensSystem original;
};

TEST_F(ModifyScreenTest, ShowsItsTitleAndMenu) {
  RunUntilItWaits();
  EXPECT_EQ(RowText(1), "MODIFY AN EXISTING SYSTEM");
  EXPECT_EQ(At(modifyMenuColumn, MenuRow(1), 27), "Modify data for one surface");
  EXPECT_EQ(At(modifyMenuColumn, MenuRow(5), 30), "Quit (return to previous menu)");
  EXPECT_TRUE(console.Highlighted(modifyMenuColumn, MenuRow(1)));
}

TEST_F(ModifyScreenTest, ModifySurfaceRefusesANumberBeyondTheLastSurface) {
  console.Type("m").Line("5");
  RunUntilItWaits();
  EXPECT_EQ(RowText(22), "LAST SURFACE IS 3, ENTER AN EQUAL OR SMALLER NUMBER");
  EXPECT_EQ(RowText(23), "Enter Surface to be Modified");
  EXPECT_FALSE(session.unsavedChanges);
}

TEST_F(ModifyScreenTest, ModifySurfaceAsksAgainSilentlyForANegativeNumber) {
  console.Type("m").Line("-1");
  RunUntilItWaits();
  EXPECT_EQ(RowText(22), "");
  EXPECT_EQ(RowText(23), "Enter Surface to be Modified");
}

TEST_F(ModifyScreenTest, ModifySurfaceRefusesInputThatIsNotAWholeNumber) {
  console.Type("m").Line("1.5").Line("abc").Line("0");
  RunUntilItWaits();
  EXPECT_EQ(RowText(1), "SURFACE 0 DATA");
}

TEST_F(ModifyScreenTest, ModifySurfaceOpensTheEditorOnTheObjectSurface) {
  console.Type("m").Line("5").Line("-1").Line("0");
  RunUntilItWaits();
  EXPECT_EQ(RowText(1), "SURFACE 0 DATA");
  EXPECT_EQ(At(54, MenuRow(1), 13), "     0.010000");  // curv[0]
  EXPECT_TRUE(session.unsavedChanges);
}

TEST_F(ModifyScreenTest, ModifySurfaceMarksTheDataUnsavedEvenWhenNothingChanges) {
  console.Type("m").Line("3").Type("q").Type("q");
  ModifySystem(session);
  EXPECT_TRUE(session.unsavedChanges);
  EXPECT_EQ(session.lens, original);
}

TEST_F(ModifyScreenTest, ModifySurfaceEditsTheChosenSurface) {
  console.Type("m").Line("2").Type("c").Line("0.5").Type("q").Type("q");
  ModifySystem(session);
  LensSystem expected = original;
  expected.curv[2] = 0.5;
  EXPECT_EQ(session.lens, expected);
}

TEST_F(ModifyScreenTest, AddSurfaceRefusesPositionsOutsideOneToNPlusOne) {
  for (const char* position : {"0", "5"}) {
    console.Type("a").Line(position);
    RunUntilItWaits();
    EXPECT_EQ(RowText(22), "ENTER A NUMBER BETWEEN 1 AND 4") << position;
    EXPECT_EQ(RowText(23), "Enter Surface to be Inserted") << position;
  }
  EXPECT_EQ(session.lens, original);
}

TEST_F(ModifyScreenTest, AddSurfaceAsksForConfirmation) {
  console.Type("a").Line("2");
  RunUntilItWaits();
  EXPECT_EQ(RowText(22), "INSERT SURFACE 2");
  EXPECT_EQ(RowText(23), "Are you sure you want to add a surface?  Yes  No");
}

TEST_F(ModifyScreenTest, AddSurfaceInTheMiddleEditsACopyOfTheSurfaceThatWasThere) {
  console.Type("a").Line("2").Type("y");
  RunUntilItWaits();
  EXPECT_EQ(RowText(1), "SURFACE 2 DATA");
  EXPECT_EQ(At(54, MenuRow(1), 13), "     0.030000");  // the old surface 2's curvature
  EXPECT_EQ(At(54, MenuRow(2), 13), "    12.000000");  // and the space after it
  EXPECT_EQ(session.lens.lastSurface, 4);
  EXPECT_EQ(session.lens.curv[3], original.curv[2]);
  EXPECT_EQ(session.lens.curv[4], original.curv[3]);
  EXPECT_TRUE(session.unsavedChanges);
}

TEST_F(ModifyScreenTest, AddSurfaceAtTheEndStartsWithNoOpening) {
  console.Type("a").Line("4").Type("y");
  RunUntilItWaits();
  EXPECT_EQ(RowText(1), "SURFACE 4 DATA");
  EXPECT_EQ(At(54, MenuRow(3), 13), "     0.000000");
  EXPECT_EQ(session.lens.lastSurface, 4);
}

TEST_F(ModifyScreenTest, AddSurfaceUpdatesTheGlassWhenTheEditorIsLeft) {
  console.Type("a").Line("1").Type("y").Type("i").Line("1.5168").Type("a").Line("64.17");
  console.Type("q").Type("q");
  ModifySystem(session);
  // Reference values of the two-term dispersion fit for this glass, to 6 decimals.
  EXPECT_NEAR(session.lens.nShort[1], 1.522429, 5e-7);
  EXPECT_NEAR(session.lens.nLong[1], 1.514376, 5e-7);
}

TEST_F(ModifyScreenTest, DeleteSurfaceRefusesNumbersOutsideOneToN) {
  for (const char* number : {"0", "4", "-2"}) {
    console.Type("d").Line(number);
    RunUntilItWaits();
    EXPECT_EQ(RowText(22), "ENTER A NUMBER BETWEEN 1 AND 3") << number;
    EXPECT_EQ(RowText(23), "Enter Number of Surface to be Deleted") << number;
  }
}

TEST_F(ModifyScreenTest, DeleteSurfaceAsksForConfirmation) {
  console.Type("d").Line("1");
  RunUntilItWaits();
  EXPECT_EQ(RowText(22), "DELETE SURFACE 1");
  EXPECT_EQ(RowText(23), "Are you sure you want to delete a surface?  Yes  No");
}

TEST_F(ModifyScreenTest, DeleteSurfaceOneMovesTheRestDown) {
  console.Type("d").Line("1").Type("y").Type("q");
  ModifySystem(session);
  const LensSystem& lens = session.lens;
  EXPECT_EQ(lens.lastSurface, 2);
  EXPECT_EQ(lens.separation[0], original.separation[0]);
  EXPECT_EQ(lens.curv[1], original.curv[2]);
  EXPECT_EQ(lens.nd[2], original.nd[3]);
  EXPECT_EQ(lens.clrad[3], original.clrad[4]);  // the image entry moved from 4 to 3
  EXPECT_TRUE(session.unsavedChanges);
}

// An action that cannot be taken at all says why and waits for a key, as the menu clears the
// screen at once; nothing changes.
struct RefusedActionCase {
  const char* name;
  const char* item;
  int16_t lastSurface;
  const char* message;
};

class RefusedActionTest : public ModifyScreenTest,
                          public ::testing::WithParamInterface<RefusedActionCase> {};

TEST_P(RefusedActionTest, SaysWhyWaitsAndChangesNothing) {
  const RefusedActionCase& c = GetParam();
  session.lens.lastSurface = c.lastSurface;
  const LensSystem before = session.lens;
  console.Type(c.item);
  RunUntilItWaits();
  EXPECT_EQ(RowText(22), c.message);
  EXPECT_EQ(RowText(23), "Hit any key to continue");

  console.Type(" ").Type("q");
  ModifySystem(session);
  EXPECT_EQ(session.lens, before);
  EXPECT_FALSE(session.unsavedChanges);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, RefusedActionTest,
    ::testing::Values(RefusedActionCase{"AddToTwentyFiveSurfaces", "a", kMaxLastSurface,
                                        "PROGRAM CAN NOT HANDLE ANOTHER SURFACE"},
                      RefusedActionCase{"DeleteWithNoLensSurface", "d", 0,
                                        "THERE IS NO LENS SURFACE TO DELETE"}),
    [](const auto& info) { return std::string(info.param.name); });

// Answering No (or taking the default with Enter) at either confirmation changes nothing,
// whatever the flag was before.
struct DeclineCase {
  const char* name;
  const char* item;
  const char* number;
  const char* answer;
  bool unsavedBefore;
};

class DeclineTest : public ModifyScreenTest, public ::testing::WithParamInterface<DeclineCase> {};

TEST_P(DeclineTest, LeavesTheSystemAndTheFlagAsTheyWere) {
  const DeclineCase& c = GetParam();
  session.unsavedChanges = c.unsavedBefore;
  console.Type(c.item).Line(c.number).Type(c.answer).Type("q");
  ModifySystem(session);
  EXPECT_EQ(session.lens, original);
  EXPECT_EQ(session.unsavedChanges, c.unsavedBefore);
}

INSTANTIATE_TEST_SUITE_P(Confirmations, DeclineTest,
                         ::testing::Values(DeclineCase{"AddNo", "a", "2", "n", false},
                                           DeclineCase{"AddEnter", "a", "4", "\r", false},
                                           DeclineCase{"AddNoWhenUnsaved", "a", "1", "n", true},
                                           DeclineCase{"DeleteNo", "d", "1", "n", false},
                                           DeclineCase{"DeleteEnter", "d", "3", "\r", false},
                                           DeclineCase{"DeleteNoWhenUnsaved", "d", "2", "n", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModifyScreenTest, ScaleSystemRefusesFactorsThatAreNotPositive) {
  for (const char* factor : {"0", "-1"}) {
    console.Type("s").Line(factor);
    RunUntilItWaits();
    EXPECT_EQ(RowText(22), "YOU MUST ENTER A POSITIVE REAL NUMBER") << factor;
    EXPECT_EQ(RowText(23), "Enter Scale Factor") << factor;
    EXPECT_EQ(session.lens, original) << factor;
    EXPECT_FALSE(session.unsavedChanges) << factor;
  }
}

TEST_F(ModifyScreenTest, ScaleSystemByTwo) {
  LensSystem& lens = session.lens;
  lens.curv[1] = 0.02;
  lens.separation[1] = 5.0;
  lens.clrad[1] = 10.0;
  lens.separation[3] = kInfiniteDistance;  // image at infinity
  lens.clrad[3] = 7.0;
  console.Type("s").Line("0").Line("-1").Line("2").Type("q");
  ModifySystem(session);
  // Halving and doubling are exact in binary floating point.
  EXPECT_EQ(lens.curv[1], 0.01);
  EXPECT_EQ(lens.separation[1], 10.0);
  EXPECT_EQ(lens.clrad[1], 20.0);
  EXPECT_EQ(lens.separation[3], kInfiniteDistance);
  EXPECT_EQ(lens.clrad[3], 7.0);
  EXPECT_EQ(lens.nd, original.nd);
  EXPECT_TRUE(session.unsavedChanges);
}

TEST_F(ModifyScreenTest, ScaleSystemByOneStillMarksTheDataUnsaved) {
  console.Type("s").Line("1").Type("q");
  ModifySystem(session);
  EXPECT_EQ(session.lens, original);
  EXPECT_TRUE(session.unsavedChanges);
}

TEST_F(ModifyScreenTest, TheMenuKeepsItsLastItemBetweenVisits) {
  console.Type("q");
  ModifySystem(session);
  RunUntilItWaits();  // the next visit draws its menu and waits
  EXPECT_TRUE(console.Highlighted(modifyMenuColumn, MenuRow(kModifyItems)));
  EXPECT_FALSE(console.Highlighted(modifyMenuColumn, MenuRow(1)));
  console.Enter();  // Enter takes the highlighted item: Quit
  ModifySystem(session);
  EXPECT_EQ(console.KeysLeft(), 0u);
}

TEST_F(ModifyScreenTest, TheMenuShowsTheActionJustTakenHighlighted) {
  console.Type("s").Line("1");
  RunUntilItWaits();
  EXPECT_EQ(RowText(1), "MODIFY AN EXISTING SYSTEM");
  EXPECT_TRUE(console.Highlighted(modifyMenuColumn, MenuRow(4)));
}

// ---- the system's wavelengths, behind F4 ----

constexpr uint8_t kF4 = kF1Code + 3;

// The index of a model glass (nd, V) at `nanometres`, from the two-term formula
// n = A + B / lambda^2 through n(d) = nd with n(F) - n(C) = (nd - 1) / V, worked here from the
// lines' published wavelengths.
double TwoTermIndex(double nd, double abbe, double nanometres) {
  const double f = 486.1327, d = 587.5618, c = 656.2725;
  const double b = (nd - 1) / abbe / (1 / (f * f) - 1 / (c * c));
  const double a = nd - b / (d * d);
  return a + b / (nanometres * nanometres);
}

// Row 25 says what F4 does at the menu, and is cleared for the prompts of its items.
TEST_F(ModifyScreenTest, RowTwentyFiveSaysWhatF4Does) {
  RunUntilItWaits();
  EXPECT_EQ(RowText(25), "F4 wavelengths");
  console.Type("s");
  RunUntilItWaits();
  EXPECT_EQ(RowText(23), "Enter Scale Factor");
  EXPECT_EQ(RowText(25), "");
}

TEST_F(ModifyScreenTest, F4OpensTheSystemsWavelengthsAndQuitComesBack) {
  console.Extended(kF4);
  RunUntilItWaits();
  EXPECT_EQ(RowText(1), "SYSTEM WAVELENGTHS");
  for (int item = 1; item <= wavelengthsMenu.count; ++item)
    EXPECT_EQ(At(wavelengthsMenuColumn, MenuRow(item),
                 static_cast<int>(wavelengthsMenu.items[item - 1].size())),
              wavelengthsMenu.items[item - 1]);
  EXPECT_EQ(wavelengthsMenu.Keys().substr(0, 7), "smlfweq");
  EXPECT_EQ(At(wavelengthsValueColumn, MenuRow(1), 13), "     486.1327");
  EXPECT_EQ(At(wavelengthsValueColumn, MenuRow(2), 13), "     587.5618");
  EXPECT_EQ(At(wavelengthsValueColumn, MenuRow(3), 13), "     656.2725");
  EXPECT_EQ(RowText(25), "");

  // Back at the modify menu with its item as it was, even when that item is Quit.
  session.modifyMenuChoice = kModifyItems;
  console.Extended(kF4).Type("q");
  RunUntilItWaits();
  EXPECT_EQ(RowText(1), "MODIFY AN EXISTING SYSTEM");
  EXPECT_TRUE(console.Highlighted(modifyMenuColumn, MenuRow(kModifyItems)));
  EXPECT_EQ(session.lens, original);
  EXPECT_FALSE(session.unsavedChanges);
}

// Typed wavelengths become the system's: its indices are the glasses' at them, and the data
// are unsaved.
TEST_F(ModifyScreenTest, TypedWavelengthsSetTheSystemsIndices) {
  console.Extended(kF4).Type("s").Line("450").Type("m").Line("550").Type("l").Line("650");
  RunUntilItWaits();
  EXPECT_EQ(RowText(1), "SYSTEM WAVELENGTHS");
  EXPECT_EQ(At(wavelengthsValueColumn, MenuRow(1), 13), "     450.0000");
  EXPECT_EQ(At(wavelengthsValueColumn, MenuRow(2), 13), "     550.0000");
  EXPECT_EQ(At(wavelengthsValueColumn, MenuRow(3), 13), "     650.0000");
  const LensSystem& lens = session.lens;
  EXPECT_EQ(lens.wavelengths, (Wavelengths{450, 550, 650}));
  EXPECT_TRUE(session.unsavedChanges);
  for (int i = 0; i <= lens.lastSurface; ++i) {
    SCOPED_TRACE(i);
    // The glass itself stays as typed; the indices follow the wavelengths.
    EXPECT_EQ(lens.nd[i], original.nd[i]);
    EXPECT_EQ(lens.abbe[i], original.abbe[i]);
    // The formula is evaluated in another order than the program's: a few units in the last place.
    EXPECT_NEAR(lens.nMiddle[i], TwoTermIndex(lens.nd[i], lens.abbe[i], 550), 1e-14);
    EXPECT_NEAR(lens.nShort[i], TwoTermIndex(lens.nd[i], lens.abbe[i], 450), 1e-14);
    EXPECT_NEAR(lens.nLong[i], TwoTermIndex(lens.nd[i], lens.abbe[i], 650), 1e-14);
    EXPECT_GT(lens.nMiddle[i], lens.nd[i]);  // 550 nm is bluer than d: a higher index
  }
  const LensSystem set = session.lens;
  session.unsavedChanges = false;

  // Fraunhofer F, d, C gives back the system as it was, to the last bit.
  console.Extended(kF4).Type("f");
  RunUntilItWaits();
  EXPECT_EQ(session.lens, original);
  EXPECT_TRUE(session.unsavedChanges);
  EXPECT_EQ(At(wavelengthsValueColumn, MenuRow(2), 13), "     587.5618");
  EXPECT_NE(set, original);
}

// A wavelength the system cannot take is refused with the range it may have, the others as
// they are, and asked again; Esc then leaves every wavelength as it was.
struct RefusedWavelengthCase {
  const char* name;
  const char* item;
  const char* typed;
  const char* message;
  const char* prompt;
};

class RefusedWavelengthTest : public ModifyScreenTest,
                              public ::testing::WithParamInterface<RefusedWavelengthCase> {};

TEST_P(RefusedWavelengthTest, SaysTheRangeAndChangesNothing) {
  const RefusedWavelengthCase& c = GetParam();
  console.Extended(kF4).Type(c.item).Line(c.typed);
  RunUntilItWaits();
  EXPECT_EQ(RowText(22), c.message);
  EXPECT_EQ(RowText(23), c.prompt);
  EXPECT_EQ(session.lens, original);

  console.Extended(kF4).Type(c.item).Line(c.typed).Key(kEscapeKey);
  RunUntilItWaits();
  EXPECT_EQ(RowText(1), "SYSTEM WAVELENGTHS");
  EXPECT_EQ(session.lens, original);
  EXPECT_FALSE(session.unsavedChanges);
}

INSTANTIATE_TEST_SUITE_P(
    Values, RefusedWavelengthTest,
    ::testing::Values(
        RefusedWavelengthCase{"ShortBeyondMiddle", "s", "600",
                              "THE SHORT WAVELENGTH MUST BE FROM 300.0 TO 587.5618 NM",
                              "Enter Short Wavelength (nm)"},
        RefusedWavelengthCase{"ShortBelowTheFormulas", "s", "299.9",
                              "THE SHORT WAVELENGTH MUST BE FROM 300.0 TO 587.5618 NM",
                              "Enter Short Wavelength (nm)"},
        RefusedWavelengthCase{"MiddleBelowShort", "m", "486",
                              "THE MIDDLE WAVELENGTH MUST BE FROM 486.1327 TO 656.2725 NM",
                              "Enter Middle Wavelength (nm)"},
        RefusedWavelengthCase{"MiddleBeyondLong", "m", "700",
                              "THE MIDDLE WAVELENGTH MUST BE FROM 486.1327 TO 656.2725 NM",
                              "Enter Middle Wavelength (nm)"},
        RefusedWavelengthCase{"LongBeyondTheFormulas", "l", "2500.1",
                              "THE LONG WAVELENGTH MUST BE FROM 587.5618 TO 2500.0 NM",
                              "Enter Long Wavelength (nm)"},
        RefusedWavelengthCase{"NegativeLong", "l", "-656",
                              "THE LONG WAVELENGTH MUST BE FROM 587.5618 TO 2500.0 NM",
                              "Enter Long Wavelength (nm)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The weights are typed in turn and shown beside their item; a weight below 0 is asked again,
// three of 0 are refused as a whole, Esc at any of them leaves all three as they were, and
// Equal weights sets them back.
TEST_F(ModifyScreenTest, TypedWeightsBecomeTheSystemsWeights) {
  console.Extended(kF4).Type("w").Line("1").Line("-2").Line("2").Line("0.5");
  RunUntilItWaits();
  EXPECT_EQ(RowText(1), "SYSTEM WAVELENGTHS");
  EXPECT_EQ(session.lens.bandWeights, (BandWeights{1, 2, 0.5}));
  EXPECT_EQ(At(wavelengthsValueColumn, MenuRow(5), 13), "  1 : 2 : 0.5");
  EXPECT_TRUE(session.unsavedChanges);
  // Everything else as it was.
  LensSystem expected = original;
  ASSERT_TRUE(SetBandWeights(expected, {1, 2, 0.5}));
  EXPECT_EQ(session.lens, expected);

  console.Extended(kF4).Type("w").Line("-1");
  RunUntilItWaits();
  EXPECT_EQ(RowText(22), "A WEIGHT IS 0 OR MORE");
  EXPECT_EQ(RowText(23), "Enter Short Weight");
  console.Extended(kF4).Type("w").Line("0").Line("0").Line("0");
  RunUntilItWaits();
  EXPECT_EQ(RowText(22), "ONE OF THE THREE WEIGHTS MUST BE MORE THAN 0");
  EXPECT_EQ(RowText(23), "Enter Short Weight");
  console.Extended(kF4).Type("w").Line("0").Line("0").Line("0").Line("3").Key(kEscapeKey);
  RunUntilItWaits();
  EXPECT_EQ(session.lens.bandWeights, (BandWeights{1, 2, 0.5}));

  console.Extended(kF4).Type("e");
  RunUntilItWaits();
  EXPECT_EQ(session.lens.bandWeights, kEqualWeights);
  EXPECT_EQ(At(wavelengthsValueColumn, MenuRow(5), 11), "  1 : 1 : 1");
}

// The ends of the ranges are wavelengths too: two bands may share one.
TEST_F(ModifyScreenTest, AWavelengthMayEqualItsNeighbour) {
  console.Extended(kF4).Type("l").Line("2500").Type("m").Line("2500").Type("s").Line("300");
  RunUntilItWaits();
  EXPECT_EQ(session.lens.wavelengths, (Wavelengths{300, 2500, 2500}));
  EXPECT_EQ(RowText(22), "");
}

}  // namespace
}  // namespace lumivane
