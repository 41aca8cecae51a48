/*
 * Keeps the content of a table once and renders it as text for two media, screen and print. Rows
 * and notes are stored in lists, while the screen pages and the print list refer to them by index,
 * so one row can appear in both with different widths. Nothing is formatted until ScreenPages or
 * PrintLines runs; both go through PieceText, which builds a row cell by cell from the column
 * definitions. A row or note is therefore added first, and the index it returns is then placed or
 * printed.
 */
#include "core/table/table.h"

#include <algorithm>
#include <cmath>

#include "core/text/number_format.h"

namespace lumivane {
namespace {

// A number with a blank before it whatever its size: fixed point while it fits the column,
// then the scientific form of the same width.
std::string Spaced(double value, int width, int decimals) {
  // One column of the width is held back for the blank: with width 10 the fixed form may take 9
  // characters, and a longer one gives way to the scientific form.
  const std::string fixed = Fixed(value, width - 1, decimals);
  if (static_cast<int>(fixed.size()) <= width - 1) return ' ' + fixed;
  return ' ' + Scientific(value, width - 1);
}

// `decimals` below 10, one fewer for each further digit before the point: the limits are where
// the value would round up to the next power of ten.
int DecimalsForDigits(double value, int decimals) {
  // With decimals 3 the limits are 9.9995, 99.995 and 999.95. So 9.9996, which three decimals
  // would print as 10.000, gets two and becomes 10.00. The sign is not counted, and a NaN fails
  // every comparison and gets 0.
  const double size = std::fabs(value);
  for (int d = decimals; d > 0; --d)
    if (size < std::pow(10.0, decimals - d + 1) - 0.5 * std::pow(10.0, -d)) return d;
  return 0;
}

}  // namespace

// `infinite` matters only to kFixed and kDistance; the other styles format `value` as it stands.
std::string FormatNumber(double value, const NumberFormat& format, bool infinite) {
  switch (format.style) {
    case NumberFormat::Style::kFixed:
      if (infinite) return DistanceField(value, true);
      return Fixed(value, format.width, format.decimals);
    case NumberFormat::Style::kScientific:
      return Scientific(value, format.width);
    case NumberFormat::Style::kInteger:
      // The cast drops the fraction instead of rounding: 2.9 gives 2 and -2.9 gives -2.
      return Integer(static_cast<long long>(value), format.width);
    case NumberFormat::Style::kDistance:
      return infinite ? DistanceField(value, true) : DistanceField(value);
    case NumberFormat::Style::kSpaced:
      return Spaced(value, format.width, format.decimals);
    case NumberFormat::Style::kSpacedDigits:
      return Spaced(value, format.width, DecimalsForDigits(value, format.decimals));
  }
  return {};
}

// The index returned is what PlaceRow and PrintRow take. It is a position in `rows`, so inserting
// or removing an earlier row would make stored indices point at the wrong one.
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

// The index is not checked here; PieceText looks it up with at(), so a bad one throws only when
// the page is rendered.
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
    // Zero is a valid number of decimals, so a negative value is what keeps the screen's setting,
    // whereas for the width it is zero or less.
    if (column.printDecimals >= 0) format.decimals = column.printDecimals;
  }
  return format;
}

int WidthOf(const Column& column, Medium medium) {
  if (medium == Medium::kPrint && column.printWidth > 0) return column.printWidth;
  return column.ScreenWidth();
}

}  // namespace

