#include "core/design/design_tables.h"

#include <cmath>
#include <string>

#include "core/glass/glass_table.h"
#include "core/text/number_format.h"

namespace lumivane {
namespace {

// A merit in scientific form with seven digits, without the blank before it.
std::string Merit(double value) {
  const std::string text = Scientific(value, 13);
  return text.substr(text.find_first_not_of(' '));
}

constexpr NumberFormat kValueFormat = SpacedDigitsFormat(14, 6);

Column TextColumn(std::string heading, int width) {
  Column column;
  column.heading = std::move(heading);
  column.width = width;
  return column;
}

Column ValueColumn(std::string heading) {
  Column column;
  column.heading = std::move(heading);
  column.format = kValueFormat;
  return column;
}

Column MeritColumn(std::string heading) {
  Column column;
  column.heading = std::move(heading);
  column.format = ScientificFormat(14);
  return column;
}

TableCell Value(bool valid, double value) {
  return valid && std::isfinite(value) ? TableCell::Number(value)
                                       : TableCell::OutcomeInPlace("none");
}

TableCell Bound(double value) {
  return std::isfinite(value) ? TableCell::Number(value) : TableCell::Empty();
}

std::string FieldList(const Operand& operand) {
  switch (operand.kind) {
    case OperandKind::kFocalLength:
    case OperandKind::kBackFocus:
    case OperandKind::kTotalLength:
    case OperandKind::kAberration:
      return "";
    default:
      break;
  }
  std::string list;
  for (const WeightedField& field : operand.fields) {
    if (!list.empty()) list += " ";
    list += Fixed(field.relative, 1, 2);
  }
  return list;
}

void PrintAll(Table& table) {
  std::string heading;
  for (const Column& column : table.columns) {
    const int width = column.ScreenWidth();
    const bool text = column.format.style == NumberFormat::Style::kFixed && column.width > 0 &&
                      column.format.width != width;
    std::string h = column.heading.substr(0, width);
    const std::string pad(width - h.size(), ' ');
    heading += text ? h + pad : pad + h;
  }
  table.PrintText(heading);
  for (int r = 0; r < static_cast<int>(table.rows.size()); ++r) table.PrintRow(r);
  for (int n = 0; n < static_cast<int>(table.notes.size()); ++n) table.PrintNote(n);
}

}  // namespace

Table DesignOperandTable(const DesignProblem& problem, const DesignResult& result) {
  Table table;
  table.title = "OPTIMIZATION OPERANDS";
  table.settings = "merit " + Merit(result.startMerit) + " before, " + Merit(result.merit) +
                   " after; " + std::to_string(result.evaluations) + " evaluations; " +
                   std::string(DesignStopText(result.stop));
  table.columns = {TextColumn("Operand", 24), TextColumn("Fields", 14), ValueColumn("Target"),
                   ValueColumn("Weight"),     ValueColumn("Before"),    ValueColumn("After"),
                   MeritColumn("Merit part")};
  for (size_t k = 0; k < problem.operands.size(); ++k) {
    const Operand& operand = problem.operands[k];
    const OperandValue none;
    const OperandValue& before = k < result.start.operands.size() ? result.start.operands[k] : none;
    const OperandValue& after = k < result.end.operands.size() ? result.end.operands[k] : none;
    table.AddRow({TableCell::Text(OperandLabel(operand)), TableCell::Text(FieldList(operand)),
                  TableCell::Number(operand.target), TableCell::Number(operand.weight),
                  Value(before.valid, before.value), Value(after.valid, after.value),
                  TableCell::Number(after.contribution)});
  }
  if (result.end.penalty > 0) table.AddNote("constraints' penalty " + Merit(result.end.penalty));
  PrintAll(table);
  return table;
}

Table DesignVariableTable(const DesignProblem& problem, const LensSystem& start,
                          const DesignResult& result) {
  Table table;
  table.title = "OPTIMIZATION VARIABLES";
  table.columns = {TextColumn("Variable", 24), ValueColumn("Before"), ValueColumn("After"),
                   ValueColumn("Lower"), ValueColumn("Upper")};
  const std::vector<double> before = ReadVariables(problem, start);
  const std::vector<double> after = ReadVariables(problem, result.lens);
  std::vector<double> lower, upper;
  VariableBounds(problem, start, lower, upper);
  for (size_t k = 0; k < problem.variables.size(); ++k)
    table.AddRow({TableCell::Text(VariableLabel(problem.variables[k])),
                  TableCell::Number(before[k]), TableCell::Number(after[k]), Bound(lower[k]),
                  Bound(upper[k])});
  for (const GlassChoice& choice : problem.glasses) {
    auto name = [](const LensSystem& lens, int gap) {
      const int entry = lens.catalogueGlass[gap];
      return entry == kModelGlass
                 ? "nd " + Fixed(lens.nd[gap], 1, 6) + " V " + Fixed(lens.abbe[gap], 1, 2)
                 : std::string(kGlassTable[entry].name) + " (" + kGlassTable[entry].maker + ")";
    };
    table.AddNote("glass of gap " + std::to_string(choice.gap) + ": " + name(start, choice.gap) +
                  " before, " + name(result.lens, choice.gap) + " after");
  }
  PrintAll(table);
  return table;
}

std::string DesignTableText(const Table& table) {
  std::string text = table.title + "\n";
  if (!table.settings.empty()) text += table.settings + "\n";
  for (const PrintItem& item : table.print)
    text += PieceText(table, item.piece, Medium::kPrint) + "\n";
  return text;
}

}  // namespace lumivane
