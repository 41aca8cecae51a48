#include "ui/prompts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/files/real6.h"
#include "ui/picture_offer.h"

namespace lumivane {
namespace {

// Only the first 64 characters of a typed number count.
constexpr size_t kNumberLength = 64;

bool IsBlankOrControl(char ch) { return static_cast<unsigned char>(ch) <= ' '; }

// The first token of a line: skips leading blanks and controls, ends at the next.  Empty when
// the line holds none.
std::string_view FirstToken(std::string_view line) {
  size_t start = 0;
  while (start < line.size() && IsBlankOrControl(line[start])) ++start;
  size_t end = start;
  while (end < line.size() && !IsBlankOrControl(line[end])) ++end;
  return line.substr(start, std::min(end - start, kNumberLength));
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char ch : text)
    if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
  return true;
}

std::string_view WithoutSign(std::string_view text) {
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  return text;
}

// Reads lines until one holds a token; an empty line is read again without a message.
// The first token of a typed line (empty lines are read again); nothing when Esc leaves the
// prompt.
std::optional<std::string_view> ReadToken(Ui& ui, std::string& line) {
  for (;;) {
    std::optional<std::string> typed = ReadLine(ui, kNumberLength);
    if (!typed) return std::nullopt;
    line = std::move(*typed);
    std::string_view token = FirstToken(line);
    if (!token.empty()) return token;
  }
}

void WriteWord(Ui& ui, int column, std::string_view word, bool highlighted) {
  ui.console.MoveCursor(column, kPromptRow);
  if (highlighted) ui.console.SetColours(kHighlightColours);
  ui.console.Write(word);
  ui.console.SetColours(kNormalColours);
}

}  // namespace

void ShowTitle(Ui& ui, std::string_view title) {
  ui.console.ClearScreen();
  ui.console.MoveCursor(1, kTitleRow);
  ui.console.WriteLine(title);
}

void Prompt(Ui& ui, std::string_view text) {
  ui.console.MoveCursor(1, kPromptRow);
  ui.console.ClearLineEnd();
  ui.console.Write(text);
}

void Message(Ui& ui, std::string_view text) {
  if (text.size() <= static_cast<size_t>(kColumns)) {
    ui.console.MoveCursor(1, kMessageRow);
    ui.console.ClearLineEnd();
    ui.console.Write(text);
    return;
  }
  const std::vector<std::string> lines = WrapText(text, kColumns, kMessageLines);
  int row = kMessageRow - static_cast<int>(lines.size()) + 1;
  for (const std::string& line : lines) {
    ui.console.MoveCursor(1, row++);
    ui.console.ClearLineEnd();
    ui.console.Write(line);
  }
}

