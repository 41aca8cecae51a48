#pragma once
// What every screen talks through: the console with its keyboard, the printer, and the last key
// that a key wait, menu or question read.

#include <cstdint>
#include <string_view>

#include "platform/console.h"
#include "platform/printer.h"

namespace lumivane {

struct Ui {
  Console& console;
  Printer& printer;
  uint8_t lastKey = 0;  // the last key code read by any key wait, menu or question
};

// Screen rows with a fixed use.
inline constexpr int kTitleRow = 1;
inline constexpr int kMessageRow = 22;  // errors and warnings
inline constexpr int kPromptRow = 23;   // prompts, questions, "Hit any key to continue"
inline constexpr int kHintRow = 25;     // quiet hints of what a function key does here

// The one text of a key wait; some screens write it with a trailing blank, most without.
inline constexpr char kContinueTextBlankChars[] = "Hit any key to continue ";
inline constexpr std::string_view kContinueTextBlank = kContinueTextBlankChars;
inline constexpr std::string_view kContinueText =
    kContinueTextBlank.substr(0, kContinueTextBlank.size() - 1);

}  // namespace lumivane
