#pragma once
// The shared dialogue primitives: the yes/no selector, number, whole-number and text entry, the
// key wait, the printer check and the printer echo.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/table/table.h"
#include "ui/ui.h"

namespace lumivane {

struct PictureOffer;

inline constexpr int16_t kYes = 1;
inline constexpr int16_t kNo = 2;

// Starts a screen: clears it and writes `title` at (1, 1), ending the line, so that the cursor
// stands at the start of row 2.
void ShowTitle(Ui& ui, std::string_view title);

// Moves to (1, 23), clears the row and writes `text`; the answer is then typed right after it.
void Prompt(Ui& ui, std::string_view text);
// Moves to (1, 22), clears the row and writes `text`.  A text longer than the row is not cut
// or run into the prompt row: it is broken after blanks into up to kMessageLines rows that end
// on row 22, and one that needs more ends with "..." on the last.
void Message(Ui& ui, std::string_view text);
inline constexpr int kMessageLines = 3;

// `text` broken into lines of at most `width` characters, after a blank where a line holds one;
// no more than `maxLines` lines, the last then ending in "..." when text is left over.
std::vector<std::string> WrapText(std::string_view text, size_t width, size_t maxLines);

// Shows "prompt  Yes  No" on row 23 with No highlighted and returns 1 (yes) or 2 (no).  Left and
// Right move (wrapping), Enter accepts, y/n answer at once.  With a `picture`, F2 shows it over
// the whole screen; the question waits under it as it was.
int16_t AskYesNo(Ui& ui, std::string_view prompt, const PictureOffer* picture = nullptr);

// The number syntax: optional sign, digits, optionally a point and digits, optionally E and an
// optionally signed exponent in -63..63; the value must fit a six-byte real.
std::optional<double> ParseReal(std::string_view token);
// An optionally signed whole number within 16 bits.
std::optional<int> ParseWholeNumber(std::string_view token);

// Every value prompt can be left with Esc: it then gives nothing, and the caller changes nothing
// and goes back to where the prompt was asked from.
//
// Reads one number from a typed line, asking again with "Enter data in the form x.x " on row
// 22 until it is valid.  The rest of the line after the number is ignored.
std::optional<double> EnterReal(Ui& ui);
// Reads an optionally signed whole number, asking again with a message on row 22.
std::optional<int> EnterWholeNumber(Ui& ui);
// Reads a line with echo and backspace editing, at most `maxLength` characters; a long line
// runs on into the rows below but never scrolls the screen.  Extended keys are ignored.
std::optional<std::string> ReadLine(Ui& ui, size_t maxLength);

// Reads one key into lastKey; an extended key is consumed whole (lastKey then holds its second
// code), so its second code cannot be taken for a key letter later.
uint8_t ReadSingleKey(Ui& ui);
// Writes `text` at (1, 23) and waits for one key.
void WaitForKey(Ui& ui, std::string_view text = kContinueText);

// Sends an empty line to the printer; while it is not accepted, shows "CHECK PRINTER " and
// waits for a key: Esc gives up the printout (false, "PRINTOUT CANCELLED" on row 22), any other
// key tries again.  True once the printer took the line.
bool CheckPrinter(Ui& ui);

// Asks `question` (a "Send ... to printer?" question); on Yes runs CheckPrinter.  True when the
// printout is to be written: Yes, and the printer is ready.  With a `picture`, row 25 says
// "F2 picture" and F2 at the question shows it.
bool AskToPrint(Ui& ui, std::string_view question, const PictureOffer* picture = nullptr);

// One printout: every line goes to the printer with the five-space margin.  If the printer
// stops accepting lines in the middle, the rest is dropped and row 22 says so once; Finish then
// says it again and waits for a key, so that the user sees the printout is incomplete.
class Printout {
 public:
  explicit Printout(Ui& ui) : ui_(ui) {}
  // A line with the margin.
  void Line(std::string_view text = {});
  // A line written as it is, without the margin.
  void RawLine(std::string_view text);
  bool Failed() const { return failed_; }
  // Ends the printout: when the printer stopped, shows so on row 22 and waits for a key.
  void Finish();

 private:
  Ui& ui_;
  bool failed_ = false;
};

inline constexpr std::string_view kPrintoutMargin = "     ";
// What row 22 says when the printer stops in the middle of a printout.
inline constexpr std::string_view kPrinterStoppedText =
    "PRINTER STOPPED: THE PRINTOUT IS INCOMPLETE";
// What row 22 says when Esc at "CHECK PRINTER" gave up a printout.
inline constexpr std::string_view kPrintoutCancelledText = "PRINTOUT CANCELLED";

}  // namespace lumivane
