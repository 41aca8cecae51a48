#include <gtest/gtest.h>

#include <optional>

#include "app/program.h"
#include "core/files/system_file.h"
#include "core/lens/lens_builder.h"
#include "files/temp_directory.h"
#include "platform/memory_console.h"
#include "screen_fixture.h"
#include "ui/menu.h"

namespace lumivane {
namespace {

class ProgramTest : public ScreenTest {};

TEST_F(ProgramTest, TitleScreen) {
  EXPECT_THROW(RunProgram(session), ScriptExhausted);
  EXPECT_EQ(At(25, 6, 8), "Lumivane");
  EXPECT_EQ(At(25, 8, 15), "using KESTRALUX");
  EXPECT_EQ(At(25, 12, 11), "Version 6.2");
  EXPECT_EQ(At(25, 14, 14), "April 10, 1997");
  EXPECT_EQ(RowText(23), "Hit any key to continue");
}

TEST_F(ProgramTest, DownArrowAtTheTitleDoesNotChooseParaxialOptics) {
  // The second code of Down (80) is the letter P: the title wait must take both codes.
  console.Down();
  EXPECT_THROW(RunProgram(session), ScriptExhausted);
  EXPECT_EQ(RowText(1), "MAIN MENU");
  EXPECT_TRUE(console.Highlighted(25, MenuRow(1)));
}

TEST_F(ProgramTest, QuitWithSavedDataEndsAtOnce) {
  console.Type(" q");
  RunProgram(session);
  EXPECT_EQ(RowText(1), "QUIT");
  EXPECT_EQ(RowText(23), "");
  EXPECT_EQ(console.KeysLeft(), 0u);
}

TEST_F(ProgramTest, QuitWithUnsavedDataAsksAndNoEnds) {
  session.unsavedChanges = true;
  console.Type(" q").Enter();
  RunProgram(session);
  EXPECT_EQ(RowText(22), "CURRENT SYSTEM DATA HAVE NOT BEEN SAVED");
  EXPECT_EQ(RowText(23), "Save current system data?  Yes  No");
}

TEST_F(ProgramTest, EnterAtStartCreatesASystem) {
  console.Type(" ").Enter();
  EXPECT_THROW(RunProgram(session), ScriptExhausted);
  EXPECT_EQ(RowText(1), "CREATE A NEW SYSTEM");
}

TEST_F(ProgramTest, MenuReturnsWithTheLastItemHighlighted) {
  // Display (item 4, not the first item the menu starts on), no printout: back at the main
  // menu, Display is still the chosen item.
  session.lens = MakeLens(100.0, 0.0, {{0.02, 0.0, 0.0}});
  console.Type(" d").Enter();
  EXPECT_THROW(RunProgram(session), ScriptExhausted);
  EXPECT_EQ(RowText(1), "MAIN MENU");
  EXPECT_TRUE(console.Highlighted(25, MenuRow(4)));
  EXPECT_FALSE(console.Highlighted(25, MenuRow(1)));
  // Past the title, Enter alone takes Display again.
  console.Enter().Enter();
  EXPECT_THROW(RunProgram(session), ScriptExhausted);
  EXPECT_EQ(RowText(1), "SYSTEM DATA");
}

TEST_F(ProgramTest, QuitOffersTheWholeFileMenuFirst) {
  TempDirectory dir;
  ASSERT_FALSE(dir.Path().empty());
  CurrentDirectory here(dir.Path());
  session.lens = MakeLens(100.0, 0.0, {{0.02, 0.0, 0.0}});
  session.unsavedChanges = true;
  // Save? yes; in the file menu: save under "last", then quit the file menu.
  console.Type("y").Type("s").Line("last").Type("q");
  QuitProgram(session);
  EXPECT_EQ(console.KeysLeft(), 0u);
  std::string error;
  EXPECT_EQ(ReadBytes(dir / "last"), *EncodeSystem(session.lens, error));
  EXPECT_FALSE(session.unsavedChanges);
}

// Started with a file whose reading adjusted something: the notes follow the title screen on the
// load's own screen and wait for a key; without notes the main menu follows at once.
TEST_F(ProgramTest, TheNotesOfAStartFileFollowTheTitleScreen) {
  const ProgramStart start{"lens.zmx",
                           {"surface 2: clear radius 1 enlarged to 5.07 to pass the beam"}};
  console.Type(" ");
  EXPECT_THROW(RunProgram(session, start), ScriptExhausted);
  EXPECT_EQ(RowText(1), "LOAD SYSTEM DATA");
  EXPECT_EQ(RowText(21),
            "THE FILE, lens.zmx, WAS ADJUSTED: surface 2: clear radius 1 enlarged to 5.07 to");
  EXPECT_EQ(RowText(22), "pass the beam");
  EXPECT_EQ(RowText(23), "Hit any key to continue");
  console.Type(" ").Type(" ");
  EXPECT_THROW(RunProgram(session, start), ScriptExhausted);
  EXPECT_EQ(RowText(1), "MAIN MENU");
  console.Type(" ");
  EXPECT_THROW(RunProgram(session, ProgramStart{"lens.txt", {}}), ScriptExhausted);
  EXPECT_EQ(RowText(1), "MAIN MENU");
}

}  // namespace
}  // namespace lumivane
