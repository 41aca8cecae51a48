#include <algorithm>

#include "platform/console.h"

namespace lumivane {

CellGrid::CellGrid() { ClearScreen(); }

void CellGrid::MoveCursor(int column, int row) {
  column_ = std::clamp(column, 1, kColumns);
  row_ = std::clamp(row, 1, kRows);
}

void CellGrid::ClearScreen() {
  for (auto& row : cells_) row.fill(GridCell{' ', text_, background_});
  column_ = 1;
  row_ = 1;
  Changed();
}

void CellGrid::ClearLineEnd() {
  for (int c = column_; c <= kColumns; ++c)
    cells_[row_ - 1][c - 1] = GridCell{' ', text_, background_};
  Changed();
}

void CellGrid::SetColours(int text, int background) {
  text_ = static_cast<uint8_t>(text);
  background_ = static_cast<uint8_t>(background);
}

void CellGrid::NewLine() {
  column_ = 1;
  if (row_ < kRows) {
    ++row_;
    return;
  }
  std::rotate(cells_.begin(), cells_.begin() + 1, cells_.end());
  cells_.back().fill(GridCell{' ', text_, background_});
}

void CellGrid::PutChar(char ch) {
  if (ch == '\n') {
    NewLine();
    return;
  }
  if (ch == '\r') {
    column_ = 1;
    return;
  }
  cells_[row_ - 1][column_ - 1] = GridCell{ch, text_, background_};
  if (column_ < kColumns) {
    ++column_;
  } else {
    NewLine();
  }
}

void CellGrid::Write(std::string_view text) {
  for (char ch : text) PutChar(ch);
  Changed();
}

void CellGrid::WriteLine(std::string_view text) {
  for (char ch : text) PutChar(ch);
  NewLine();
  Changed();
}

std::string CellGrid::Row(int row) const {
  std::string line;
  for (const GridCell& cell : cells_[row - 1]) line += cell.ch;
  return line;
}

std::string CellGrid::Text() const {
  std::string all;
  for (int r = 1; r <= kRows; ++r) {
    std::string line = Row(r);
    line.erase(line.find_last_not_of(' ') + 1);
    all += line;
    all += '\n';
  }
  return all;
}

}  // namespace lumivane
