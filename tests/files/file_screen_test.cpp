#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>

#include "core/files/real6.h"
#include "core/files/system_file.h"
#include "core/glass/dispersion.h"
#include "core/lens/lens_builder.h"
#include "core/prescription/glass_catalog.h"
#include "core/prescription/lens_disk.h"
#include "core/prescription/lens_format.h"
#include "files/temp_directory.h"
#include "prescription/prescription_fixtures.h"
#include "screen_fixture.h"
#include "screens/files/file_screens.h"
#include "screens/lens/lens_screens.h"
#include "ui/menu.h"

namespace lumivane {
namespace {

LensSystem Singlet(double curvature) {
  return MakeLens(100.0, 5.0, {{curvature, 4.0, 10.0, 1.5168, 64.17}, {-curvature, 95.0, 0.0}});
}

std::vector<uint8_t> FileOf(const LensSystem& lens) {
  std::string error;
  return *EncodeSystem(lens, error);
}

// A name typed at a prompt and the message on row 22 that refuses it.
struct Refusal {
  const char* name;
  const char* message;
};

// The file menu's screens, run in a fresh current directory.
class FileScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.Path().empty());
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);  // open to the unprivileged user
    here.emplace(dir.Path());
  }
  void SaveFile(const std::string& name, const LensSystem& lens) {
    std::string error;
    ASSERT_TRUE(SaveSystemFile(name, lens, error)) << error;
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(dir / name); }
  void WriteText(const std::string& name, std::string_view text) {
    WriteBytes(dir / name, std::vector<uint8_t>(text.begin(), text.end()));
  }
  // The message rows 20..22 as one text: a long message is wrapped over them.
  std::string MessageText() const {
    std::string text;
    for (int row = 20; row <= 22; ++row) {
      const std::string line = RowText(row);
      if (line.empty()) continue;
      text += (text.empty() ? "" : " ") + line;
    }
    return text;
  }

  TempDirectory dir;
  std::optional<CurrentDirectory> here;
};

TEST_F(FileScreenTest, FileMenuShowsItsItemsAndKeepsTheLastChoice) {
  console.Type("s").Enter();  // save, then an empty name returns to the menu
  EXPECT_THROW(FileHandling(session), ScriptExhausted);
  EXPECT_EQ(RowText(1), "FILE HANDLING");
  for (int k = 1; k <= fileMenu.count; ++k) {
    EXPECT_EQ(At(fileMenuColumn, MenuRow(k), int(fileMenu.items[k - 1].size())),
              fileMenu.items[k - 1]);
  }
  EXPECT_TRUE(console.Highlighted(fileMenuColumn, MenuRow(2)));
  EXPECT_FALSE(console.Highlighted(fileMenuColumn, MenuRow(1)));
}

TEST_F(FileScreenTest, SaveWritesTheSystemAndClearsUnsavedChanges) {
  session.lens = Singlet(0.02);
  session.unsavedChanges = true;
  console.Line("singlet");
  SaveSystem(session);
  EXPECT_EQ(RowText(1), "SAVE SYSTEM DATA");
  EXPECT_EQ(RowText(23), "Enter Name of File to Contain System Data singlet");
  const std::vector<uint8_t> bytes = ReadBytes(dir / "singlet");
  ASSERT_EQ(bytes.size(), 126u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 6),
            (std::vector<uint8_t>{0x82, 0, 0, 0, 0, 0}));
  EXPECT_EQ(bytes, FileOf(session.lens));
  EXPECT_FALSE(session.unsavedChanges);
}

TEST_F(FileScreenTest, OverwritingAnExistingFileAsksFirst) {
  SaveFile("singlet", Singlet(0.01));
  session.lens = Singlet(0.03);
  session.unsavedChanges = true;
  console.Line("singlet").Type("o");
  SaveSystem(session);
  EXPECT_EQ(RowText(22), "The File, singlet, Already Exists");
  EXPECT_EQ(At(overwriteMenuColumn, MenuRow(1), 23), "Overwrite existing file");
  EXPECT_EQ(At(overwriteMenuColumn, MenuRow(2), 16), "Change file name");
  EXPECT_EQ(ReadBytes(dir / "singlet"), FileOf(Singlet(0.03)));
  EXPECT_FALSE(session.unsavedChanges);
}

TEST_F(FileScreenTest, ChangeFileNameStaysChosenForTheRestOfTheSave) {
  SaveFile("a", Singlet(0.01));
  SaveFile("b", Singlet(0.02));
  session.lens = Singlet(0.03);
  // "a" exists: change the name.  "b" exists too: Enter takes the highlighted item, which is
  // still "Change file name".  "c" is new and gets the system.
  console.Line("a").Type("c").Line("b").Enter().Line("c");
  SaveSystem(session);
  EXPECT_EQ(console.KeysLeft(), 0u);
  EXPECT_EQ(ReadBytes(dir / "a"), FileOf(Singlet(0.01)));
  EXPECT_EQ(ReadBytes(dir / "b"), FileOf(Singlet(0.02)));
  EXPECT_EQ(ReadBytes(dir / "c"), FileOf(Singlet(0.03)));
}

