#pragma once
// What every screen talks through: the console with its keyboard, the printer, and the last key
// that a key wait, menu or question read.

#include <cstdint>
#include <string_view>

#include "core/table/table.h"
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

}  // namespace lumivane
