#include "ui/table.h"

#include "ui/prompts.h"

namespace lumivane {

std::string TableRow::Text() const {
  std::string text;
  for (const std::string& cell : cells) text += cell;
  return text;
}

void Table::Place(int column, int row, std::string text) {
  if (pages.empty()) NewPage();
  pages.back().texts.push_back({column, row, std::move(text)});
}

void ShowTable(Ui& ui, const Table& table) {
  for (size_t p = 0; p < table.pages.size(); ++p) {
    if (p > 0) WaitForKey(ui, table.pauseText);
    ShowTitle(ui, table.title);
    for (const PlacedText& placed : table.pages[p].texts) {
      ui.console.MoveCursor(placed.column, placed.row);
      ui.console.Write(placed.text);
    }
  }
}

void PrintTable(Ui& ui, const Table& table) {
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

void ShowAndOfferToPrint(Ui& ui, const Table& table, std::string_view question,
                         const PictureOffer* picture) {
  ShowTable(ui, table);
  if (AskToPrint(ui, question, picture)) PrintTable(ui, table);
}

}  // namespace lumivane