namespace {

// A label with its dot leader in `width` columns: the dots on every other column from the same
// one, so that the leaders of the lines above each other line up.
std::string Leader(std::string text, int width) {
  // One or two blanks bring the length to an even number, so every dot falls on an even offset. In
  // width 10, "Stop" grows to 6 characters and gets dots at offsets 6 and 8. The final resize
  // fills an odd width and cuts a text that is too long.
  text += ' ';
  if (text.size() % 2 == 1) text += ' ';
  while (static_cast<int>(text.size()) + 2 <= width) text += ". ";
  text.resize(static_cast<size_t>(std::max(0, width)), ' ');
  return text;
}

std::string RowTextIn(const std::vector<Column>& columns, const Row& row, Medium medium) {
  // The cells up to the last that holds something.
  size_t count = row.cells.size();
  if (!row.fullWidth)
    while (count > 0 && row.cells[count - 1].kind == CellKind::kEmpty) --count;
  std::string text;
  int column = 0;
  for (size_t k = 0; k < count; ++k) {
    const TableCell& cell = row.cells[k];
    int width = 0;
    // A span below 1 counts as one column, and columns past the end of the table add no width.
    for (int c = column; c < column + std::max(1, cell.span); ++c)
      if (c < static_cast<int>(columns.size())) width += WidthOf(columns[c], medium);
    if (cell.kind == CellKind::kNumber && cell.ownFormat)
      width = medium == Medium::kPrint && cell.printWidth > 0 ? cell.printWidth : cell.format.width;
    // A cell that spans several columns takes its leader, cutting and gap from the first of them.
    const Column* own = column < static_cast<int>(columns.size()) ? &columns[column] : nullptr;
    std::string written = CellTextIn(columns, cell, column, medium);
    const DotLeader leader =
        own != nullptr && cell.kind == CellKind::kText ? own->leader : DotLeader::kNone;
    if (leader == DotLeader::kSpaced) written = Leader(written, width);
    if (own != nullptr && own->cutOnScreen && medium == Medium::kScreen &&
        cell.kind == CellKind::kText && width > 0 && static_cast<int>(written.size()) > width) {
      // The mark takes the last place: 11 characters in width 8 become the first 7 and '~'. In
      // print the text keeps its full length.
      written.resize(static_cast<size_t>(width - 1));
      written += '~';
    }
    // Content wider than its cell is not shortened here, so it pushes the rest of the row to the
    // right.
    const int pad = width - static_cast<int>(written.size());
    if (pad > 0) {
      // Numbers (and the markers written in their place) stand right-aligned in their
      // columns; texts and outcomes left-aligned, with nothing after the last cell of the row.
      if (cell.kind == CellKind::kNumber || cell.kind == CellKind::kEmpty ||
          !cell.written.empty()) {
        written.insert(0, static_cast<size_t>(pad), ' ');
      } else if (k + 1 < count) {
        // Counting p from the start of the cell, not from the end of the text, keeps the dots on
        // odd offsets whatever the text's length.
        for (size_t p = written.size(); p < static_cast<size_t>(width); ++p)
          written += leader == DotLeader::kClose && p % 2 == 1 ? '.' : ' ';
      }
    }
    if (own != nullptr && own->gap > 0 && cell.kind != CellKind::kEmpty)
      written.insert(0, static_cast<size_t>(own->gap), ' ');
    text += written;
    column += std::max(1, cell.span);
  }
  return text;
}

}  // namespace

std::string CellTextIn(const std::vector<Column>& columns, const TableCell& cell, int column,
                       Medium medium) {
  switch (cell.kind) {
    case CellKind::kEmpty:
      return {};
    case CellKind::kNumber:
      // Text already written for the cell wins over its value and over both formats.
      if (!cell.written.empty()) return cell.written;
      if (cell.ownFormat) {
        NumberFormat format = cell.format;
        if (medium == Medium::kPrint && cell.printWidth > 0) format.width = cell.printWidth;
        return FormatNumber(cell.value, format, cell.infinite);
      }
      // A number without its own format needs a column to take one from; outside the table it
      // comes out empty.
      if (column < 0 || column >= static_cast<int>(columns.size())) return {};
      return FormatNumber(cell.value, FormatOf(columns[column], medium), cell.infinite);
    case CellKind::kText:
      return cell.text;
    case CellKind::kOutcome:
      return cell.written.empty() ? cell.text : cell.written;
  }
  return {};
}

std::string CellText(const Table& table, const TableCell& cell, int column, Medium medium) {
  return CellTextIn(table.columns, cell, column, medium);
}

std::string RowText(const Table& table, const Row& row, Medium medium) {
  return RowTextIn(table.columns, row, medium);
}

std::string NoteText(const Table& table, const TableNote& note, Medium medium) {
  if (!note.IsRow()) return note.text;
  // Notes laid out as rows use their own columns if the table has any, otherwise those of the main
  // table.
  return RowTextIn(table.noteColumns.empty() ? table.columns : table.noteColumns, note.row, medium);
}

std::string PieceText(const Table& table, const TablePiece& piece, Medium medium) {
  switch (piece.kind) {
    case TablePiece::Kind::kText:
      return piece.text;
    case TablePiece::Kind::kRow:
      return piece.lead + RowText(table, table.rows.at(piece.index), medium);
    case TablePiece::Kind::kNote:
      return piece.lead + NoteText(table, table.notes.at(piece.index), medium);
  }
  return {};
}

std::vector<std::vector<PlacedText>> ScreenPages(const Table& table) {
  std::vector<std::vector<PlacedText>> pages;
  for (const TablePage& page : table.pages) {
    std::vector<PlacedText>& texts = pages.emplace_back();
    for (const PlacedPiece& placed : page.pieces)
      texts.push_back({placed.column, placed.row, PieceText(table, placed.piece, Medium::kScreen)});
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
