// The layout of the cells that lists of quantities use: a label led by dots to its value, a
// number in its own format among lengths, each at its width on the screen and on paper.

#include <gtest/gtest.h>

#include <string>

#include "core/table/table.h"

namespace lumivane {
namespace {

Table StatusList() {
  Table table;
  Column label{"quantity", "", {}, 11, 9};
  label.leader = DotLeader::kClose;
  table.columns = {label, {"value", "", ScientificFormat(6), 0, 10}};
  table.AddRow({TableCell::Text("Count"), TableCell::Formatted(12, IntegerFormat(4), 6)});
  table.AddRow({TableCell::Text("Error"), TableCell::Number(0.25)});
  table.AddRow({TableCell::Text("Overlong label"), TableCell::Number(0.25)});
  return table;
}

TEST(TableLayout, LabelsLeadWithDotsAndNumbersKeepTheirOwnFormat) {
  const Table table = StatusList();
  const struct {
    int row;
    Medium medium;
    const char* text;
  } cases[] = {
      // The dots stand on the odd places of the cell (a five-letter label is followed by a dot at
      // once), so that the leaders of labels of any length line up.
      {0, Medium::kScreen, "Count. . .   12"},
      {0, Medium::kPrint, "Count. .     12"},
      {1, Medium::kScreen, "Error. . .  2.5E-01"},
      {1, Medium::kPrint, "Error. .  2.500E-01"},
      // A label longer than its column is written whole, without a leader.
      {2, Medium::kScreen, "Overlong label 2.5E-01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RowText(table, table.rows[c.row], c.medium), c.text);
  }
}

// The spaced leader of the wave-optics summaries: a blank after the label, then ". " from an
// even place of the cell, so labels of odd and even length lead alike.
TEST(TableLayout, SpacedLeadersStartAfterABlankOnAnEvenPlace) {
  Table table;
  Column label{"quantity", "", {}, 11};
  label.leader = DotLeader::kSpaced;
  table.columns = {label, {"value", "", ScientificFormat(6)}};
  const struct {
    const char* label;
    const char* text;
  } cases[] = {
      {"Peak", "Peak  . .   2.5E-01"},
      {"Count", "Count . .   2.5E-01"},
      {"Width", "Width . .   2.5E-01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const int row = table.AddRow({TableCell::Text(c.label), TableCell::Number(0.25)});
    EXPECT_EQ(RowText(table, table.rows[row]), c.text);
  }
}

TEST(TableLayout, ALabelWithoutAValueHasNoLeader) {
  Table table = StatusList();
  const int row = table.AddRow({TableCell::Text("Alone"), TableCell::Empty()});
  EXPECT_EQ(RowText(table, table.rows[row]), "Alone");
}

}  // namespace
}  // namespace lumivane