TEST_F(FileScreenTest, AnEmptyNameReturnsWithoutSavingOrLoading) {
  session.lens = Singlet(0.02);
  session.unsavedChanges = true;
  const LensSystem before = session.lens;
  console.Enter();
  SaveSystem(session);
  console.Enter();
  LoadSystem(session);
  EXPECT_TRUE(session.unsavedChanges);
  EXPECT_TRUE(session.lens == before);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST_F(FileScreenTest, NamesThatCannotBeWrittenAreRefusedAndAskedAgain) {
  std::filesystem::create_directory(dir / "sub");
  WriteBytes(dir / "locked", {1, 2, 3});
  ASSERT_EQ(::chmod((dir / "locked").c_str(), 0444), 0);
  const Refusal cases[] = {
      {"sub", "The Name, sub, Is a Directory"},
      {"missing/x", "The File, missing/x, Cannot Be Saved (No such file or directory)"},
      {"locked", "The File, locked, Cannot Be Written (Permission denied)"},
  };
  WithoutPrivileges user;
  if (!user.Active()) GTEST_SKIP() << "cannot leave the superuser";
  for (const Refusal& c : cases) {
    session.lens = Singlet(0.02);
    session.unsavedChanges = true;
    console.Line(c.name).Enter();  // the refused name, then an empty one to leave
    SaveSystem(session);
    EXPECT_EQ(RowText(22), c.message);
    EXPECT_EQ(RowText(23), "Enter Name of File to Contain System Data");
    EXPECT_TRUE(session.unsavedChanges) << c.name;
  }
  EXPECT_EQ(ReadBytes(dir / "locked"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(FileScreenTest, ValuesThatCannotBeStoredRefuseTheSaveAndKeepTheOldFile) {
  SaveFile("singlet", Singlet(0.01));
  session.lens = Singlet(0.02);
  session.lens.curv[1] = std::numeric_limits<double>::quiet_NaN();
  session.unsavedChanges = true;
  console.Line("singlet").Type("o").Type("x");
  SaveSystem(session);
  EXPECT_EQ(RowText(22), "Not Saved: the curvature of surface 1 is not a finite number");
  EXPECT_EQ(RowText(23), "Hit any key to continue");
  EXPECT_EQ(ReadBytes(dir / "singlet"), FileOf(Singlet(0.01)));
  EXPECT_TRUE(session.unsavedChanges);
}

LensSystem Loaded(const LensSystem& lens) {
  LensSystem loaded;
  std::string error;
  EXPECT_TRUE(DecodeSystem(FileOf(lens), loaded, error)) << error;
  return loaded;
}

TEST_F(FileScreenTest, LoadReplacesASavedSystemWithoutAsking) {
  SaveFile("singlet", Singlet(0.02));
  console.Line("singlet");
  LoadSystem(session);
  EXPECT_EQ(console.KeysLeft(), 0u);
  EXPECT_EQ(RowText(1), "LOAD SYSTEM DATA");
  EXPECT_EQ(RowText(23), "Enter Name of File to retrieve singlet");
  EXPECT_TRUE(session.lens == Loaded(Singlet(0.02)));
  EXPECT_FALSE(session.unsavedChanges);
}

TEST_F(FileScreenTest, LoadOffersToSaveUnsavedChangesBeforeItReplacesThem) {
  SaveFile("singlet", Singlet(0.02));
  // No: the changed system is given up for the file.
  session.lens = Singlet(0.01);
  session.unsavedChanges = true;
  console.Line("singlet").Type("n");
  LoadSystem(session);
  EXPECT_EQ(console.KeysLeft(), 0u);
  EXPECT_EQ(RowText(22), "CURRENT SYSTEM DATA HAVE NOT BEEN SAVED");
  EXPECT_EQ(At(1, 23, 25), "Save current system data?");
  EXPECT_TRUE(session.lens == Loaded(Singlet(0.02)));
  EXPECT_FALSE(session.unsavedChanges);

  // Yes: the file menu saves it under another name first, then the load goes on.
  session.lens = Singlet(0.01);
  session.unsavedChanges = true;
  console.Line("singlet").Type("y").Type("s").Line("changed").Type("q");
  LoadSystem(session);
  EXPECT_EQ(console.KeysLeft(), 0u);
  EXPECT_EQ(ReadBytes(dir / "changed"), FileOf(Singlet(0.01)));
  EXPECT_TRUE(session.lens == Loaded(Singlet(0.02)));
  EXPECT_FALSE(session.unsavedChanges);
}

TEST_F(FileScreenTest, RefusedLoadsAskToTryAgainAndLeaveTheSystemAlone) {
  std::filesystem::create_directory(dir / "sub");
  WriteBytes(dir / "short", {0x81, 0, 0, 0, 0, 0, 0});
  std::vector<uint8_t> tooMany = FileOf(Singlet(0.02));
  tooMany[0] = 0x85;  // a count of 16
  WriteBytes(dir / "count", tooMany);
  const Refusal cases[] = {
      {"nothing", "THE FILE, nothing, DOES NOT EXIST"},
      {"sub", "THE FILE, sub, IS A DIRECTORY"},
      {"short", "THE FILE, short, IS NOT A SYSTEM FILE (7 BYTES, A COUNT OF 1 NEEDS 96)"},
      {"count", "THE FILE, count, IS NOT A SYSTEM FILE (126 BYTES, A COUNT OF 16 NEEDS 546)"},
  };
  for (const Refusal& c : cases) {
    session.lens = Singlet(0.01);
    session.unsavedChanges = true;
    console.Line(c.name).Enter();  // Enter alone answers No
    LoadSystem(session);
    EXPECT_EQ(RowText(22), c.message);
    EXPECT_EQ(At(1, 23, 25), "Do you want to try again?");
    EXPECT_TRUE(session.lens == Singlet(0.01)) << c.name;
    EXPECT_TRUE(session.unsavedChanges) << c.name;
  }
}

// A refusal that does not fit row 22 is read whole on the rows above it, with the file's size.
TEST_F(FileScreenTest, ALongRefusalOfALargeFileIsShownWhole) {
  const std::string name(50, 'f');
  std::vector<uint8_t> bytes(1000, 0);
  bytes[0] = 0x82;  // a count of 2
  WriteBytes(dir / name, bytes);
  console.Line(name).Type("n");
  LoadSystem(session);
  EXPECT_EQ(RowText(21), "THE FILE, " + name + ", IS NOT A SYSTEM");
  EXPECT_EQ(RowText(22), "FILE (1000 BYTES, A COUNT OF 2 NEEDS 126)");
  EXPECT_EQ(At(1, 23, 25), "Do you want to try again?");
}

TEST_F(FileScreenTest, TryingAgainAfterAMissingNameLoadsTheNextOne) {
  SaveFile("singlet", Singlet(0.02));
  console.Line("singel").Type("y").Line("singlet");
  LoadSystem(session);
  EXPECT_EQ(console.KeysLeft(), 0u);
  EXPECT_EQ(session.lens.curv[1], DecodeReal6(*EncodeReal6(0.02)));
}

TEST_F(FileScreenTest, AReadOnlyFileLoadsAnUnreadableOneSaysSo) {
  SaveFile("singlet", Singlet(0.02));
  ASSERT_EQ(::chmod((dir / "singlet").c_str(), 0444), 0);
  console.Line("singlet");
  LoadSystem(session);
  EXPECT_EQ(session.lens.lastSurface, 2);

  ASSERT_EQ(::chmod((dir / "singlet").c_str(), 0), 0);
  WithoutPrivileges user;
  if (!user.Active()) GTEST_SKIP() << "cannot leave the superuser";
  session.lens = LensSystem();
  console.Line("singlet").Type("n");
  LoadSystem(session);
  EXPECT_EQ(RowText(22), "THE FILE, singlet, CANNOT BE READ (Permission denied)");
  EXPECT_TRUE(session.lens == LensSystem());
}

TEST_F(FileScreenTest, ElevenNamesFillTwoRowsAndOneName) {
  for (int k = 1; k <= 11; ++k)
    WriteBytes(dir / ("f" + std::string(k < 10 ? "0" : "") + std::to_string(k) + ".len"), {});
  console.Line("f*").Enter();  // no printout
  ListDirectory(session);
  EXPECT_EQ(RowText(1), "GET DIRECTORY");
  for (int k = 1; k <= 11; ++k) {
    const int row = 4 + (k - 1) / 5;
    const int column = 1 + 16 * ((k - 1) % 5);
    const std::string name = "f" + std::string(k < 10 ? "0" : "") + std::to_string(k) + ".len";
    EXPECT_EQ(At(column, row, 16), name + std::string(9, ' ')) << name;
  }
  EXPECT_EQ(RowText(6), "f11.len");
  EXPECT_EQ(RowText(7), "");
  EXPECT_EQ(At(1, 23, 26), "Send directory to printer?");
  EXPECT_TRUE(printer.lines.empty());
}

TEST_F(FileScreenTest, LongNamesTakeAsManyCellsAsTheyNeed) {
  for (const char* name :
       {"x1", "x2", "x3-long-name-number", "x4-long-name-number", "x5.twelve.ch", "x6"}) {
    WriteBytes(dir / name, {});
  }
  console.Line("x*").Enter();
  ListDirectory(session);
  EXPECT_EQ(RowText(4).substr(0, 33), "x1              x2              x");
  EXPECT_EQ(At(33, 4, 32), "x3-long-name-number" + std::string(13, ' '));
  // x4 needs two cells and only one is left on row 4: it starts row 5.
  EXPECT_EQ(At(65, 4, 16), std::string(16, ' '));
  EXPECT_EQ(At(1, 5, 32), "x4-long-name-number" + std::string(13, ' '));
  // A name of 12 characters keeps 4 blanks before the next.
  EXPECT_EQ(At(33, 5, 18), "x5.twelve.ch    x6");
}

TEST_F(FileScreenTest, ControlCharactersAndOtherBytesInNamesShowAsQuestionMarks) {
  // Sorted by their bytes: the tab (9) comes before the line end (10), "e" before the two
  // bytes of the UTF-8 letter.
  for (const char* name : {"x\nb", "x\td", "xe", "x\xC3\xA9"}) WriteBytes(dir / name, {});
  console.Line("x*").Type("y");
  ListDirectory(session);
  EXPECT_EQ(RowText(4).substr(0, 51), "x?d             x?b             xe              x??");
  EXPECT_EQ(RowText(5), "");
  ASSERT_EQ(printer.lines.size(), 2u);
  EXPECT_EQ(printer.lines[1].substr(0, 49), "     x?d                  x?b                  xe");
}

TEST_F(FileScreenTest, DirectoryGoesToThePrinterAsOneLine) {
  for (const char* name : {"b.len", "a.len", "abcdefgh.len"}) WriteBytes(dir / name, {});
  console.Line("*.len").Type("y");
  ListDirectory(session);
  // CheckPrinter's empty line, then five blanks, the name and its padding to 16 per entry.
  ASSERT_EQ(printer.lines.size(), 2u);
  EXPECT_EQ(printer.lines[0], "");
  EXPECT_EQ(printer.lines[1],
            "     a.len           "
            "     abcdefgh.len    "
            "     b.len           ");
}

TEST_F(FileScreenTest, AnEmptyPatternReturnsWithoutListingOrQuestion) {
  WriteBytes(dir / "a.len", {});
  console.Enter();
  ListDirectory(session);
  EXPECT_EQ(console.KeysLeft(), 0u);
  EXPECT_EQ(RowText(4), "");
  EXPECT_EQ(RowText(23), "Enter File Specification String");
}

TEST_F(FileScreenTest, AMissingDirectoryInThePatternSaysWhy) {
  console.Line("missing/*").Enter();
  ListDirectory(session);
  EXPECT_EQ(RowText(22), "Cannot read directory missing (No such file or directory)");
  EXPECT_EQ(RowText(4), "");
}

TEST_F(FileScreenTest, ChangeDrivePath) {
  namespace fs = std::filesystem;
  const fs::path start = fs::current_path();
  fs::create_directory(dir / "sub");

  console.Enter();
  ChangeDrivePath(session);
  EXPECT_EQ(RowText(1), "CHANGE DEFAULT DRIVE / PATH");
  EXPECT_EQ(RowText(2), "");  // the screen holds only its title and the prompt
  EXPECT_EQ(RowText(3), "");
  EXPECT_EQ(RowText(23), "Enter Drive / Path String");
  EXPECT_EQ(fs::current_path(), start);

  console.Line("missing").Type("x");
  ChangeDrivePath(session);
  EXPECT_EQ(RowText(22), "Cannot find directory");
  EXPECT_EQ(RowText(23), "Hit any key to continue");
  EXPECT_EQ(fs::current_path(), start);

  console.Line("sub");
  ChangeDrivePath(session);
  EXPECT_EQ(console.KeysLeft(), 0u);
  EXPECT_EQ(fs::current_path(), start / "sub");
  // Names typed later are taken from the new directory.
  session.lens = Singlet(0.02);
  console.Line("inside");
  SaveSystem(session);
  EXPECT_TRUE(Exists("sub/inside"));
}

TEST_F(FileScreenTest, CreateOffersTheWholeFileMenuBeforeItDiscardsTheSystem) {
  session.lens = Singlet(0.02);
  session.unsavedChanges = true;
  // Save? yes; save under "before", quit the file menu; then a new system of no lens surface,
  // whose object surface editor is left at once.
  console.Type("y").Type("s").Line("before").Type("q").Line("0").Type("q");
  CreateSystem(session);
  EXPECT_EQ(console.KeysLeft(), 0u);
  EXPECT_EQ(ReadBytes(dir / "before"), FileOf(Singlet(0.02)));
  EXPECT_EQ(session.lens.lastSurface, 0);
  EXPECT_TRUE(session.unsavedChanges);  // the new system is not saved yet
}

// Laikin's f/6 cemented achromat (Lens Design, 4th ed., p. 45) typed as a text prescription:
// radii, thicknesses and catalogue glass names as published.
constexpr std::string_view kAchromatText =
    "# Laikin's f/6 cemented achromat\n"
    "units mm\n"
    "object inf field 5\n"
    " 12.38401   0.4340   N-BAK1  1.8\n"
    " -7.94140   0.3210   SF2     1.8\n"
    "-48.44396  19.6059   AIR     1.8\n";

// The same lens in the program's terms: curvature 1/radius, SCHOTT's N-BAK1 and SF2 from the
// catalogue with their makers' dispersion, an object at infinity with tan 5 degrees as field.
// Typed as numbers, its glasses are the model glasses of the catalogue's nd and V.
LensSystem ModelAchromat() {
  return MakeLens(1.0E10, std::tan(5 * std::numbers::pi / 180),
                  {{1 / 12.38401, 0.4340, 1.8, 1.57250, 57.55},
                   {1 / -7.94140, 0.3210, 1.8, 1.64769, 33.85},
                   {1 / -48.44396, 19.6059, 1.8}});
}

LensSystem AchromatLens() {
  LensSystem lens = ModelAchromat();
  SetGlass(lens, 1, FindGlass("N-BAK1").glass);
  SetGlass(lens, 2, FindGlass("SF2").glass);
  return lens;
}

TEST_F(FileScreenTest, LoadTakesATextPrescription) {
  WriteText("achromat.txt", kAchromatText);
  session.lens = Singlet(0.02);
  console.Line("achromat.txt");
  LoadSystem(session);
  EXPECT_EQ(console.KeysLeft(), 0u);  // no notes, no key to wait for
  prescription_testing::ExpectSameLens(AchromatLens(), session.lens, 1e-12, "achromat.txt");
  EXPECT_FALSE(session.unsavedChanges);
}

// The content decides, not the name: a text prescription called .lens loads as text, a system
// file called .txt as a system file.
TEST_F(FileScreenTest, LoadTellsTheFormatByContentNotByName) {
  WriteText("achromat.lens", kAchromatText);
  SaveFile("singlet.txt", Singlet(0.02));
  console.Line("achromat.lens");
  LoadSystem(session);
  prescription_testing::ExpectSameLens(AchromatLens(), session.lens, 1e-12, "achromat.lens");
  console.Line("singlet.txt");
  LoadSystem(session);
  EXPECT_EQ(console.KeysLeft(), 0u);
  EXPECT_TRUE(session.lens == Loaded(Singlet(0.02)));
}

// The achromat as another program saves it: the stop on surface 1 with an entrance pupil of
// diameter 3.33, and surface 2's semi-diameter of 1 too small for the beam (about 1.6 there).
constexpr std::string_view kAchromatZmx =
    "VERS 140730 201 26155\n"
    "MODE SEQ\n"
    "UNIT MM X W X CM MR CPMM\n"
    "ENPD 3.33\n"
    "FTYP 0 0 2 3 0 0 0\n"
    "XFLN 0 0\n"
    "YFLN 0 5\n"
    "SURF 0\n  TYPE STANDARD\n  CURV 0.0\n  DISZ INFINITY\n"
    "SURF 1\n  STOP\n  TYPE STANDARD\n  CURV 8.074928880063889e-2 0 0 0 0 \"\"\n"
    "  DISZ 0.434\n  GLAS N-BAK1 0 0 1.5725 57.55\n  DIAM 1.665\n"
    "SURF 2\n  TYPE STANDARD\n  CURV -1.2592238144407789e-1\n  DISZ 0.321\n"
    "  GLAS SF2 0 0 1.64769 33.85\n  DIAM 1.0\n"
    "SURF 3\n  TYPE STANDARD\n  CURV -2.0642408258944978e-2\n  DISZ 19.6059\n  DIAM 2.0\n"
    "SURF 4\n  TYPE STANDARD\n  CURV 0\n  DISZ 0\n";

TEST_F(FileScreenTest, LoadTakesAZmxFileAndSaysWhatItAdjusted) {
  WriteText("achromat.zmx", kAchromatZmx);
  session.lens = Singlet(0.02);
  console.Line("achromat.zmx");
  EXPECT_THROW(LoadSystem(session), ScriptExhausted);  // waiting on the notes
  const std::string notes = MessageText();
  EXPECT_EQ(notes.rfind("THE FILE, achromat.zmx, WAS ADJUSTED: surface 2: clear radius 1 "
                        "enlarged to ",
                        0),
            0u)
      << notes;
  EXPECT_EQ(RowText(23), "Hit any key to continue");
  // The lens is already the file's: the stop from the pupil, the other openings as given or
  // wider, the glasses from the catalogue.
  const LensSystem& lens = session.lens;
  ASSERT_EQ(lens.lastSurface, 3);
  EXPECT_NEAR(lens.curv[1], 1 / 12.38401, 1e-12);
  EXPECT_NEAR(lens.clrad[1], 1.665, 1e-9);
  EXPECT_GT(lens.clrad[2], 1.6);
  EXPECT_EQ(lens.clrad[3], 2.0);
  // SCHOTT's SF2 with its formula, whose nd is the catalogue's 1.64769 to 1e-6.
  EXPECT_EQ(lens.catalogueGlass[2], FindGlass("SF2").glass.entry);
  EXPECT_NEAR(lens.nd[2], 1.64769, 1e-6);
  EXPECT_NEAR(lens.clrad[0], std::tan(5 * std::numbers::pi / 180), 1e-12);
  EXPECT_FALSE(session.unsavedChanges);

  console.Line("achromat.zmx").Type("x");  // the same load, the key read
  LoadSystem(session);
  EXPECT_EQ(console.KeysLeft(), 0u);
}

// Many notes are shown a page at a time, each page whole.
TEST_F(FileScreenTest, NotesThatDoNotFitTheMessageRowsComeAPageAtATime) {
  std::vector<std::string> notes;
  for (int i = 1; i <= 8; ++i)
    notes.push_back("surface " + std::to_string(i) + ": clear radius 1 enlarged to 2.5");
  EXPECT_THROW(ShowLoadNotes(session.ui, "lens.zmx", notes), ScriptExhausted);
  const std::string first = MessageText();
  EXPECT_EQ(first.rfind("THE FILE, lens.zmx, WAS ADJUSTED: surface 1: clear radius 1 enlarged "
                        "to 2.5; surface 2: ",
                        0),
            0u)
      << first;
  EXPECT_EQ(first.find("..."), std::string::npos);
  EXPECT_EQ(first.find("surface 8"), std::string::npos);
  EXPECT_EQ(RowText(23), "Hit any key to continue");
  // The rest on the next page, after the key.
  console.Type("x");
  EXPECT_THROW(ShowLoadNotes(session.ui, "lens.zmx", notes), ScriptExhausted);
  const std::string second = MessageText();
  EXPECT_EQ(second.rfind("surface ", 0), 0u) << second;
  EXPECT_NE(second.find("surface 8: clear radius 1 enlarged to 2.5"), std::string::npos);
  // Together the pages hold every note once.
  const std::string both = first + "; " + second;
  for (const std::string& note : notes) {
    const size_t at = both.find(note + (note == notes.back() ? "" : ";"));
    EXPECT_NE(at, std::string::npos) << note;
  }
  EXPECT_EQ(second.find("THE FILE"), std::string::npos);
  console.Type("x").Type("y");
  ShowLoadNotes(session.ui, "lens.zmx", notes);
  EXPECT_EQ(console.KeysLeft(), 0u);  // two pages, two keys
}

// A last page shorter than the one before it stands alone: the rows the longer page took above
// it are cleared, not left to read as part of it.
TEST_F(FileScreenTest, AShortPageOfNotesLeavesNothingOfTheLongerOneBefore) {
  std::vector<std::string> notes;
  for (int i = 1; i <= 7; ++i)
    notes.push_back("surface " + std::to_string(i) + ": clear radius 1 enlarged to 2.5");
  console.Type("x");
  EXPECT_THROW(ShowLoadNotes(session.ui, "lens.zmx", notes), ScriptExhausted);
  const std::string second = MessageText();
  EXPECT_EQ(second.rfind("surface ", 0), 0u) << second;
  EXPECT_NE(second.find("surface 7"), std::string::npos) << second;
  EXPECT_EQ(second.find("THE FILE"), std::string::npos) << second;
  EXPECT_EQ(second.find("surface 1:"), std::string::npos) << second;
}

// A refused text or .zmx file names the file and the first fault, and changes nothing.
TEST_F(FileScreenTest, RefusedTextFilesSayWhyAndLeaveTheSystemAlone) {
  std::string damaged(kAchromatText);
  damaged.replace(damaged.find("SF2 "), 4, "SF99");
  WriteText("damaged.txt", damaged);
  std::string asphere(kAchromatZmx);
  asphere.replace(asphere.find("SURF 2\n  TYPE STANDARD"), 22, "SURF 2\n  TYPE TOROIDAL");
  WriteText("asphere.zmx", asphere);
  WriteText("cut.zmx", kAchromatZmx.substr(0, kAchromatZmx.find("SURF 3")));
  WriteText("notes.txt", "Lens system: doublet\n");
  // A long text, and as long a file that is no text (zeros: a count of 0 in a system file).
  WriteText("long.txt", std::string(kLargestLensFile + 1, '#'));
  WriteBytes(dir / "zeros", std::vector<uint8_t>(2 * kLargestLensFile, 0));
  const Refusal cases[] = {
      {"damaged.txt",
       "THE FILE, damaged.txt, CANNOT BE LOADED AS A TEXT PRESCRIPTION: line 5: glass SF99 is "
       "not in the catalogue"},
      {"asphere.zmx", "THE FILE, asphere.zmx, CANNOT BE LOADED AS A .ZMX FILE: surface 2"},
      {"cut.zmx", "THE FILE, cut.zmx, CANNOT BE LOADED AS A .ZMX FILE: "},
      {"notes.txt",
       "THE FILE, notes.txt, IS NOT A LENS FILE (NEITHER A SYSTEM FILE, A TEXT PRESCRIPTION NOR "
       "A .ZMX FILE)"},
      {"long.txt",
       "THE FILE, long.txt, IS TOO LARGE FOR A LENS FILE (1048577 BYTES, AT MOST "
       "1048576)"},
      {"zeros", "THE FILE, zeros, IS NOT A SYSTEM FILE (2097152 BYTES, A COUNT OF 0 NEEDS 66)"},
  };
  for (const Refusal& c : cases) {
    session.lens = Singlet(0.01);
    session.unsavedChanges = true;
    console.Line(c.name).Enter();  // Enter alone answers No to trying again
    LoadSystem(session);
    EXPECT_EQ(console.KeysLeft(), 0u) << c.name;
    EXPECT_EQ(MessageText().rfind(c.message, 0), 0u) << MessageText();
    EXPECT_EQ(At(1, 23, 25), "Do you want to try again?");
    EXPECT_TRUE(session.lens == Singlet(0.01)) << c.name;
    EXPECT_TRUE(session.unsavedChanges) << c.name;
  }
}

// A name ending in .txt or .zmx (in any case) saves that format; every other name the system
// file.  Read back, each gives the saved system.
TEST_F(FileScreenTest, SaveWritesTheFormatTheNameAsksFor) {
  const LensSystem triplet = prescription_testing::LoadSample("cooke-triplet.lens");
  struct SaveCase {
    const char* name;
    LensFileFormat format;
  };
  const SaveCase cases[] = {{"triplet.txt", LensFileFormat::kTextPrescription},
                            {"triplet.zmx", LensFileFormat::kZmx},
                            {"TRIPLET.ZMX", LensFileFormat::kZmx},
                            {"triplet.lens", LensFileFormat::kSystemFile},
                            {"triplet.txt.bak", LensFileFormat::kSystemFile}};
  for (const SaveCase& c : cases) {
    session.lens = triplet;
    session.unsavedChanges = true;
    console.Line(c.name);
    SaveSystem(session);
    EXPECT_EQ(console.KeysLeft(), 0u) << c.name;
    EXPECT_FALSE(session.unsavedChanges) << c.name;
    const std::vector<uint8_t> bytes = ReadBytes(dir / c.name);
    EXPECT_EQ(DetectFormat(bytes), c.format) << c.name;
    const LensRead read = ReadAnyLensFile(bytes);
    ASSERT_TRUE(read.ok()) << c.name << ": " << read.error;
    EXPECT_TRUE(read.notes.empty()) << c.name << ": " << read.notes.front();
    // The system file holds six-byte reals; the texts hold every double exactly enough.
    const double tolerance = c.format == LensFileFormat::kSystemFile ? 0 : 1e-12;
    prescription_testing::ExpectSameLens(triplet, *read.lens, tolerance, c.name);
  }
}

// The achromat with its two glasses taken from the catalogue, each with its maker's formula.
// The system file keeps nd and V alone: a catalogue glass is saved all the same, with a note
// on row 22 that waits for a key, and reads back as the model glass of the formula's nd and V.
// Names that keep the glasses, and a lens of model glasses, save without a note.
TEST_F(FileScreenTest, SavingCatalogueGlassesInTheSystemFileSaysTheyAreNotKept) {
  const std::string kGlasses =
      "GLASS NAMES AND DISPERSION ARE NOT KEPT IN THIS FORMAT: NAME A .txt OR .zmx FILE";
  const std::string kWavelengths =
      "THE WAVELENGTHS ARE NOT KEPT IN THIS FORMAT: NAME A .txt OR .zmx FILE";
  const std::string kBoth =
      "GLASS NAMES, DISPERSION AND WAVELENGTHS ARE NOT KEPT: NAME A .txt OR .zmx FILE";
  struct SaveCase {
    const char* name;
    bool catalogue;
    bool ownWavelengths;
    std::string note;
  };
  const SaveCase cases[] = {
      {"achromat", true, false, kGlasses}, {"achromat.lens", true, false, kGlasses},
      {"achromat.txt", true, false, ""},   {"ACHROMAT.ZMX", true, false, ""},
      {"model.lens", false, false, ""},    {"visual.lens", false, true, kWavelengths},
      {"both.lens", true, true, kBoth},    {"visual.txt", true, true, ""}};
  for (const SaveCase& c : cases) {
    session.lens = c.catalogue ? AchromatLens() : ModelAchromat();
    if (c.ownWavelengths) {
      ASSERT_TRUE(SetWavelengths(session.lens, {480, 546.1, 643.8}));
    }
    session.unsavedChanges = true;
    console.Line(c.name);
    const bool note = !c.note.empty();
    if (note) console.Type("x");  // the key the note waits for
    SaveSystem(session);
    EXPECT_EQ(console.KeysLeft(), 0u) << c.name;
    EXPECT_EQ(RowText(22), c.note) << c.name;
    EXPECT_EQ(RowText(23), note
                               ? "Hit any key to continue"
                               : "Enter Name of File to Contain System Data " + std::string(c.name))
        << c.name;
    EXPECT_FALSE(session.unsavedChanges) << c.name;  // saved either way
    EXPECT_TRUE(Exists(c.name)) << c.name;
    EXPECT_LE(c.note.size(), 80u);  // one row, whole
  }

  // What the system file gives back: model glasses with the formula's nd and V, so that the
  // index at d and the colour nF - nC are the maker's, to what a six-byte real holds.
  const LensFileLoad load = LoadLensFile(dir / "achromat");
  ASSERT_EQ(load.result, LoadResult::kLoaded) << load.error;
  for (int gap : {1, 2}) {
    const FormulaEntry& formula = *GapGlass(AchromatLens(), gap)->formula;
    EXPECT_EQ(load.lens.catalogueGlass[gap], kModelGlass) << gap;
    EXPECT_NEAR(load.lens.nMiddle[gap], FormulaIndex(formula, kMiddleWavelength), 1e-11) << gap;
    EXPECT_NEAR(load.lens.dispersion[gap],
                FormulaIndex(formula, kShortWavelength) - FormulaIndex(formula, kLongWavelength),
                1e-13)
        << gap;
  }
}

// The focus shift has its place in a text prescription alone: a system file or a .zmx file is
// saved all the same, and says so.
TEST_F(FileScreenTest, SavingAFocusShiftWhereItIsNotKeptSaysSo) {
  const std::string kNote =
      "THE FOCUS SHIFT IS NOT KEPT IN THIS FORMAT: NAME A .txt FILE TO KEEP IT";
  for (const auto& [name, note] : {std::pair{"moved.lens", true}, std::pair{"moved.zmx", true},
                                   std::pair{"moved.txt", false}}) {
    session.lens = ModelAchromat();
    session.lens.focusShift = -0.05;
    console.Line(name);
    if (note) console.Type("x");
    SaveSystem(session);
    EXPECT_EQ(console.KeysLeft(), 0u) << name;
    EXPECT_EQ(RowText(22), note ? kNote : "") << name;
    EXPECT_TRUE(Exists(name)) << name;
  }
  const LensFileLoad load = LoadLensFile(dir / "moved.txt");
  ASSERT_EQ(load.result, LoadResult::kLoaded) << load.error;
  EXPECT_EQ(load.lens.focusShift, -0.05);
}

TEST_F(FileScreenTest, ATextThatCannotBeWrittenKeepsTheOldFile) {
  WriteText("singlet.txt", "old\n");
  session.lens = Singlet(0.02);
  session.lens.separation[2] = std::numeric_limits<double>::infinity();
  session.unsavedChanges = true;
  console.Line("singlet.txt").Type("o").Type("x");
  SaveSystem(session);
  EXPECT_EQ(RowText(22).rfind("Not Saved: ", 0), 0u) << RowText(22);
  EXPECT_EQ(RowText(23), "Hit any key to continue");
  EXPECT_EQ(ReadBytes(dir / "singlet.txt"), (std::vector<uint8_t>{'o', 'l', 'd', '\n'}));
  EXPECT_TRUE(session.unsavedChanges);
}

}  // namespace
}  // namespace lumivane
