#pragma once
// The tables on the screen and the printer: the pages of a Table shown in turn, its printout
// echoed to the printer, and the question that ends every result screen.

#include <string_view>

#include "core/table/table.h"
#include "ui/ui.h"

namespace lumivane {

struct PictureOffer;

// Shows the pages of `table` one after another: each on a cleared screen under the title, a
// key wait between two pages (its pauseText, or "Hit any key to continue").  The last page
// stays on the screen.
void ShowTable(Ui& ui, const Table& table);
// Writes the title, the settings when there are any, and the printed lines of `table` to the
// printer (CheckPrinter has run); a printer that stops in the middle is reported and waited for
// (Printout::Finish).
void PrintTable(Ui& ui, const Table& table);
// Shows `table`, asks `question` and prints the table on Yes: how every result screen ends.
// With a `picture`, F2 at the question shows it.
void ShowAndOfferToPrint(Ui& ui, const Table& table, std::string_view question,
                         const PictureOffer* picture = nullptr);

}  // namespace lumivane
