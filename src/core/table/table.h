#pragma once
// Tables as typed values.  A result becomes one Table: its columns (heading, unit, number
// format and width), its rows of typed cells (a number, a text, an outcome such as a ray that
// missed a surface, an empty cell) and its notes; then, apart from the content, where its rows
// and notes stand on the screen pages and in the printout.  The screen, the printer, the text
// and HTML reports and the JSON output all read this one value: a number is formatted in one
// place only, by its column, and the HTML and JSON tables take the cells themselves instead of
// reading them back from text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumivane {

// The one text of a key wait; some screens write it with a trailing blank, most without.
inline constexpr char kContinueTextBlankChars[] = "Hit any key to continue ";
inline constexpr std::string_view kContinueTextBlank = kContinueTextBlankChars;
inline constexpr std::string_view kContinueText =
    kContinueTextBlank.substr(0, kContinueTextBlank.size() - 1);

// The rows a page of surfaces holds: every table that lists surfaces a page at a time breaks
// its pages after this many.
inline constexpr int kSurfacesPerPage = 8;

// How a number is written in its column (the one formatter of core/text/number_format.h).
struct NumberFormat {
  enum class Style : uint8_t {
    kFixed,       // Fixed(value, width, decimals)
    kScientific,  // Scientific(value, width)
    kInteger,     // Integer(value, width)
    kDistance,    // DistanceField: INFINITY at a magnitude of 1.0E6 or more (13 columns)
    // A blank kept before the number whatever its size: Fixed(value, width - 1, decimals)
    // while that fits, else Scientific(value, width - 1).
    kSpaced,
    // kSpaced with `decimals` decimals below 10 and one fewer for each further digit before
    // the point, so that a narrow column keeps the digits that matter.
    kSpacedDigits,
  };
  Style style = Style::kFixed;
  int width = 13;
  int decimals = 6;
};
inline constexpr NumberFormat FixedFormat(int width, int decimals) {
  return {NumberFormat::Style::kFixed, width, decimals};
}
inline constexpr NumberFormat ScientificFormat(int width) {
  return {NumberFormat::Style::kScientific, width, 0};
}
inline constexpr NumberFormat IntegerFormat(int width) {
  return {NumberFormat::Style::kInteger, width, 0};
}
inline constexpr NumberFormat SpacedFormat(int width, int decimals) {
  return {NumberFormat::Style::kSpaced, width, decimals};
}
inline constexpr NumberFormat SpacedDigitsFormat(int width, int decimals) {
  return {NumberFormat::Style::kSpacedDigits, width, decimals};
}
inline constexpr NumberFormat kLensFormat = FixedFormat(13, 6);
inline constexpr NumberFormat kDistanceFormat = {NumberFormat::Style::kDistance, 13, 6};

// A number written by `format`; `infinite` writes the word INFINITY in its width.
std::string FormatNumber(double value, const NumberFormat& format, bool infinite = false);

// What a cell holds.
enum class CellKind : uint8_t {
  kEmpty,    // nothing: blanks of the column's width on screen and paper
  kNumber,   // a value, written by its column's format
  kText,     // words or a label
  kOutcome,  // what happened instead of a value ("Ray missed surface 3."): a text that may span
};

struct TableCell {
  CellKind kind = CellKind::kEmpty;
  double value = 0;       // kNumber (the exact value, not the digits shown)
  bool infinite = false;  // kNumber: shown as INFINITY (a distance at infinity)
  std::string text;       // kText, kOutcome
  // Columns the cell covers from its own: an outcome written across the columns of the values
  // it replaces.
  int span = 1;
  // The cell as written, when it is not its column's format of its value: a number that its
  // table writes its own way, kept with its value, or an outcome that its table writes as a
  // marker where the value would stand (a failed ray of a zone table).  Right-aligned.
  std::string written;
  // A number in its own format instead of its column's, aligned in that format's width (and in
  // `printWidth` on paper, when given): a list of quantities whose one value column holds a
  // surface number or an iteration count among lengths.
  bool ownFormat = false;
  NumberFormat format;
  int printWidth = 0;

