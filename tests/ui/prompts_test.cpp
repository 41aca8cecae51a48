#include "ui/prompts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "ui/table.h"
#include "ui_fixture.h"

namespace lumivane {
namespace {

struct RealCase {
  const char* input;
  std::optional<double> expected;
};

TEST(ParseRealTest, AcceptsOnlyTheNumberSyntax) {
  const RealCase cases[] = {
      {"1", 1.0},
      {"-0.25", -0.25},
      {"+3", 3.0},
      {"1.5E-3", 1.5E-3},
      {"2e6", 2.0E6},
      {"1E+10", 1.0E10},
      {"1.7E38", 1.7E38},        // just inside the six-byte real's range
      {"1E-63", 1.0E-63},        // smallest exponent allowed
      {"1E063", std::nullopt},   // 63 < 1E63: fits the exponent rule but not a six-byte real
      {"1.8E38", std::nullopt},  // beyond the largest six-byte real, 1.7014E38
      // (2 - 2^-39) * 2^126 = 1.70141183460314E38 is the largest a system file can store.
      {"1.7014118346031E38", 1.7014118346031E38},
      {"1.7014118346035E38", std::nullopt},
      {"1E-64", std::nullopt},  // exponent outside -63..63
      {"1E99", std::nullopt},
      {".5", std::nullopt},
      {"5.", std::nullopt},
      {"1,5", std::nullopt},
      {"abc", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"--1", std::nullopt},
      {"1.5.2", std::nullopt},
      {"e5", std::nullopt},
      {"-", std::nullopt},
      {"0x10", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
  };
  for (const RealCase& c : cases) {
    EXPECT_EQ(ParseReal(c.input), c.expected) << c.input;
  }
}

TEST(ParseWholeNumberTest, SignedSixteenBit) {
  EXPECT_EQ(ParseWholeNumber("25"), 25);
  EXPECT_EQ(ParseWholeNumber("-3"), -3);
  EXPECT_EQ(ParseWholeNumber("+0007"), 7);
  EXPECT_EQ(ParseWholeNumber("32767"), 32767);
  EXPECT_EQ(ParseWholeNumber("-32768"), -32768);
  for (const char* bad : {"32768", "99999999999", "2.5", "1e2", "x", "", "+", "3a"}) {
    EXPECT_EQ(ParseWholeNumber(bad), std::nullopt) << bad;
  }
}

class PromptsTest : public UiTest {};

TEST_F(PromptsTest, EnterRealReadsTheFirstNumberOfTheLine) {
  console.Line("2.5 metres");
  Prompt(ui, "Enter Separation ");
  EXPECT_EQ(EnterReal(ui), 2.5);
  EXPECT_EQ(RowText(23), "Enter Separation 2.5 metres");
}

TEST_F(PromptsTest, EnterRealRefusesAndAsksAgainOnRow22) {
  console.Line("").Line(".5").Line("1.5E-3");
  Prompt(ui, "Enter Curvature ");
  EXPECT_EQ(EnterReal(ui), 1.5E-3);
  // The second attempt is typed right after the message.
  EXPECT_EQ(RowText(22), "Enter data in the form x.x 1.5E-3");
  EXPECT_EQ(console.KeysLeft(), 0u);
}

TEST_F(PromptsTest, EnterWholeNumberRefusesOtherInput) {
  console.Line("2.5").Line("abc").Line("-4");
  EXPECT_EQ(EnterWholeNumber(ui), -4);
  EXPECT_EQ(RowText(22), "Enter a whole number -4");
}

TEST_F(PromptsTest, LineInputEchoesAndEditsWithBackspace) {
  console.Type("12x").Key(kBackspaceKey).Type("3").Left().Enter();
  console.MoveCursor(10, 23);
  EXPECT_EQ(ReadLine(ui, 20), "123");
  EXPECT_EQ(At(10, 23, 4), "123 ");
}

TEST_F(PromptsTest, TextIsCutAtItsMaximumLength) {
  console.Line("ABCDEFGHIJ");
  console.MoveCursor(1, 23);
  EXPECT_EQ(ReadLine(ui, 4), "ABCD");
  EXPECT_EQ(RowText(23), "ABCD");
}

TEST_F(PromptsTest, EscLeavesEveryValuePromptWithNothing) {
  // Typed characters, a refused entry and an edit before Esc all leave nothing behind.
  console.Type("12").Key(kEscapeKey);
  EXPECT_EQ(EnterReal(ui), std::nullopt);
  console.Line(".5").Type("3").Key(kEscapeKey);
  EXPECT_EQ(EnterReal(ui), std::nullopt);
  console.Line("x").Key(kEscapeKey);
  EXPECT_EQ(EnterWholeNumber(ui), std::nullopt);
  console.Type("name").Key(kBackspaceKey).Key(kEscapeKey);
  EXPECT_EQ(ReadLine(ui, 80), std::nullopt);
  EXPECT_EQ(console.KeysLeft(), 0u);
}

TEST_F(PromptsTest, LongLineRunsOnButNeverScrolls) {
  console.Type(std::string(200, '7')).Enter();
  console.MoveCursor(70, 23);
  // Columns 70 to 80 of row 23, all of row 24, and row 25 up to column 79.
  EXPECT_EQ(ReadLine(ui, 255), std::string(11 + 80 + 79, '7'));
  EXPECT_EQ(RowText(24), std::string(80, '7'));
  EXPECT_EQ(RowText(25), std::string(79, '7'));
  EXPECT_EQ(At(70, 23, 10), std::string(10, '7'));
}

TEST_F(PromptsTest, BackspaceGoesBackAcrossARowEnd) {
  console.Type("abcde").Key(kBackspaceKey).Key(kBackspaceKey).Key(kBackspaceKey).Type("X").Enter();
  console.MoveCursor(78, 23);
  EXPECT_EQ(ReadLine(ui, 20), "abX");
  EXPECT_EQ(At(78, 23, 3), "abX");
  EXPECT_EQ(RowText(24), "");
}

// Where "Yes" and "No" stand, and whether each is highlighted.
struct YesNoCase {
  const char* name;
  void (*keys)(MemoryConsole&);
  int16_t answer;
};

TEST_F(PromptsTest, AskYesNoAnswers) {
  const YesNoCase cases[] = {
      {"Enter alone is No", [](MemoryConsole& c) { c.Enter(); }, kNo},
      {"Right then Enter", [](MemoryConsole& c) { c.Right().Enter(); }, kYes},
      {"Right twice wraps", [](MemoryConsole& c) { c.Right().Right().Enter(); }, kNo},
      {"Left then Enter", [](MemoryConsole& c) { c.Left().Enter(); }, kYes},
      {"Left twice wraps", [](MemoryConsole& c) { c.Left().Left().Enter(); }, kNo},
      {"y at once", [](MemoryConsole& c) { c.Type("y"); }, kYes},
      {"Y at once", [](MemoryConsole& c) { c.Type("Y"); }, kYes},
      {"n after Right", [](MemoryConsole& c) { c.Right().Type("n"); }, kNo},
      {"Up and Down ignored", [](MemoryConsole& c) { c.Up().Down().Enter(); }, kNo},
  };
  for (const YesNoCase& c : cases) {
    MemoryConsole console;
    MemoryPrinter printer;
    Ui ui{console, printer};
    c.keys(console);
    EXPECT_EQ(AskYesNo(ui, "Save current system data?"), c.answer) << c.name;
    // The 25-character prompt puts Yes at columns 28-30 and No at 33-34.
    EXPECT_EQ(console.TextAt(1, 23, 34), "Save current system data?  Yes  No") << c.name;
    EXPECT_EQ(console.Highlighted(28, 23), c.answer == kYes) << c.name;
    EXPECT_EQ(console.Highlighted(33, 23), c.answer == kNo) << c.name;
    EXPECT_FALSE(console.Highlighted(31, 23)) << c.name;
  }
}

TEST_F(PromptsTest, AskYesNoWrongKeyLeavesTheMessage) {
  console.Type("x").Right().Enter();
  EXPECT_EQ(AskYesNo(ui, "Send system data to printer?"), kYes);
  EXPECT_EQ(RowText(22), "USE LEFT OR RIGHT ARROW OR KEY LETTER (Y/N)");
}

TEST_F(PromptsTest, WaitForKeyConsumesAWholeExtendedKey) {
  console.Down().Type("p");
  WaitForKey(ui);
  EXPECT_EQ(ui.lastKey, kDownCode);
  EXPECT_EQ(RowText(23), "Hit any key to continue");
  EXPECT_EQ(console.ReadKeyCode(), 'p');
}

TEST_F(PromptsTest, WaitForKeyClearsTheRestOfTheRow) {
  Prompt(ui, "Enter the number of surfaces in the optical system ");
  console.Type("k");
  WaitForKey(ui);
  EXPECT_EQ(RowText(23), "Hit any key to continue");
}

// A printer that refuses its first `failures` lines.
class FlakyPrinter : public Printer {
 public:
  explicit FlakyPrinter(int failures) : failures_(failures) {}
  bool WriteLine(std::string_view line) override {
    if (failures_ > 0) {
      --failures_;
      return false;
    }
    lines.emplace_back(line);
    return true;
  }
  std::vector<std::string> lines;

 private:
  int failures_;
};

TEST(CheckPrinterTest, RetriesUntilThePrinterAcceptsTheEmptyLine) {
  MemoryConsole console;
  FlakyPrinter printer(2);
  Ui ui{console, printer};
  console.Type("ab");
  CheckPrinter(ui);
  EXPECT_EQ(console.KeysLeft(), 0u);  // one key per failed attempt
  ASSERT_EQ(printer.lines.size(), 1u);
  EXPECT_EQ(printer.lines[0], "");
  EXPECT_EQ(console.TextAt(1, 23, 24), "Hit any key to continue ");
  EXPECT_EQ(console.TextAt(1, 22, 14), std::string(14, ' '));  // cleared after the retry
}

// A printer that never becomes ready must not trap the user: Esc gives up that printout, any
// other key tries again.
TEST_F(PromptsTest, EscAtCheckPrinterCancelsThePrintout) {
  printer.ready = false;
  console.Type("y").Type("a").Extended(kEscapeKey).Key(kEscapeKey);
  EXPECT_FALSE(AskToPrint(ui, "Send system data to printer?"));
  EXPECT_EQ(console.KeysLeft(), 0u);
  EXPECT_EQ(printer.refused, 3);  // the first try, then one for each key that was not Esc
  EXPECT_EQ(RowText(22), "PRINTOUT CANCELLED");
  EXPECT_TRUE(printer.lines.empty());

  printer.ready = true;  // fixed meanwhile: the next printout goes through
  console.Type("y");
  EXPECT_TRUE(AskToPrint(ui, "Send system data to printer?"));
  EXPECT_EQ(printer.lines, std::vector<std::string>{""});
}

// "PRINTER STOPPED" must be read before the next screen clears it: the printout's end waits.
TEST_F(PromptsTest, APrintoutCutShortSaysSoAndWaitsForAKey) {
  Table table;
  table.title = "T";
  for (const char* line : {"one", "two", "three"}) table.PrintText(line);
  printer.failAfter = 2;
  console.Type("k");
  PrintTable(ui, table);
  EXPECT_EQ(console.KeysLeft(), 0u);
  EXPECT_EQ(printer.lines, (std::vector<std::string>{"     T", "     one"}));
  EXPECT_EQ(RowText(22), "PRINTER STOPPED: THE PRINTOUT IS INCOMPLETE");
  EXPECT_EQ(RowText(23), "Hit any key to continue");

  // A whole printout goes on without a wait.
  printer.failAfter = -1;
  printer.lines.clear();
  PrintTable(ui, table);
  EXPECT_EQ(printer.lines.size(), 4u);
}

// A message longer than row 22 must be read whole: broken after blanks onto the rows above,
// never into the prompt row; one too long even for three rows ends in "...".
TEST_F(PromptsTest, LongMessagesAreWrappedAboveRow22) {
  const std::string name(60, 'n');
  const std::string text = "THE FILE, " + name + ", IS NOT A SYSTEM FILE (4294967296 BYTES)";
  Prompt(ui, "Enter Name of File to retrieve ");
  Message(ui, text);
  EXPECT_EQ(RowText(21), "THE FILE, " + name + ", IS NOT A");
  EXPECT_EQ(RowText(22), "SYSTEM FILE (4294967296 BYTES)");
  EXPECT_EQ(RowText(23), "Enter Name of File to retrieve");

  const std::string word(30, 'w');
  Message(ui, word + " " + word + " " + word + " " + word + " " + word + " " + word + " " + word +
                  " " + word + " " + word);
  EXPECT_EQ(RowText(20), word + " " + word);
  EXPECT_EQ(RowText(21), word + " " + word);
  EXPECT_EQ(RowText(22), (word + " " + word + " " + word).substr(0, 77) + "...");

  // No blank to break at: cut at the row's end.
  const std::vector<std::string> lines = WrapText(std::string(100, 'x'), 80, 3);
  EXPECT_EQ(lines, (std::vector<std::string>{std::string(80, 'x'), std::string(20, 'x')}));
  Message(ui, "short");  // a short one takes row 22 alone
  EXPECT_EQ(RowText(22), "short");
}

TEST_F(PromptsTest, AskToPrintWritesNothingOnNo) {
  console.Enter();
  EXPECT_FALSE(AskToPrint(ui, "Send system data to printer?"));
  EXPECT_TRUE(printer.lines.empty());
}

TEST_F(PromptsTest, PrintoutHasTheMarginAndSurvivesAFailingPrinter) {
  printer.failAfter = 2;
  Printout out(ui);
  out.Line("first");
  out.RawLine("second");
  out.Line("third");
  out.Line("fourth");
  EXPECT_TRUE(out.Failed());
  EXPECT_EQ(printer.lines, (std::vector<std::string>{"     first", "second"}));
  EXPECT_EQ(printer.refused, 1);  // nothing more is sent once it failed
  EXPECT_EQ(RowText(22), "PRINTER STOPPED: THE PRINTOUT IS INCOMPLETE");
}

TEST(PageFullTest, PagesEveryEightSurfaces) {
  // N = 8: the first page holds surfaces 0..7 and pauses; N = 7 never pauses.
  EXPECT_TRUE(PageFull(7, 8, 8));
  EXPECT_FALSE(PageFull(7, 7, 8));
  EXPECT_FALSE(PageFull(6, 8, 8));
  EXPECT_TRUE(PageFull(15, 25, 8));
}

}  // namespace
}  // namespace lumivane
