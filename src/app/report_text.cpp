// The report as text: the head, then each part under its title and settings with the printed
// lines of its table.

#include <algorithm>
#include <string>

#include "app/report.h"
#include "core/text/utf8_text.h"

namespace lumivane {
namespace {

// The five spaces before a printed line.
constexpr std::string_view kPrintMargin = "     ";

// A printed line of `table`.  A labelled row of values (the Seidel sums), which the screen
// shows unnamed under the surfaces, is named in the report: its label right-aligned where the
// first column ends, in the blanks that stand there.
std::string ReportLine(const Table& table, const PrintItem& item) {
  std::string text =
      (item.margin ? std::string(kPrintMargin) : "") + PieceText(table, item.piece, Medium::kPrint);
  if (item.piece.kind != TablePiece::Kind::kNote || table.columns.empty()) return text;
  const TableNote& note = table.notes.at(item.piece.index);
  if (!note.IsRow() || note.row.label.empty() || note.row.cells.front().kind != CellKind::kEmpty)
    return text;
  // The label may reach back into the margin, never over a value.
  const size_t end = (item.margin ? kPrintMargin.size() : 0) +
                     static_cast<size_t>(table.columns.front().ScreenWidth());
  const std::string& label = note.row.label;
  if (label.size() <= end && text.size() >= end && text.find_first_not_of(' ') >= end)
    text.replace(end - label.size(), label.size(), label);
  return text;
}

}  // namespace

std::string ReportText(const Report& report) {
  std::string text = "LUMIVANE REPORT\n\n";
  size_t width = 0;
  for (const ReportHeadLine& line : report.head) width = std::max(width, line.label.size());
  // A file name may hold line ends and terminal escapes: written as escapes, they can neither
  // forge a line of the report nor reach the terminal.
  for (const ReportHeadLine& line : report.head)
    text += line.label + ":" + std::string(width - line.label.size() + 2, ' ') +
            EscapeControls(line.value) + "\n";
  text += "\n\n";
  for (const ReportPart& part : report.parts) {
    text += part.table.title + "\n";
    text += "Settings: " + part.settings + "\n";
    for (const std::string& remark : part.remarks) text += remark + "\n";
    text += "\n";
    bool endsEmpty = false;
    for (const PrintItem& item : part.table.print) {
      text += ReportLine(part.table, item) + "\n";
      endsEmpty = !item.margin && PieceText(part.table, item.piece, Medium::kPrint).empty();
    }
    // Tables whose printout ends on a row get the two empty lines the others end with.
    if (!endsEmpty) text += "\n\n";
  }
  return text;
}

}  // namespace lumivane
