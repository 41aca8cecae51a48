#pragma once
// What a test needs to see of a picture drawn over the console and of the screen under it.

#include <string>
#include <vector>

#include "platform/console.h"

namespace lumivane::testing_pictures {

// Every cell of the grid with its colours, and the cursor: what a restored screen must match.
struct ScreenState {
  std::vector<GridCell> cells;
  int column = 0;
  int row = 0;
  bool operator==(const ScreenState&) const = default;
};

inline ScreenState StateOf(const CellGrid& grid) {
  ScreenState state{{}, grid.CursorColumn(), grid.CursorRow()};
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column) state.cells.push_back(grid.At(column, row));
  return state;
}

// A braille pattern with at least one dot: U+2801..U+28FF, three bytes of UTF-8.
inline bool IsBrailleDots(const std::string& glyph) {
  return glyph.size() == 3 && static_cast<unsigned char>(glyph[0]) == 0xE2 &&
         (static_cast<unsigned char>(glyph[1]) & 0xFC) == 0xA0 && glyph != "\xE2\xA0\x80";
}

inline int BrailleCells(const PictureRows& rows) {
  int count = 0;
  for (const auto& row : rows)
    for (const PictureCell& cell : row) count += IsBrailleDots(cell.glyph);
  return count;
}

// True when every glyph is one printable ASCII character.
inline bool AllPlainAscii(const PictureRows& rows) {
  for (const auto& row : rows)
    for (const PictureCell& cell : row)
      if (cell.glyph.size() != 1 || cell.glyph[0] < ' ' || cell.glyph[0] > '~') return false;
  return true;
}

// The glyphs of row `row` (1-based) joined, trailing blanks cut.
inline std::string PictureRowText(const PictureRows& rows, int row) {
  std::string text;
  for (const PictureCell& cell : rows.at(row - 1)) text += cell.glyph;
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace lumivane::testing_pictures