std::vector<std::string> WrapText(std::string_view text, size_t width, size_t maxLines) {
  constexpr std::string_view kMore = "...";
  std::vector<std::string> lines;
  while (!text.empty() && lines.size() < maxLines) {
    if (lines.size() + 1 == maxLines && text.size() > width) {
      lines.push_back(std::string(text.substr(0, width - kMore.size())) + std::string(kMore));
      break;
    }
    size_t take = std::min(width, text.size());
    if (take < text.size()) {
      // Break after the last blank that fits, unless there is none.
      const size_t blank = text.substr(0, take + 1).rfind(' ');
      if (blank != std::string_view::npos && blank > 0) take = blank + 1;
    }
    std::string line(text.substr(0, take));
    text.remove_prefix(take);
    while (line.size() > 1 && line.back() == ' ') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

int16_t AskYesNo(Ui& ui, std::string_view prompt, const PictureOffer* picture) {
  const int length = static_cast<int>(prompt.size());
  // "Yes" at column L+3, "No" at L+8: column 5*answer + L - 2.
  auto wordColumn = [length](int answer) { return 5 * answer + length - 2; };
  auto word = [](int answer) { return answer == kYes ? "Yes" : "No"; };
  ui.console.MoveCursor(1, kPromptRow);
  ui.console.ClearLineEnd();
  ui.console.Write(prompt);
  ui.console.Write("  Yes  ");
  int answer = kNo;
  WriteWord(ui, wordColumn(kNo), "No", true);
  for (;;) {
    bool accepted = false;
    ui.lastKey = ui.console.ReadKeyCode();
    if (ui.lastKey == kExtendedKey) {
      ui.lastKey = ui.console.ReadKeyCode();
      if (ui.lastKey == kRightCode || ui.lastKey == kLeftCode) {
        WriteWord(ui, wordColumn(answer), word(answer), false);
        answer = answer == kYes ? kNo : kYes;  // two answers: either arrow flips
      } else if (ui.lastKey == kF2Code && picture) {
        // The picture lies over the cells, which stay as they were: hiding it brings back the
        // question with its answer highlighted, and the cursor where it stood.
        ShowOfferedPicture(ui, *picture);
        continue;
      }
    } else if (ui.lastKey == kEnterKey) {
      accepted = true;
    } else if (ui.lastKey == 'Y' || ui.lastKey == 'y') {
      WriteWord(ui, wordColumn(kNo), "No", false);
      answer = kYes;
      accepted = true;
    } else if (ui.lastKey == 'N' || ui.lastKey == 'n') {
      WriteWord(ui, wordColumn(kYes), "Yes", false);
      answer = kNo;
      accepted = true;
    } else {
      ui.console.MoveCursor(1, kMessageRow);
      ui.console.Write("USE LEFT OR RIGHT ARROW OR KEY LETTER (Y/N)");
    }
    WriteWord(ui, wordColumn(answer), word(answer), true);
    if (accepted) {
      return static_cast<int16_t>(answer);
    }
  }
}

std::optional<double> ParseReal(std::string_view token) {
  std::string_view rest = WithoutSign(token);
  const size_t e = rest.find_first_of("Ee");
  std::string_view mantissa = rest.substr(0, e);
  const size_t point = mantissa.find('.');
  if (!AllDigits(mantissa.substr(0, point))) return std::nullopt;
  if (point != std::string_view::npos && !AllDigits(mantissa.substr(point + 1)))
    return std::nullopt;
  if (e != std::string_view::npos) {
    std::string_view exponent = rest.substr(e + 1);
    if (!AllDigits(WithoutSign(exponent))) return std::nullopt;
    std::string_view exponentDigits = WithoutSign(exponent);
    exponentDigits.remove_prefix(
        std::min(exponentDigits.find_first_not_of('0'), exponentDigits.size() - 1));
    if (exponentDigits.size() > 2 || std::stoi(std::string(exponentDigits)) > 63)
      return std::nullopt;
  }
  const double value = std::strtod(std::string(token).c_str(), nullptr);
  if (!std::isfinite(value) || std::fabs(value) > kLargestReal6) return std::nullopt;
  return value;
}

std::optional<int> ParseWholeNumber(std::string_view token) {
  if (!AllDigits(WithoutSign(token))) return std::nullopt;
  std::string_view digits = WithoutSign(token);
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size() - 1));
  if (digits.size() > 5) return std::nullopt;
  const int value = std::atoi(std::string(token).c_str());
  if (value < -32768 || value > 32767) return std::nullopt;
  return value;
}

std::optional<double> EnterReal(Ui& ui) {
  std::string line;
  for (;;) {
    const std::optional<std::string_view> token = ReadToken(ui, line);
    if (!token) return std::nullopt;
    if (auto value = ParseReal(*token)) return *value;
    Message(ui, "Enter data in the form x.x ");
  }
}

std::optional<int> EnterWholeNumber(Ui& ui) {
  std::string line;
  for (;;) {
    const std::optional<std::string_view> token = ReadToken(ui, line);
    if (!token) return std::nullopt;
    if (auto value = ParseWholeNumber(*token)) return *value;
    Message(ui, "Enter a whole number ");
  }
}

