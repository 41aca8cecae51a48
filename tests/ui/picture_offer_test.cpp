// The picture offered at a printer question: F2 draws it over the screen, S saves it, any
// other key brings the question back as it was.

#include "ui/picture_offer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/temp_directory.h"
#include "parsed_xml.h"
#include "picture_checks.h"
#include "ui/prompts.h"
#include "ui/table.h"
#include "ui_fixture.h"

namespace lumivane {
namespace {

using testing_pictures::AllPlainAscii;
using testing_pictures::BrailleCells;
using testing_pictures::PictureRowText;
using testing_pictures::StateOf;

constexpr std::string_view kQuestion = "Send test data to printer?";

// A diagonal and a flat line in two wavelengths, on a plain frame.
Picture TwoLines() {
  Picture picture;
  picture.title = "Two lines";
  picture.caption = "d and F";
  picture.x = NiceAxis("x", 0, 10);
  picture.y = NiceAxis("y", 0, 10);
  picture.series.push_back({{{0, 0}, {10, 10}}, ColourRole::kMiddle, Mark::kPlus, true});
  picture.series.push_back({{{0, 5}, {10, 5}}, ColourRole::kShort, Mark::kCross, true});
  picture.legend = {{"d 587.6 nm", ColourRole::kMiddle, Mark::kPlus},
                    {"F 486.1 nm", ColourRole::kShort, Mark::kCross}};
  return picture;
}

class PictureOfferTest : public UiTest {
 protected:
  TempDirectory directory;
  PictureOffer offer{TwoLines(), directory.Path(), "lumivane-test", {}};

  // A table on the screen with its printer question waiting, the script used up.
  void AskWithTheTable() {
    Table table;
    table.title = "TEST TABLE";
    table.Place(5, 4, "a row of the table");
    table.PrintText("printed");
    EXPECT_THROW(ShowAndOfferToPrint(ui, table, kQuestion, &offer), ScriptExhausted);
  }

