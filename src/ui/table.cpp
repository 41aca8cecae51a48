/*
 * Shows a Table page by page and, if the user agrees, sends it to the printer; the screen and the
 * printout are laid out separately, by ScreenPages and PrintLines, from the same table.
 */
#include "ui/table.h"

#include "ui/prompts.h"

namespace lumivane {

void ShowTable(Ui& ui, const Table& table) {
  const std::vector<std::vector<PlacedText>> pages = ScreenPages(table);
  for (size_t p = 0; p < pages.size(); ++p) {
    if (p > 0) WaitForKey(ui, table.pauseText.empty() ? kContinueText : table.pauseText);
    ShowTitle(ui, table.title);
    for (const PlacedText& placed : pages[p]) {
      ui.console.MoveCursor(placed.column, placed.row);
      ui.console.Write(placed.text);
    }
  }
}

void PrintTable(Ui& ui, const Table& table) {
  Printout printout(ui);
  printout.Line(table.title);
  if (!table.settings.empty()) printout.Line(table.settings);
  for (const PrintLine& line : PrintLines(table)) {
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
  // AskToPrint gives true only after the printer has taken an empty line, so PrintTable starts
  // without a check of its own.
  if (AskToPrint(ui, question, picture)) PrintTable(ui, table);
}

}  // namespace lumivane