std::optional<std::string> ReadLine(Ui& ui, size_t maxLength) {
  Console& console = ui.console;
  // The echo may run on into the rows below but never reaches the last cell of row 25, where
  // one more character would scroll the whole screen.
  const size_t room =
      size_t(kColumns - console.CursorColumn()) + size_t(kRows - console.CursorRow()) * kColumns;
  maxLength = std::min(maxLength, room);
  std::string line;
  for (;;) {
    const uint8_t code = console.ReadKeyCode();
    ui.lastKey = code;
    if (code == kExtendedKey) {
      ui.lastKey = console.ReadKeyCode();
    } else if (code == kEnterKey) {
      return line;
    } else if (code == kEscapeKey) {
      return std::nullopt;
    } else if (code == kBackspaceKey || code == kDeleteCharacter) {
      if (!line.empty()) {
        line.pop_back();
        // One cell back, to the end of the row above when at column 1.
        int column = console.CursorColumn() - 1;
        int row = console.CursorRow();
        if (column < 1) {
          column = kColumns;
          --row;
        }
        console.MoveCursor(column, row);
        console.Write(" ");
        console.MoveCursor(column, row);
      }
    } else if (code >= ' ' && code < kDeleteCharacter && line.size() < maxLength) {
      line += static_cast<char>(code);
      console.Write(std::string_view(&line.back(), 1));
    }
  }
}

uint8_t ReadSingleKey(Ui& ui) {
  ui.lastKey = ui.console.ReadKeyCode();
  if (ui.lastKey == kExtendedKey) ui.lastKey = ui.console.ReadKeyCode();
  return ui.lastKey;
}

void WaitForKey(Ui& ui, std::string_view text) {
  ui.console.MoveCursor(1, kPromptRow);
  ui.console.Write(text);
  ui.console.ClearLineEnd();  // nothing of an earlier prompt shows through
  ReadSingleKey(ui);
}

bool CheckPrinter(Ui& ui) {
  while (!ui.printer.WriteLine("")) {
    Message(ui, "CHECK PRINTER ");
    Prompt(ui, kContinueTextBlank);
    // Esc is read as it is: an extended key's second code may be 27 too.
    const uint8_t key = ui.console.ReadKeyCode();
    ui.lastKey = key == kExtendedKey ? ui.console.ReadKeyCode() : key;
    if (key == kEscapeKey) {
      Message(ui, kPrintoutCancelledText);
      return false;
    }
    ui.console.MoveCursor(1, kMessageRow);
    ui.console.ClearLineEnd();
  }
  return true;
}

bool AskToPrint(Ui& ui, std::string_view question, const PictureOffer* picture) {
  auto writeHint = [&ui](std::string_view text) {
    const int column = ui.console.CursorColumn(), row = ui.console.CursorRow();
    ui.console.MoveCursor(kPictureHintColumn, kHintRow);
    ui.console.Write(text);
    ui.console.MoveCursor(column, row);
  };
  if (picture) writeHint(kPictureHint);
  const bool yes = AskYesNo(ui, question, picture) == kYes;
  // Once the question is answered F2 does nothing: the hint goes.
  if (picture) writeHint(std::string(kPictureHint.size(), ' '));
  return yes && CheckPrinter(ui);
}

void Printout::Line(std::string_view text) {
  std::string line(kPrintoutMargin);
  line += text;
  RawLine(line);
}

void Printout::RawLine(std::string_view text) {
  if (failed_) return;
  if (!ui_.printer.WriteLine(text)) {
    failed_ = true;
    Message(ui_, kPrinterStoppedText);
  }
}

void Printout::Finish() {
  if (!failed_) return;
  Message(ui_, kPrinterStoppedText);
  WaitForKey(ui_);
}

}  // namespace lumivane