  static TableCell Empty() { return {}; }
  static TableCell Number(double value, bool infinite = false) {
    TableCell cell;
    cell.kind = CellKind::kNumber;
    cell.value = value;
    cell.infinite = infinite;
    return cell;
  }
  // A number written as `written` (the same characters the column's width holds).
  static TableCell Written(double value, std::string written) {
    TableCell cell = Number(value);
    cell.written = std::move(written);
    return cell;
  }
  static TableCell Formatted(double value, NumberFormat format, int printWidth = 0) {
    TableCell cell = Number(value);
    cell.ownFormat = true;
    cell.format = format;
    cell.printWidth = printWidth;
    return cell;
  }
  static TableCell Text(std::string text) {
    TableCell cell;
    cell.kind = CellKind::kText;
    cell.text = std::move(text);
    return cell;
  }
  static TableCell Outcome(std::string text, int span = 1) {
    TableCell cell;
    cell.kind = CellKind::kOutcome;
    cell.text = std::move(text);
    cell.span = span;
    return cell;
  }
  // An outcome in the place of one number, written as its words and right-aligned as the
  // numbers are ("failed" in a fan).
  static TableCell OutcomeInPlace(std::string text) {
    std::string written = text;
    return MarkedOutcome(std::move(text), std::move(written));
  }
  // An outcome written as `written` in the place of its value (the same characters the
  // column's width holds), `text` saying what happened.
  static TableCell MarkedOutcome(std::string text, std::string written) {
    TableCell cell = Outcome(std::move(text));
    cell.written = std::move(written);
    return cell;
  }
};

// A dot leader from a label to its value.  Either way the dots stand on every other column
// counted from the cell's start, so that the leaders of labels above one another line up.
enum class DotLeader : uint8_t {
  kNone,
  kSpaced,  // a blank after the label, then ". " pairs: "Peak intensity  . . . ."
  kClose,   // the dots from the label's end on ("Maximum iterations. . . "), a cell before others
};

struct Column {
  std::string heading;
  std::string unit;  // of the lens data's lengths, "waves", "%", or empty
  NumberFormat format;
  // Columns the cells take in a row's text: a number is right-aligned, a text left-aligned in
  // them.  0 is the format's own width.
  int width = 0;
  // The width and format of the printout, where it writes the column narrower than the screen.
  int printWidth = 0;
  int printDecimals = -1;
  // How a label of the column leads to the value after it.
  DotLeader leader = DotLeader::kNone;
  // Blanks written before a cell that holds something (the two between a value and its unit).
  int gap = 0;
  // A column of row labels (the stub of a list of quantities): its heading names it in data,
  // and stands blank over it where the table is drawn.
  bool stub = false;
  // A text longer than the column is cut to its width on the screen, "~" in its last place
  // saying so: the last column of a full row, where the screen's 80 columns end.  The printout
  // and the reports write it whole.
  bool cutOnScreen = false;

  int ScreenWidth() const { return width > 0 ? width : format.width; }
};

struct Row {
  std::vector<TableCell> cells;
  // A row of values that is not a row of the table's body: the sums under the Seidel
  // coefficients.  Its label stands in the first column in reports (the screen shows it
  // unnamed).
  bool total = false;
  std::string label{};
  // Empty cells after the last that holds something still written as blanks: a grid whose
  // printed rows all keep its full width.
  bool fullWidth = false;
};

// Where a row's text is wanted: the screen or the printer (which may write some columns
// narrower).
enum class Medium : uint8_t { kScreen, kPrint };

// What a place on a page or a printed line shows: a literal text (a heading, a message), a row
// of the body or a note (by index), or a note row.
struct TablePiece {
  enum class Kind : uint8_t { kText, kRow, kNote };
  Kind kind = Kind::kText;
  int index = 0;
  std::string text;
  // Text written before the piece (an indent) in the printout.
  std::string lead{};
};

