/*
 * Does for a table of ready-made strings what the Table functions do for a typed one, and turns a
 * Table into that form. AsTextTable works out all cells, pages and print lines at once, so showing
 * and printing the result only walk through stored text. Text placed by hand goes through Place,
 * which builds up the last page.
 */
#include "ui/text_table.h"

#include <algorithm>

#include "ui/prompts.h"

namespace lumivane {

std::string TableRow::Text() const {
  std::string text;
  for (const std::string& cell : cells) text += cell;
  return text;
}

// Text goes on the newest page; the first call makes one when there is none.
void TextTable::Place(int column, int row, std::string text) {
  if (pages.empty()) NewPage();
  pages.back().texts.push_back({column, row, std::move(text)});
}

void ShowTable(Ui& ui, const TextTable& table) {
  for (size_t p = 0; p < table.pages.size(); ++p) {
    if (p > 0) WaitForKey(ui, table.pauseText);
    ShowTitle(ui, table.title);
    for (const PlacedText& placed : table.pages[p].texts) {
      ui.console.MoveCursor(placed.column, placed.row);
      ui.console.Write(placed.text);
    }
  }
}

void PrintTable(Ui& ui, const TextTable& table) {
  Printout printout(ui);
  printout.Line(table.title);
  if (!table.settings.empty()) printout.Line(table.settings);
  for (const PrintLine& line : table.print) {
    if (line.margin)
      printout.Line(line.text);
    else
      printout.RawLine(line.text);
  }
  printout.Finish();
}

void ShowAndOfferToPrint(Ui& ui, const TextTable& table, std::string_view question,
                         const PictureOffer* picture) {
  ShowTable(ui, table);
  if (AskToPrint(ui, question, picture)) PrintTable(ui, table);
}

TextTable AsTextTable(const Table& table) {
  TextTable text;
  text.title = table.title;
  text.settings = table.settings;
  for (const Column& column : table.columns)
    text.columns.push_back(column.stub ? std::string() : column.heading);
  for (const Row& row : table.rows) {
    // Each cell with the blanks that align it, so that the cells side by side are the row.
    TableRow cells;
    std::string sofar;
    int column = 0;
    for (const TableCell& cell : row.cells) {
      Row prefix = row;
      // The cell's offset in the row plus one is the length of the prefix: the third cell keeps
      // three cells.
      prefix.cells.resize(&cell - row.cells.data() + 1);
      // A text followed by more cells takes the blanks that align the next one, as a text
      // table's label cell did: a marker cell after it makes RowText write them.
      const bool followed =
          (cell.kind == CellKind::kText || cell.kind == CellKind::kOutcome) &&
          std::any_of(&cell + 1, row.cells.data() + row.cells.size(),
                      [](const TableCell& next) { return next.kind != CellKind::kEmpty; });
      if (followed) prefix.cells.push_back(TableCell::Text("|"));
      std::string whole = RowText(table, prefix);
      // Takes the marker off again and leaves the blanks written before it.
      if (followed) whole.pop_back();
      // A cell is what its prefix adds to the one before: if "AB  " grows to "AB  CD", the piece
      // is "CD". A prefix that came out shorter gives an empty cell.
      cells.cells.push_back(whole.size() >= sofar.size() ? whole.substr(sofar.size()) : "");
      sofar = whole;
      column += cell.span;
    }
    text.rows.push_back(std::move(cells));
  }
  for (const TableNote& note : table.notes) text.notes.push_back(NoteText(table, note));
  for (const std::vector<PlacedText>& page : ScreenPages(table)) text.pages.push_back({page});
  // The default is filled in here because ShowTable for a TextTable passes pauseText on as it is.
  text.pauseText = table.pauseText.empty() ? std::string(kContinueText) : table.pauseText;
  text.print = PrintLines(table);
  return text;
}

}  // namespace lumivane
