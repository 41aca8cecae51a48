#include <gtest/gtest.h>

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

}  // namespace
}  // namespace lumivane
