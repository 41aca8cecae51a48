#pragma once
// What every screen talks through: the console with its keyboard, the printer, and the two
// small answers that menus and questions leave behind.

#include <cstdint>

#include "platform/console.h"
#include "platform/printer.h"

namespace lumivane {

struct Ui {
  Console& console;
  Printer& printer;
  uint8_t lastKey = 0;       // the last key code read by any key wait, menu or question
  int16_t yesNoAnswer = 2;   // the shared answer of yes/no questions: 1 yes, 2 no
};

// Screen rows with a fixed use.
inline constexpr int kTitleRow = 1;
inline constexpr int kMessageRow = 22;  // errors and warnings
inline constexpr int kPromptRow = 23;   // prompts, questions, "Hit any key to continue"

}  // namespace lumivane
