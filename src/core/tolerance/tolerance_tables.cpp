#include "core/tolerance/tolerance_tables.h"

#include <algorithm>
#include <cmath>

#include "core/analysis/report_words.h"
#include "core/plot/picture_parts.h"
#include "core/prescription/text_lines.h"

namespace lumivane {
namespace {

constexpr NumberFormat kValueFormat = SpacedFormat(12, 6);
constexpr int kSettingsRow = 2;
constexpr int kHeaderRow = 3;
constexpr int kFirstRow = 5;
// Rows 5..19 of a page; the root-sum-square below the last.
constexpr int kRowsPerPage = 15;

TableCell ValueCell(double value) {
  return std::isfinite(value) ? TableCell::Number(value) : TableCell::OutcomeInPlace("failed");
}

Row LabelledValue(const std::string& label, TableCell value, const std::string& unit = "") {
  return Row{{TableCell::Text(label), std::move(value),
              unit.empty() ? TableCell::Empty() : TableCell::Text(unit)}};
}

// The settings under the title on the screen, cut to its width ("~" saying so).
std::string ScreenSettings(const std::string& words) {
  constexpr size_t kWidth = 79;
  return words.size() <= kWidth ? words : words.substr(0, kWidth - 1) + "~";
}

}  // namespace

std::string CriterionSettingsWords(const Criterion& criterion, const Wavelengths& wavelengths) {
  std::string words = CriterionName(criterion);
  const std::string unit = CriterionUnit(criterion);
  if (!unit.empty()) words += " (" + unit + ")";
  if (JudgedByChange(criterion)) return words + ", paraxial";
  words += criterion.polychromatic ? ", " + AllBandsText(wavelengths)
                                   : ", " + BandText(wavelengths, WavelengthBand::kMiddle);
  words += ", fields";
  for (const WeightedField& field : criterion.fields) {
    words += " " + ShortNumber(field.field);
    if (field.weight != 1) words += " (weight " + ShortNumber(field.weight) + ")";
  }
  words += criterion.refocus ? ", refocused" : ", at the design's image plane";
  return words;
}

Table SensitivityTable(const Sensitivity& sensitivity, const Criterion& criterion,
                       const std::string& settingsWords) {
  Table table;
  table.title = "TOLERANCE SENSITIVITY";
  table.settings = settingsWords;
  const std::string unit = CriterionUnit(criterion);
  table.columns = {{"Parameter", "", kValueFormat, 13}, {"Limit", "", kValueFormat, 9},
                   {"At -limit", unit, kValueFormat},   {"At +limit", unit, kValueFormat},
                   {"Change at -", unit, kValueFormat}, {"Change at +", unit, kValueFormat}};
  for (const SensitivityRow& row : sensitivity.rows)
    table.AddRow({TableCell::Text(ToleranceName(row.tolerance)),
                  TableCell::Text("+-" + LimitWords(row.tolerance)), ValueCell(row.minus),
                  ValueCell(row.plus), ValueCell(row.changeMinus), ValueCell(row.changePlus)});
  table.noteColumns = {{"", "", kValueFormat, 34},
                       {"", "", kValueFormat},
                       {"", "", kValueFormat, 12, 0, -1, DotLeader::kNone, 2}};
  const int design =
      table.AddNote(LabelledValue("Design value", ValueCell(sensitivity.nominal), unit));
  const int rss =
      table.AddNote(LabelledValue("Root-sum-square change", ValueCell(sensitivity.rssTotal), unit));

  const std::string header =
      "Parameter    Limit       At -limit   At +limit Change at - Change at +";
  const int count = static_cast<int>(table.rows.size());
  int screenRow = kFirstRow;
  auto pageHead = [&] {
    table.NewPage();
    table.Place(1, kSettingsRow, ScreenSettings(settingsWords));
    table.Place(1, kHeaderRow, header);
    screenRow = kFirstRow;
  };
  pageHead();
  for (int k = 0; k < count; ++k) {
    table.PlaceRow(1, screenRow++, k);
    if (PageFull(k, count - 1, kRowsPerPage)) pageHead();
  }
  table.PlaceNote(1, screenRow + 1, design);
  table.PlaceNote(1, screenRow + 2, rss);
  if (table.pages.size() > 1) table.pauseText = std::string(kContinueText);

  table.PrintText(header);
  table.PrintEmpty();
  for (int k = 0; k < count; ++k) table.PrintRow(k);
  table.PrintEmpty();
  table.PrintNote(design);
  table.PrintNote(rss);
  return table;
}

Table MonteCarloTable(const MonteCarloStatistics& statistics, const Criterion& criterion,
                      uint64_t seed, double limit, double percentWithin,
                      const std::string& settingsWords) {
  Table table;
  table.title = "MONTE CARLO TRIALS";
  table.settings = settingsWords;
  const std::string unit = CriterionUnit(criterion);
  table.columns = {{"Quantity", "", kValueFormat, 34, 0, -1, DotLeader::kSpaced, 0, true},
                   {"Value", "", kValueFormat},
                   {"Unit", "", kValueFormat, 12, 0, -1, DotLeader::kNone, 2}};
  // A percentile p: p % of the trials at this or better (at most this, or for the MTF at
  // least this).
  const std::string of = JudgedByChange(criterion) ? " percentile of the change" : " percentile";
  const std::string score = JudgedByChange(criterion) ? "a change of " : "";
  std::vector<int> rows;
  rows.push_back(table.AddRow(LabelledValue(
      "Trials", TableCell::Formatted(static_cast<double>(statistics.trials), IntegerFormat(12)))));
  rows.push_back(table.AddRow(
      LabelledValue("Seed", TableCell::Written(static_cast<double>(seed), std::to_string(seed)))));
  rows.push_back(table.AddRow(LabelledValue(
      "Failed (no image or rays lost)",
      TableCell::Formatted(static_cast<double>(statistics.failed), IntegerFormat(12)))));
  rows.push_back(table.AddRow(LabelledValue("Design value", ValueCell(statistics.nominal), unit)));
  rows.push_back(table.AddRow(LabelledValue("Mean", ValueCell(statistics.mean), unit)));
  rows.push_back(
      table.AddRow(LabelledValue("Standard deviation", ValueCell(statistics.deviation), unit)));
  rows.push_back(table.AddRow(LabelledValue("50th" + of, ValueCell(statistics.p50), unit)));
  rows.push_back(table.AddRow(LabelledValue("90th" + of, ValueCell(statistics.p90), unit)));
  rows.push_back(table.AddRow(LabelledValue("98th" + of, ValueCell(statistics.p98), unit)));
  if (std::isfinite(limit))
    rows.push_back(table.AddRow(
        LabelledValue((HigherIsBetter(criterion) ? "Trials at or above " : "Trials within ") +
                          score + ShortNumber(limit) + (unit.empty() ? "" : " ") + unit,
                      TableCell::Formatted(percentWithin, FixedFormat(12, 1)), "%")));
  table.NewPage();
  table.Place(1, kSettingsRow, ScreenSettings(settingsWords));
  int screenRow = kHeaderRow + 1;
  for (const int row : rows) {
    table.PlaceRow(1, screenRow++, row);
    table.PrintRow(row);
  }
  return table;
}

Picture YieldPicture(const std::vector<YieldPoint>& curve, const Criterion& criterion, double limit,
                     const std::string& caption) {
  Picture picture;
  picture.title = "Yield";
  picture.caption = caption;
  const std::string unit = CriterionUnit(criterion);
  Series line{{}, ColourRole::kMiddle, Mark::kNone, true};
  // A step at each trial's score: the share jumps there and holds until the next.
  double previous = 0;
  for (const YieldPoint& point : curve) {
    line.points.push_back({point.limit, previous});
    line.points.push_back({point.limit, point.percent});
    previous = point.percent;
  }
  double lo = curve.empty() ? 0 : curve.front().limit, hi = curve.empty() ? 1 : curve.back().limit;
  if (lo > hi) std::swap(lo, hi);
  if (!line.points.empty()) picture.series.push_back(std::move(line));
  if (std::isfinite(limit)) {
    picture.series.push_back(
        {{{limit, 0}, {limit, 100}}, ColourRole::kHighlight, Mark::kNone, true});
    picture.legend.push_back({"limit " + ShortNumber(limit) + (unit.empty() ? "" : " " + unit),
                              ColourRole::kHighlight, Mark::kNone});
    lo = std::min(lo, limit);
    hi = std::max(hi, limit);
  }
  std::string label =
      (JudgedByChange(criterion) ? "Change of the " : "Limit of the ") + CriterionName(criterion);
  if (!unit.empty()) label += " (" + unit + ")";
  // A little room either side, so that a limit at the end of the range stays off the frame.
  const double room = 0.03 * (hi - lo);
  picture.x = NiceAxis(label, lo - room, hi + room);
  picture.y = PaddedAxis("Trials within the limit (%)", 0, 100);
  return picture;
}

}  // namespace lumivane
