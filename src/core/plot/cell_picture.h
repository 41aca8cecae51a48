#pragma once
// Any picture as a grid of text cells for a terminal: the drawing in Unicode braille (2 x 4
// dots a cell) or, where the terminal has no UTF-8, in plain ASCII marks; the axes, ticks,
// labels and legend as text.  Each cell carries the colour role of what it shows, and every
// series keeps its mark, so the curves stay apart without colours.  The last row is left
// empty for the screen's own line.

#include <string>
#include <vector>

#include "core/plot/picture.h"

namespace lumivane {

enum class CellMode { kBraille, kAscii };

struct Cell {
  std::string glyph = " ";  // one character, UTF-8 in braille mode
  ColourRole role = ColourRole::kText;
  bool operator==(const Cell&) const = default;
};

struct CellPicture {
  int columns = 0;
  int rows = 0;
  std::vector<std::vector<Cell>> cells;  // cells[row][column], row 0 at the top
  // The glyphs of one row joined, for tests and plain output.
  std::string RowText(int row) const;
};

// The first and last drawing rows and the first drawing column of a picture of that size.
struct CellLayout {
  int titleRow = 0;
  int labelRow = 1;  // the y axis label on the left, the legend on the right
  int firstPlotRow = 2;
  int lastPlotRow = 0;
  int axisRow = 0;       // the x axis line with its ticks
  int tickLabelRow = 0;  // the x tick labels
  int xLabelRow = 0;
  int freeRow = 0;  // left empty
};
CellLayout CellLayoutOf(int rows);

CellPicture RenderToCells(const Picture& picture, int columns = 80, int rows = 25,
                          CellMode mode = CellMode::kBraille);

}  // namespace lumivane
