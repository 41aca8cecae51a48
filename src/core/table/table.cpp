#include "core/table/table.h"

#include <algorithm>

#include "core/text/number_format.h"

namespace lumivane {

std::string FormatNumber(double value, const NumberFormat& format, bool infinite) {
  switch (format.style) {
    case NumberFormat::Style::kFixed:
      if (infinite) return DistanceField(value, true);
      return Fixed(value, format.width, format.decimals);
    case NumberFormat::Style::kScientific:
      return Scientific(value, format.width);
    case NumberFormat::Style::kInteger:
      return Integer(static_cast<long long>(value), format.width);
    case NumberFormat::Style::kDistance:
      return infinite ? DistanceField(value, true) : DistanceField(value);
  }
  return {};
}

int Table::AddRow(Row row) {
  rows.push_back(std::move(row));
  return static_cast<int>(rows.size()) - 1;
}

int Table::AddNote(std::string text) {
  notes.push_back({std::move(text), {}});
  return static_cast<int>(notes.size()) - 1;
}

int Table::AddNote(Row row) {
  notes.push_back({{}, std::move(row)});
  return static_cast<int>(notes.size()) - 1;
}

void Table::Place(int column, int row, std::string text) {
  if (pages.empty()) NewPage();
  pages.back().pieces.push_back({column, row, {TablePiece::Kind::kText, 0, std::move(text)}});
}

void Table::PlaceRow(int column, int screenRow, int index) {
  if (pages.empty()) NewPage();
  pages.back().pieces.push_back({column, screenRow, {TablePiece::Kind::kRow, index, {}}});
}

void Table::PlaceNote(int column, int screenRow, int index) {
  if (pages.empty()) NewPage();
  pages.back().pieces.push_back({column, screenRow, {TablePiece::Kind::kNote, index, {}}});
}

void Table::PrintRow(int index, std::string lead) {
  print.push_back({{TablePiece::Kind::kRow, index, {}, std::move(lead)}});
}

void Table::PrintNote(int index) { print.push_back({{TablePiece::Kind::kNote, index, {}}}); }

namespace {

// The column format a medium writes, with its width.
NumberFormat FormatOf(const Column& column, Medium medium) {
  NumberFormat format = column.format;
  if (medium == Medium::kPrint) {
    if (column.printWidth > 0) format.width = column.printWidth;
    if (column.printDecimals >= 0) format.decimals = column.printDecimals;
  }
  return format;
}

int WidthOf(const Column& column, Medium medium) {
  if (medium == Medium::kPrint && column.printWidth > 0) return column.printWidth;
  return column.ScreenWidth();
}

}  // namespace

std::string CellText(const Table& table, const TableCell& cell, int column, Medium medium) {
  switch (cell.kind) {
    case CellKind::kEmpty:
      return {};
    case CellKind::kNumber:
      if (!cell.written.empty()) return cell.written;
      if (column < 0 || column >= static_cast<int>(table.columns.size())) return {};
      return FormatNumber(cell.value, FormatOf(table.columns[column], medium), cell.infinite);
    case CellKind::kText:
      return cell.text;
    case CellKind::kOutcome:
      return cell.written.empty() ? cell.text : cell.written;
  }
  return {};
}

std::string RowText(const Table& table, const Row& row, Medium medium) {
  // The cells up to the last that holds something.
  size_t count = row.cells.size();
  while (count > 0 && row.cells[count - 1].kind == CellKind::kEmpty) --count;
  std::string text;
  int column = 0;
  for (size_t k = 0; k < count; ++k) {
    const TableCell& cell = row.cells[k];
    int width = 0;
    for (int c = column; c < column + std::max(1, cell.span); ++c)
      if (c < static_cast<int>(table.columns.size())) width += WidthOf(table.columns[c], medium);
    std::string written = CellText(table, cell, column, medium);
    const int pad = width - static_cast<int>(written.size());
    if (pad > 0) {
      // Numbers (and the markers written in their place) stand right-aligned in their
      // columns; texts and outcomes left-aligned, with nothing after the last cell of the row.
      if (cell.kind == CellKind::kNumber || cell.kind == CellKind::kEmpty || !cell.written.empty())
        written.insert(0, static_cast<size_t>(pad), ' ');
      else if (k + 1 < count)
        written.append(static_cast<size_t>(pad), ' ');
    }
    text += written;
    column += std::max(1, cell.span);
  }
  return text;
}

std::string PieceText(const Table& table, const TablePiece& piece, Medium medium) {
  switch (piece.kind) {
    case TablePiece::Kind::kText:
      return piece.text;
    case TablePiece::Kind::kRow:
      return piece.lead + RowText(table, table.rows.at(piece.index), medium);
    case TablePiece::Kind::kNote: {
      const TableNote& note = table.notes.at(piece.index);
      return piece.lead + (note.IsRow() ? RowText(table, note.row, medium) : note.text);
    }
  }
  return {};
}

std::vector<std::vector<PlacedText>> ScreenPages(const Table& table) {
  std::vector<std::vector<PlacedText>> pages;
  for (const TablePage& page : table.pages) {
    std::vector<PlacedText>& texts = pages.emplace_back();
    for (const PlacedPiece& placed : page.pieces)
      texts.push_back(
          {placed.column, placed.row, PieceText(table, placed.piece, Medium::kScreen)});
  }
  return pages;
}

std::vector<PrintLine> PrintLines(const Table& table) {
  std::vector<PrintLine> lines;
  for (const PrintItem& item : table.print)
    lines.push_back({PieceText(table, item.piece, Medium::kPrint), item.margin});
  return lines;
}

}  // namespace lumivane
