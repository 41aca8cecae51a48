// The report as one self-contained XHTML-compatible page: inline CSS, no scripts, each table
// as an HTML table of its typed cells, the pictures as inline SVG beside their tables.

#include <algorithm>
#include <string>

#include "app/report.h"
#include "core/plot/svg_picture.h"
#include "core/text/utf8_text.h"

namespace lumivane {
namespace {

constexpr std::string_view kStyle = R"(
body { font-family: "DejaVu Sans", Helvetica, Arial, sans-serif; color: #1d1d1f;
       max-width: 1180px; margin: 24px auto; padding: 0 16px; line-height: 1.4; }
h1 { font-size: 1.5em; margin: 0 0 0.4em; }
h2 { font-size: 1.05em; letter-spacing: 0.05em; margin: 2.2em 0 0.2em;
     border-bottom: 2px solid #c9ccd1; padding-bottom: 0.15em; }
dl.head { display: grid; grid-template-columns: max-content 1fr; gap: 0.15em 1.2em;
          margin: 0 0 1em; }
dl.head dt { font-weight: bold; }
dl.head dd { margin: 0; }
nav ol { columns: 2; font-size: 0.9em; padding-left: 1.6em; }
nav a { color: #1a4f8b; text-decoration: none; }
p.settings { color: #555; margin: 0.2em 0 0.8em; font-size: 0.92em; }
p.remark { font-weight: bold; color: #9b1c1c; margin: 0.2em 0; }
div.body { display: flex; flex-wrap: wrap; gap: 20px; align-items: flex-start; }
div.table { overflow-x: auto; }
table.summary { margin-bottom: 0.8em; }
table { border-collapse: collapse; font-family: "DejaVu Sans Mono", Menlo, Consolas, monospace;
        font-size: 0.82em; }
th, td { padding: 0.12em 0.7em; white-space: pre; }
thead th { border-bottom: 1px solid #7a7f87; background: #f1f2f4; font-weight: bold; }
tbody tr:nth-child(even) { background: #f8f9fa; }
tfoot td { border-top: 1px solid #7a7f87; }
.num { text-align: right; }
.text { text-align: left; }
p.note { font-family: "DejaVu Sans Mono", Menlo, Consolas, monospace; font-size: 0.82em;
         white-space: pre; margin: 0.3em 0; }
figure { margin: 0; flex: 1 1 480px; max-width: 800px; }
figure.spot { flex-basis: 420px; max-width: 560px; }
figure svg { display: block; width: 100%; height: auto; border: 1px solid #e1e3e6; }
@media print {
  body { max-width: none; margin: 0; padding: 0; font-size: 10pt; }
  nav { display: none; }
  h2 { break-after: avoid; page-break-after: avoid; margin-top: 1.4em; }
  figure { break-inside: avoid; page-break-inside: avoid; flex-basis: 100%; max-width: 17cm; }
  tbody tr:nth-child(even) { background: none; }
  a { color: inherit; }
}
)";

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// One row's cells under `columns`, every column in its place: an empty cell stays an empty
// cell, an outcome spans the columns it stands for.  A label names a row of values whose first
// column is empty (the sums under the surfaces).
std::string CellsHtml(const std::vector<Column>& columns, const Row& row) {
  const int count = static_cast<int>(columns.size());
  std::string html;
  int column = 0;
  for (size_t k = 0; k < row.cells.size(); ++k) {
    const TableCell& cell = row.cells[k];
    const int span = std::max(1, cell.span);
    std::string text = Trim(CellTextIn(columns, cell, column, Medium::kScreen));
    std::string kind = cell.kind == CellKind::kNumber    ? "num"
                       : cell.kind == CellKind::kOutcome ? "text outcome"
                                                         : "text";
    if (k == 0 && cell.kind == CellKind::kEmpty && !row.label.empty()) {
      text = row.label;
      kind = "text";
    }
    html += "<td class=\"" + kind + "\"";
    if (span > 1) html += " colspan=\"" + std::to_string(span) + "\"";
    html += ">" + EscapeXml(text) + "</td>";
    column += span;
  }
  for (; column < count; ++column) html += "<td class=\"text\"></td>";
  return html;
}

// Whether the cells of column `column` of `rows` are numbers: its head then stands on the
// right, above them.
bool NumberColumn(const std::vector<const Row*>& rows, int column) {
  for (const Row* row : rows) {
    int at = 0;
    for (const TableCell& cell : row->cells) {
      if (at == column && cell.span <= 1 && cell.kind == CellKind::kNumber) return true;
      at += std::max(1, cell.span);
      if (at > column) break;
    }
  }
  return false;
}

std::string HeadingHtml(const Column& column) {
  std::string html = column.stub ? "" : EscapeXml(column.heading);
  if (!column.unit.empty()) html += " <small>(" + EscapeXml(column.unit) + ")</small>";
  return html;
}

std::string HeadHtml(const std::vector<Column>& columns, const std::vector<const Row*>& rows) {
  std::string html = "<thead><tr>";
  for (int k = 0; k < static_cast<int>(columns.size()); ++k)
    html += std::string("<th class=\"") + (NumberColumn(rows, k) ? "num" : "text") + "\">" +
            HeadingHtml(columns[k]) + "</th>";
  return html + "</tr></thead>\n";
}

// The table, with the rows of values among its notes: under its own columns in its foot (the
// Seidel sums), or as a table of their own where the notes have columns of their own (the
// summary of a wavefront above its grid of values).  The sentences follow as paragraphs.
std::string TableHtml(const Table& table) {
  std::vector<const Row*> body;
  for (const Row& row : table.rows) body.push_back(&row);
  std::vector<const Row*> noteRows;
  std::string sentences;
  for (const TableNote& note : table.notes) {
    if (note.IsRow())
      noteRows.push_back(&note.row);
    else
      sentences += "<p class=\"note\">" + EscapeXml(Trim(note.text)) + "</p>\n";
  }
  std::string html = "<div class=\"table\">";
  const bool ownColumns = !table.noteColumns.empty();
  if (ownColumns && !noteRows.empty()) {
    html += "<table class=\"summary\">\n" + HeadHtml(table.noteColumns, noteRows) + "<tbody>\n";
    for (const Row* row : noteRows) html += "<tr>" + CellsHtml(table.noteColumns, *row) + "</tr>\n";
    html += "</tbody>\n</table>\n";
  }
  html += "<table>\n" + HeadHtml(table.columns, body);
  if (!ownColumns && !noteRows.empty()) {
    html += "<tfoot>\n";
    for (const Row* row : noteRows) html += "<tr>" + CellsHtml(table.columns, *row) + "</tr>\n";
    html += "</tfoot>\n";
  }
  html += "<tbody>\n";
  for (const Row* row : body) html += "<tr>" + CellsHtml(table.columns, *row) + "</tr>\n";
  html += "</tbody>\n</table>\n" + sentences + "</div>\n";
  return html;
}

// The SVG document without its XML declaration, to stand inside the page.
std::string InlineSvg(const Picture& picture) {
  std::string svg = RenderSvg(picture);
  if (svg.rfind("<?xml", 0) == 0) svg.erase(0, svg.find("?>") + 2);
  while (!svg.empty() && (svg.front() == '\n' || svg.front() == ' ')) svg.erase(0, 1);
  return svg;
}

}  // namespace

std::string ReportHtml(const Report& report) {
  std::string html =
      "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
      "<meta charset=\"utf-8\"/>\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
      "<title>Lumivane report: " +
      EscapeXml(report.fileName) + "</title>\n<style>" + std::string(kStyle) +
      "</style>\n</head>\n<body>\n<header>\n<h1>Lumivane report: " + EscapeXml(report.fileName) +
      "</h1>\n<dl class=\"head\">\n";
  for (const ReportHeadLine& line : report.head) {
    const std::string label = line.label;
    std::string lower = label;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    html += "<dt>" + EscapeXml(label) + "</dt><dd class=\"" + lower + "\">" +
            EscapeXml(line.value) + "</dd>\n";
  }
  html += "</dl>\n</header>\n<nav>\n<ol>\n";
  for (const ReportPart& part : report.parts)
    html += "<li><a href=\"#" + part.id + "\">" + EscapeXml(part.table.title) + "</a> <small>" +
            EscapeXml(part.id) + "</small></li>\n";
  html += "</ol>\n</nav>\n<main>\n";
  for (const ReportPart& part : report.parts) {
    html += "<section class=\"part\" id=\"" + part.id + "\">\n<h2>" + EscapeXml(part.table.title) +
            "</h2>\n<p class=\"settings\">Settings: " + EscapeXml(part.settings) + "</p>\n";
    for (const std::string& remark : part.remarks)
      html += "<p class=\"remark\">" + EscapeXml(remark) + "</p>\n";
    html += "<div class=\"body\">\n" + TableHtml(part.table);
    for (const NamedPicture& picture : part.pictures)
      html +=
          "<figure class=\"" + std::string(picture.name.rfind("spot-", 0) == 0 ? "spot" : "plot") +
          "\" id=\"picture-" + picture.name + "\">\n" + InlineSvg(picture.picture) + "</figure>\n";
    html += "</div>\n</section>\n";
  }
  html += "</main>\n</body>\n</html>\n";
  return html;
}

std::vector<SvgFile> ReportSvgFiles(const Report& report) {
  std::vector<SvgFile> files;
  for (const ReportPart& part : report.parts)
    for (const NamedPicture& picture : part.pictures)
      files.push_back({picture.name + ".svg", RenderSvg(picture.picture)});
  return files;
}

}  // namespace lumivane
