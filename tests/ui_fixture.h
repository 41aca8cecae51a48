#pragma once
// The in-memory console and printer, for tests of what the program shows.

#include <gtest/gtest.h>

#include <string>

#include "platform/memory_console.h"
#include "platform/printer.h"
#include "ui/ui.h"

namespace lumivane {

class ConsoleTest : public ::testing::Test {
 protected:
  MemoryConsole console;
  MemoryPrinter printer;

  // The text at (column, row), `length` characters.
  std::string At(int column, int row, int length) const {
    return console.TextAt(column, row, length);
  }
  // Row `row` with trailing blanks cut.
  std::string RowText(int row) const {
    std::string line = console.Row(row);
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
  }
};

// The dialogue primitives on their own.
class UiTest : public ConsoleTest {
 protected:
  Ui ui{console, printer};
};

}  // namespace lumivane