  std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(PictureOfferTest, TheHintSaysThereIsAPictureAndNothingElseMoves) {
  AskWithTheTable();
  EXPECT_EQ(RowText(25), std::string(69, ' ') + "F2 picture");
  EXPECT_EQ(RowText(23), std::string(kQuestion) + "  Yes  No");
  EXPECT_TRUE(console.Highlighted(static_cast<int>(kQuestion.size()) + 8, 23));
  EXPECT_FALSE(console.ShownPicture());

  // Once answered, F2 does nothing more, and the hint goes with the question.
  console.Type("n");
  EXPECT_FALSE(AskToPrint(ui, kQuestion, &offer));
  EXPECT_EQ(RowText(25), "");

  // Without a picture the row stays empty and F2 does nothing at all.
  MemoryConsole plain;
  Ui plainUi{plain, printer};
  plain.Extended(kF2Code);
  EXPECT_THROW(AskToPrint(plainUi, kQuestion), ScriptExhausted);
  EXPECT_EQ(plain.Row(25), std::string(80, ' '));
  EXPECT_FALSE(plain.ShownPicture());
  EXPECT_EQ(plain.Row(22), std::string(80, ' '));
}

TEST_F(PictureOfferTest, F2DrawsBrailleAndAnyKeyRestoresTheQuestionExactly) {
  // Right moves the highlight to Yes first: the restored screen must keep it there.
  console.SetUnicode(true);
  console.Right();
  AskWithTheTable();
  const auto asked = StateOf(console);

  console.Right().Extended(kF2Code);
  AskWithTheTable();
  ASSERT_TRUE(console.ShownPicture());
  const PictureRows& rows = *console.ShownPicture();
  ASSERT_EQ(rows.size(), size_t(kRows));
  EXPECT_GT(BrailleCells(rows), 20);
  EXPECT_EQ(PictureRowText(rows, 1).substr(0, 9), "Two lines");
  EXPECT_EQ(PictureRowText(rows, 25), kPictureKeysText);
  // Under the picture the cells are those of the question.
  EXPECT_TRUE(StateOf(console) == asked);

  for (const std::string key : {"x", " ", "\x1b", "\r"}) {
    SCOPED_TRACE("key code " + std::to_string(int(key[0])));
    console.HidePicture();
    console.Right().Extended(kF2Code).Type(key).Extended(kF2Code).Extended(kUpCode);
    AskWithTheTable();
    EXPECT_FALSE(console.ShownPicture());
    EXPECT_TRUE(StateOf(console) == asked);
    EXPECT_EQ(RowText(22), "");  // no complaint about the keys that the picture took
  }
  // The question then still takes its answer: Enter accepts the Yes that was highlighted.
  console.HidePicture();
  console.Right().Extended(kF2Code).Type("q").Enter();
  EXPECT_EQ(AskYesNo(ui, kQuestion, &offer), kYes);
  EXPECT_TRUE(std::filesystem::is_empty(directory.Path()));  // nothing saved without S
}

TEST_F(PictureOfferTest, WithoutUtf8ThePictureIsPlainAscii) {
  console.SetUnicode(false);
  console.Extended(kF2Code);
  EXPECT_THROW(AskYesNo(ui, kQuestion, &offer), ScriptExhausted);
  ASSERT_TRUE(console.ShownPicture());
  const PictureRows& rows = *console.ShownPicture();
  EXPECT_TRUE(AllPlainAscii(rows));
  EXPECT_EQ(BrailleCells(rows), 0);
  // The two curves keep their marks.
  std::string all;
  for (int row = 1; row <= kRows; ++row) all += PictureRowText(rows, row);
  EXPECT_NE(all.find('+'), std::string::npos);
  EXPECT_NE(all.find('x'), std::string::npos);
}

TEST_F(PictureOfferTest, TheWavelengthsHaveTheirOwnColours) {
  EXPECT_NE(ConsoleColour(ColourRole::kShort), ConsoleColour(ColourRole::kMiddle));
  EXPECT_NE(ConsoleColour(ColourRole::kMiddle), ConsoleColour(ColourRole::kLong));
  EXPECT_NE(ConsoleColour(ColourRole::kShort), ConsoleColour(ColourRole::kLong));
  for (ColourRole role : {ColourRole::kShort, ColourRole::kMiddle, ColourRole::kLong})
    EXPECT_NE(ConsoleColour(role), PictureColour::kPlain);
  console.SetUnicode(true);
  console.Extended(kF2Code);
  EXPECT_THROW(AskYesNo(ui, kQuestion, &offer), ScriptExhausted);
  bool yellow = false, blue = false;
  for (const auto& row : *console.ShownPicture())
    for (const PictureCell& cell : row) {
      yellow |= cell.colour == PictureColour::kYellow;
      blue |= cell.colour == PictureColour::kBlue;
    }
  EXPECT_TRUE(yellow && blue);
}

TEST_F(PictureOfferTest, SSavesAWellFormedSvgUnderAFreshNumber) {
  // A file of the first number is there already and must stay as it is.
  { std::ofstream(directory / "lumivane-test-1.svg") << "earlier"; }
  console.SetUnicode(true);
  console.Extended(kF2Code).Type("s");
  EXPECT_THROW(AskYesNo(ui, kQuestion, &offer), ScriptExhausted);
  EXPECT_EQ(Read(directory / "lumivane-test-1.svg"), "earlier");
  const std::string saved = Read(directory / "lumivane-test-2.svg");
  const ParsedXml parsed = ParseXml(saved);
  ASSERT_EQ(parsed.error, "");
  ASSERT_FALSE(parsed.elements.empty());
  EXPECT_EQ(parsed.elements[0].name, "svg");
  const std::vector<std::string> texts = parsed.Texts("text");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Two lines"), texts.end());
  ASSERT_TRUE(console.ShownPicture());  // still shown, with the name on row 25
  EXPECT_EQ(PictureRowText(*console.ShownPicture(), 25),
            "Saved lumivane-test-2.svg by the printer file  any other key: back");
  EXPECT_GT(BrailleCells(*console.ShownPicture()), 20);

  // Upper case saves too, under the next number; then a key goes back to the question, which
  // takes its answer.
  console.HidePicture();
  console.Extended(kF2Code).Type("S").Type("x").Type("y");
  EXPECT_EQ(AskYesNo(ui, kQuestion, &offer), kYes);
  EXPECT_TRUE(std::filesystem::exists(directory / "lumivane-test-3.svg"));
  EXPECT_FALSE(console.ShownPicture());
}

TEST_F(PictureOfferTest, AFailedSaveSaysWhyAndStaysInThePicture) {
  offer.directory = directory / "missing";
  console.Extended(kF2Code).Type("s");
  EXPECT_THROW(AskYesNo(ui, kQuestion, &offer), ScriptExhausted);
  ASSERT_TRUE(console.ShownPicture());
  EXPECT_EQ(PictureRowText(*console.ShownPicture(), 25),
            "PICTURE NOT SAVED: No such file or directory");
  EXPECT_TRUE(std::filesystem::is_empty(directory.Path()));
}

// Row 25 of a picture never writes its last cell (the terminal could scroll), so each of its
// texts must fit in 79 columns: the keys, and the failed save with every reason the system
// can give (the names saved under are checked with the screens that save them).
TEST(PictureRowTexts, EveryRow25TextFitsBeforeTheLastCell) {
  for (const std::string_view keys : {kPictureKeysText, kPictureKeysNextText})
    EXPECT_LT(keys.size(), size_t(kColumns)) << keys;
  EXPECT_LE(kPictureHintColumn - 1 + kPictureHint.size(), size_t(kColumns - 1));
  for (int code = 1; code < 134; ++code) {
    const std::string text = UnsavedPictureText(std::strerror(code));
    EXPECT_LT(text.size(), size_t(kColumns)) << text;
  }
}

TEST(OfferPictureTest, SavesBesideThePrinterFile) {
  unsetenv("LUMIVANE_PRINTER");
  EXPECT_EQ(OfferPicture(TwoLines(), "spot", "/start/here").directory, "/start/here");
  EXPECT_EQ(OfferPicture(TwoLines(), "spot", "/start/here").stem, "lumivane-spot");
  setenv("LUMIVANE_PRINTER", "/var/spool/lumivane/out.txt", 1);
  EXPECT_EQ(OfferPicture(TwoLines(), "lsa", "/start/here").directory, "/var/spool/lumivane");
  // A relative printer file lies in the start directory, wherever the program is now.
  setenv("LUMIVANE_PRINTER", "printer-file", 1);
  EXPECT_EQ(OfferPicture(TwoLines(), "lsa", "/start/here").directory, "/start/here");
  setenv("LUMIVANE_PRINTER", "out/printer-file", 1);
  EXPECT_EQ(OfferPicture(TwoLines(), "lsa", "/start/here").directory, "/start/here/out");
  unsetenv("LUMIVANE_PRINTER");
}

}  // namespace
}  // namespace lumivane
