// The report as one JSON document: the head as values, the settings the analyses were computed
// with, and each part's table from the same typed cells the text and the page are written from,
// so that a script reads the numbers at their full precision instead of the screen's digits.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "app/report.h"
#include "core/analysis/analysis.h"
#include "core/plot/wave_pictures.h"

namespace lumivane {
namespace {

// A JSON string: the quotes, the backslash and the control characters escaped (the text is
// well-formed UTF-8 already, which JSON carries as it is).
void AppendString(std::string& json, std::string_view text) {
  json += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        json += "\\\"";
        break;
      case '\\':
        json += "\\\\";
        break;
      case '\n':
        json += "\\n";
        break;
      case '\r':
        json += "\\r";
        break;
      case '\t':
        json += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          static constexpr char kHex[] = "0123456789abcdef";
          json += "\\u00";
          json += kHex[(c >> 4) & 0xf];
          json += kHex[c & 0xf];
        } else {
          json += c;
        }
    }
  }
  json += '"';
}

std::string Quoted(std::string_view text) {
  std::string json;
  AppendString(json, text);
  return json;
}

// A finite number in the shortest digits that read back as the same double.  What is not
// finite is never written as a number: it is said to be undefined.
std::string NumberJson(double value) {
  if (!std::isfinite(value)) return R"({"undefined": "the value is not a finite number"})";
  if (value == 0) return "0";  // -0 as 0: the sign of a zero says nothing of the optics
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

// {"a": 1, "b": 2} written member by member, the commas placed between them.
class Object {
 public:
  Object& Member(std::string_view name, const std::string& json) {
    text_ += text_.size() > 1 ? ", " : "";
    AppendString(text_, name);
    text_ += ": " + json;
    return *this;
  }
  Object& Text(std::string_view name, std::string_view value) {
    return Member(name, Quoted(value));
  }
  Object& Number(std::string_view name, double value) { return Member(name, NumberJson(value)); }
  Object& Bool(std::string_view name, bool value) { return Member(name, value ? "true" : "false"); }
  std::string Done() const { return text_ + "}"; }

 private:
  std::string text_ = "{";
};

template <typename Range, typename Write>
std::string ArrayJson(const Range& items, Write write, std::string_view separator = ", ") {
  std::string json = "[";
  bool first = true;
  for (const auto& item : items) {
    if (!first) json += separator;
    first = false;
    json += write(item);
  }
  return json + "]";
}

std::string CellJson(const TableCell& cell) {
  switch (cell.kind) {
    case CellKind::kEmpty:
      return "null";
    case CellKind::kText:
      return Quoted(cell.text);
    case CellKind::kOutcome:
      return Object().Text("failed", cell.text).Done();
    case CellKind::kNumber:
      break;
  }
  // A distance shown as INFINITY keeps the value that stands for it.
  if (cell.infinite && std::isfinite(cell.value))
    return Object().Bool("infinite", true).Number("value", cell.value).Done();
  return NumberJson(cell.value);
}

// The cells of a row, one to a column: a cell that covers several columns (an outcome written
// across the values it replaces) stands in each of them, a label across two in the first and
// nothing in the second; columns after the last cell are empty.
std::string RowJson(const Row& row, size_t columns) {
  std::vector<std::string> cells;
  for (const TableCell& cell : row.cells) {
    const int span = std::max(1, cell.span);
    const std::string json = CellJson(cell);
    for (int k = 0; k < span; ++k)
      cells.push_back(k == 0 || cell.kind == CellKind::kOutcome ? json : "null");
  }
  while (cells.size() < columns) cells.push_back("null");
  return ArrayJson(cells, [](const std::string& json) { return json; });
}

std::string ColumnsJson(const std::vector<Column>& columns) {
  return ArrayJson(columns, [](const Column& column) {
    Object object;
    object.Text("heading", column.heading);
    object.Text("unit", column.unit);
    return object.Done();
  });
}

std::string NoteJson(const Table& table, const TableNote& note) {
  Object object;
  if (!note.IsRow()) {
    object.Text("text", note.text);
    if (!note.values.empty()) object.Member("values", ArrayJson(note.values, CellJson));
    return object.Done();
  }
  const size_t columns =
      table.noteColumns.empty() ? table.columns.size() : table.noteColumns.size();
  if (!note.row.label.empty()) object.Text("label", note.row.label);
  object.Member("cells", RowJson(note.row, columns));
  return object.Done();
}

std::string TableJson(const Table& table) {
  Object object;
  object.Member("columns", ColumnsJson(table.columns));
  object.Member("rows", ArrayJson(
                            table.rows,
                            [&table](const Row& row) {
                              if (row.label.empty() && !row.total)
                                return RowJson(row, table.columns.size());
                              // A labelled row of values among the body's.
                              Object labelled;
                              labelled.Text("label", row.label);
                              labelled.Member("cells", RowJson(row, table.columns.size()));
                              return labelled.Done();
                            },
                            ",\n        "));
  if (!table.noteColumns.empty()) object.Member("noteColumns", ColumnsJson(table.noteColumns));
  object.Member("notes",
                ArrayJson(
                    table.notes, [&table](const TableNote& note) { return NoteJson(table, note); },
                    ",\n        "));
  return object.Done();
}

std::string PartJson(const ReportPart& part) {
  Object object;
  object.Text("id", part.id);
  object.Text("section", part.section);
  object.Text("title", part.table.title);
  object.Text("settings", part.settings);
  object.Member("remarks", ArrayJson(part.remarks, Quoted));
  if (!part.pictures.empty())
    object.Member("pictures", ArrayJson(part.pictures, [](const NamedPicture& picture) {
                    return Quoted(picture.name + ".svg");
                  }));
  object.Member("table", TableJson(part.table));
  return object.Done();
}

std::string BandsJson(const std::array<double, 3>& values) {
  return Object()
      .Number("short", values[0])
      .Number("middle", values[1])
      .Number("long", values[2])
      .Done();
}

std::string HeadValue(const Report& report, std::string_view label) {
  for (const ReportHeadLine& line : report.head)
    if (line.label == label) return line.value;
  return "";
}

std::string HeadJson(const Report& report) {
  const ReportFacts& facts = report.facts;
  Object object;
  Object lens;
  if (facts.objectAtInfinity) {
    lens.Bool("atInfinity", true).Number("halfFieldDegrees", facts.halfFieldDegrees);
  } else {
    lens.Bool("atInfinity", false)
        .Number("height", facts.objectHeight)
        .Number("distance", facts.objectDistance);
  }
  lens.Text("text", HeadValue(report, "Object"));
  Object aperture;
  aperture.Bool("found", facts.apertureFound);
  if (facts.apertureFound) {
    aperture.Number("stopSurface", facts.apertureStop)
        .Number("entrancePupilRadius", facts.entrancePupilRadius);
    aperture.Member("workingFNumber",
                    facts.imageAtInfinity
                        ? Object().Text("undefined", "the image is at infinity").Done()
                        : NumberJson(facts.workingFNumber));
  }
  aperture.Text("text", HeadValue(report, "Aperture"));
  Object wavelengths;
  wavelengths.Number("short", facts.wavelengths[0])
      .Number("middle", facts.wavelengths[1])
      .Number("long", facts.wavelengths[2])
      .Text("unit", "nm");
  Object focus;
  focus.Text("choice", facts.focus == ReportFocus::kBest    ? "best"
                       : facts.focus == ReportFocus::kShift ? "shift"
                                                            : "system");
  focus.Number("shift", facts.focusShift).Text("unit", "lens units");
  if (facts.focus == ReportFocus::kBest) focus.Number("rmsWavefrontWaves", facts.bestFocusWaves);
  const std::string focusWords = HeadValue(report, "Focus");
  focus.Member("text", focusWords.empty() ? "null" : Quoted(focusWords));
  object.Text("file", report.fileName)
      .Text("date", facts.date)
      .Number("surfaces", facts.surfaces)
      .Member("object", lens.Done())
      .Member("aperture", aperture.Done())
      .Member("wavelengths", wavelengths.Done())
      .Member("weights", BandsJson(facts.weights))
      .Member("focus", focus.Done())
      .Member("lines", ArrayJson(report.head, [](const ReportHeadLine& line) {
                return Object().Text("label", line.label).Text("value", line.value).Done();
              }));
  return object.Done();
}

// A setting the analyses choose themselves when it is 0 (or empty): null.
std::string ChosenJson(double value) { return value > 0 ? NumberJson(value) : "null"; }

std::string SettingsJson(const AnalysisSettings& settings) {
  const std::string unit(LengthUnitName(settings.unit));
  Object object;
  object.Number("rings", settings.rings)
      .Member("fields", ArrayJson(settings.fields, NumberJson))
      .Number("grid", settings.grid)
      .Text("unit", unit)
      .Text("wavelength", settings.band == WavelengthBand::kShort    ? "short"
                          : settings.band == WavelengthBand::kMiddle ? "middle"
                                                                     : "long")
      .Member("frequencies", settings.fieldFrequencies.empty()
                                 ? "null"
                                 : ArrayJson(settings.fieldFrequencies, NumberJson))
      .Member("focusStep", ChosenJson(settings.throughFocusStep))
      .Member("focusFrequency", ChosenJson(settings.throughFocusFrequency));
  return object.Done();
}

}  // namespace

std::string ReportJson(const Report& report, std::string_view version) {
  Object object;
  object.Text("schema", "lumivane-report")
      .Number("schemaVersion", kReportSchemaVersion)
      .Member("program", Object().Text("name", "lumivane").Text("version", version).Done())
      .Member("units", Object()
                           .Text("length", LengthUnitName(report.settings.unit))
                           .Text("wavelength", "nm")
                           .Text("angle", "degrees")
                           .Done())
      .Member("head", HeadJson(report))
      .Member("settings", SettingsJson(report.settings))
      .Member("parts", ArrayJson(report.parts, PartJson, ",\n  "));
  return object.Done() + "\n";
}

}  // namespace lumivane
