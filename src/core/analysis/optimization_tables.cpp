#include "core/analysis/optimization_tables.h"

#include <string>
#include <string_view>
#include <vector>

namespace lumivane {
namespace {

constexpr int kStatusColumn = 20;
constexpr int kIterationRow = 4;
constexpr int kErrorRow = 6;
constexpr int kChangeRow = 8;
constexpr int kDampingRow = 10;
// Below the rows of the iteration, so that nothing of them moves.
constexpr int kInitialErrorRow = 12;

// The labels lead with dots to their values: 31 columns on the screen, 27 on paper, where the
// values are written wider.
constexpr int kLabelWidth = 31;
constexpr int kPrintedLabelWidth = 27;
constexpr int kPrintedValueWidth = 15;
// The iteration count is written in 13 columns on the screen, as wide as a printed value on
// paper.
constexpr int kIterationWidth = 13;

std::vector<TableCell> StatusLine(std::string_view label, TableCell value) {
  return {TableCell::Text(std::string(label)), std::move(value)};
}

}  // namespace

Table OptimizationStatusTable(const OptimizationStatus& status) {
  const IterationSummary& s = status.iteration;
  Table table;
  table.title = "OPTIMIZATION OUTPUT";
  Column label{"quantity", "", {}, kLabelWidth, kPrintedLabelWidth};
  label.leader = DotLeader::kClose;
  label.stub = true;
  table.columns = {label, {"value", "", ScientificFormat(6), 0, kPrintedValueWidth}};
  const int iteration = table.AddRow(StatusLine(
      "Iteration number",
      TableCell::Formatted(s.iterationNumber, IntegerFormat(kIterationWidth), kPrintedValueWidth)));
  const int error = table.AddRow(StatusLine("Aberration function", TableCell::Number(s.error)));
  table.PlaceRow(kStatusColumn, kIterationRow, iteration);
  table.PlaceRow(kStatusColumn, kErrorRow, error);
  table.PrintRow(iteration);
  if (!status.afterIteration) {
    // At the start the error function is the initial one: the block prints it under that name.
    const int initial =
        table.AddRow(StatusLine("Initial error function", TableCell::Number(status.initialError)));
    table.PlaceRow(kStatusColumn, kInitialErrorRow, initial);
    table.PrintRow(initial);
    table.PrintEmpty();
    return table;
  }
  const int change =
      table.AddRow(StatusLine("Aberration function change", TableCell::Number(s.change)));
  const int damping =
      table.AddRow(StatusLine("Damping factor", TableCell::Number(s.dampingFactor)));
  const int initial =
      table.AddRow(StatusLine("Initial error function", TableCell::Number(status.initialError)));
  table.PlaceRow(kStatusColumn, kChangeRow, change);
  table.PlaceRow(kStatusColumn, kDampingRow, damping);
  table.PlaceRow(kStatusColumn, kInitialErrorRow, initial);
  table.PrintRow(error);
  table.PrintRow(change);
  table.PrintRow(damping);
  table.PrintEmpty();
  table.PrintEmpty();
  return table;
}

}  // namespace lumivane
