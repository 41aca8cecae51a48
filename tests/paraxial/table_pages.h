#pragma once
// Checks that a screen shows and prints exactly what its Table holds.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/memory_console.h"
#include "ui/table.h"

namespace lumivane::testing_tables {

// The console shows page `page` of `table`: the title on row 1, every placed text where the
// table puts it, and nothing on the other rows of the table area (2..21).
inline void ExpectScreenShowsPage(const MemoryConsole& console, const Table& table, size_t page) {
  const std::vector<std::vector<PlacedText>> pages = ScreenPages(table);
  ASSERT_LT(page, pages.size());
  SCOPED_TRACE("page " + std::to_string(page + 1) + " of " + std::to_string(table.pages.size()));
  EXPECT_EQ(console.TextAt(1, 1, static_cast<int>(table.title.size())), table.title);
  std::set<int> rows;
  for (const PlacedText& placed : pages[page]) {
    rows.insert(placed.row);
    EXPECT_EQ(console.TextAt(placed.column, placed.row, static_cast<int>(placed.text.size())),
              placed.text)
        << "row " << placed.row;
  }
  for (int row = 2; row <= 21; ++row) {
    if (rows.count(row)) continue;
    EXPECT_EQ(console.Row(row).find_first_not_of(' '), std::string::npos) << "row " << row;
  }
}

// The printer received, after the empty line of the printer check, the table's title (which
// ExpectScreenShowsPage finds on row 1), its settings where it has any, and its printed lines.
inline void ExpectPrinted(const std::vector<std::string>& lines, const Table& table) {
  std::vector<std::string> expected = {"", "     " + table.title};
  if (!table.settings.empty()) expected.push_back("     " + table.settings);
  for (const PrintLine& line : PrintLines(table))
    expected.push_back(line.margin ? "     " + line.text : line.text);
  EXPECT_EQ(lines, expected);
}

}  // namespace lumivane::testing_tables
