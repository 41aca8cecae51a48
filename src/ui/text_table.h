#pragma once
// TRANSITION: the text tables that the typed tables replace, until every builder is typed.
// Tables as values.  A result is turned once into a Table: its title, its content (column heads,
// rows of formatted cells, notes) and the two forms the program gives it, the pages of the
// screen and the lines of the printout.  The pager, the printer echo and the reports all read
// the same value, so a number is formatted in one place only.

#include <string>
#include <string_view>
#include <vector>

#include "core/table/table.h"
#include "ui/ui.h"

namespace lumivane {

// One screen page: the title is written on a cleared screen, then these texts.
struct TextPage {
  std::vector<PlacedText> texts;
};

// A row of formatted cells; its text is the cells side by side.
struct TableRow {
  std::vector<std::string> cells;
  std::string Text() const;
};

struct PictureOffer;

struct TextTable {
  std::string title;  // row 1 of every page, in capitals
  // What the result was computed with (wavelength, field), or empty: the printout's second
  // line, after the title, so that a printer file reads as a report.
  std::string settings;
  // What the table holds, for reports: column heads, rows, and the lines of notes (sums, the
  // spot centre and size, the optical invariant) that belong to it.
  std::vector<std::string> columns;
  std::vector<TableRow> rows;
  std::vector<std::string> notes;
  // The screen: pages shown in turn, with `pauseText` and a key wait between two pages.
  std::vector<TextPage> pages;
  std::string pauseText = std::string(kContinueText);
  // The printout.
  std::vector<PrintLine> print;

  // Adds a text to the last page (a first page is made when there is none).
  void Place(int column, int row, std::string text);
  // Starts a new screen page.
  void NewPage() { pages.emplace_back(); }
  void PrintWithMargin(std::string text) { print.push_back({std::move(text), true}); }
  void PrintRaw(std::string text = {}) { print.push_back({std::move(text), false}); }
};

// Shows the pages of `table` one after another: each on a cleared screen under the title, a
// key wait between two pages.  The last page stays on the screen.
void ShowTable(Ui& ui, const TextTable& table);
// Writes the title, the settings when there are any, and the printed lines of `table` to the
// printer (CheckPrinter has run); a printer that stops in the middle is reported and waited for
// (Printout::Finish).
void PrintTable(Ui& ui, const TextTable& table);
// Shows `table`, asks `question` and prints the table on Yes: how every result screen ends.
// With a `picture`, F2 at the question shows it.
void ShowAndOfferToPrint(Ui& ui, const TextTable& table, std::string_view question,
                         const PictureOffer* picture = nullptr);

// A typed table in the text form, for the reports until they read typed tables.
TextTable AsTextTable(const Table& table);

}  // namespace lumivane