// A piece at a screen position (1-based column and row).
struct PlacedPiece {
  int column = 1;
  int row = 1;
  TablePiece piece;
};

struct TablePage {
  std::vector<PlacedPiece> pieces;
};

// A printed line, with the five-space margin or as it stands (the empty lines of a printout
// are truly empty).
struct PrintItem {
  TablePiece piece;
  bool margin = true;
};

// A text at a screen position: the laid-out form of a placed piece.
struct PlacedText {
  int column = 1;
  int row = 1;
  std::string text;
};
struct PrintLine {
  std::string text;
  bool margin = true;
};

// A note under the table: a sentence (the optical invariant, the vignetting factor), or a row
// of values under the columns (the sums of the Seidel coefficients).
struct TableNote {
  std::string text;
  Row row;
  // The quantities a sentence states, typed and in the order it states them (the optical
  // invariant, the vignetting factor or an outcome where it has none, the MTF's cutoffs), for
  // the readers that take values rather than words; empty for a sentence that states none.
  std::vector<TableCell> values{};
  bool IsRow() const { return !row.cells.empty(); }
};

struct Table {
  std::string title;  // row 1 of every page, in capitals
  // What the result was computed with (wavelength, field), or empty: the printout's second
  // line, after the title, so that a printer file reads as a report.
  std::string settings;
  // The content.
  std::vector<Column> columns;
  std::vector<Row> rows;
  std::vector<TableNote> notes;
  // The columns the note rows stand under when they are not the table's own: the summary
  // lines (a quantity, its value, its unit) above a grid of values.
  std::vector<Column> noteColumns;
  // The screen: pages shown in turn, with `pauseText` between two pages.
  std::vector<TablePage> pages;
  std::string pauseText;
  // The printout.
  std::vector<PrintItem> print;

  // Adds a row and returns its index.
  int AddRow(Row row);
  int AddRow(std::vector<TableCell> cells) { return AddRow(Row{std::move(cells)}); }
  int AddNote(std::string text);
  int AddNote(Row row);

  // Places a text, a row or a note on the last page (a first page is made when there is none).
  void Place(int column, int row, std::string text);
  void PlaceRow(int column, int screenRow, int index);
  void PlaceNote(int column, int screenRow, int index);
  void NewPage() { pages.emplace_back(); }
  void PrintText(std::string text) {
    print.push_back({{TablePiece::Kind::kText, 0, std::move(text)}});
  }
  void PrintRow(int index, std::string lead = {});
  void PrintNote(int index);
  void PrintEmpty() { print.push_back({{}, false}); }
};

// The text of a row: its cells side by side in their columns (numbers right-aligned, texts
// left-aligned), an empty cell as blanks, nothing after the last cell that holds something.
std::string RowText(const Table& table, const Row& row, Medium medium = Medium::kScreen);
// The text of a note: its sentence, or its row under the note columns.
std::string NoteText(const Table& table, const TableNote& note, Medium medium = Medium::kScreen);
// The text of a piece: a literal, a row, or a note (its sentence or its row).
std::string PieceText(const Table& table, const TablePiece& piece, Medium medium);
// The written form of one cell in column `column`, without the blanks that align it.
std::string CellText(const Table& table, const TableCell& cell, int column,
                     Medium medium = Medium::kScreen);

// The same for a cell under `columns` (the table's own, or its note columns).
std::string CellTextIn(const std::vector<Column>& columns, const TableCell& cell, int column,
                       Medium medium = Medium::kScreen);

// The one layout: the texts of each screen page, and the printed lines.
std::vector<std::vector<PlacedText>> ScreenPages(const Table& table);
std::vector<PrintLine> PrintLines(const Table& table);

// Whether item `index` (0-based) fills a page of `perPage` items with more to follow up to
// `last`: the page breaks after it.
constexpr bool PageFull(int index, int last, int perPage) {
  return (index + 1) % perPage == 0 && index < last;
}

}  // namespace lumivane
