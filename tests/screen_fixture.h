#pragma once
// A session on the in-memory console and printer, for screen tests.

#include <gtest/gtest.h>

#include "platform/memory_console.h"
#include "platform/printer.h"
#include "shell/session.h"

namespace lumivane {

class ScreenTest : public ::testing::Test {
 protected:
  MemoryConsole console;
  MemoryPrinter printer;
  Session session{console, printer};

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

}  // namespace lumivane
