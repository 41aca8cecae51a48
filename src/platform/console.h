#pragma once
// The 80x25 text console and keyboard every screen talks to.  Two implementations: the real
// terminal (terminal_console.h) and an in-memory console for tests (memory_console.h).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumivane {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;

// Colours of the old PC palette; the program uses only these two.
inline constexpr int kBlack = 0;
inline constexpr int kLightGrey = 7;

// The two colour roles of the screen: ordinary text, and the highlight of the chosen item of a
// menu or a question.
struct ColourPair {
  int text;
  int background;
};
inline constexpr ColourPair kNormalColours{kLightGrey, kBlack};
inline constexpr ColourPair kHighlightColours{kBlack, kLightGrey};

// Key codes.  An extended key (arrow, function key) arrives as kExtendedKey followed by a
// second code on the next read.
inline constexpr uint8_t kExtendedKey = 0;
inline constexpr uint8_t kBackspaceKey = 8;
inline constexpr uint8_t kEnterKey = 13;
inline constexpr uint8_t kEscapeKey = 27;
// ASCII DEL, what many terminals send for the Backspace key.
inline constexpr uint8_t kDeleteCharacter = 127;
inline constexpr uint8_t kUpCode = 72;
inline constexpr uint8_t kDownCode = 80;
inline constexpr uint8_t kLeftCode = 75;
inline constexpr uint8_t kRightCode = 77;
inline constexpr uint8_t kHomeCode = 71;
inline constexpr uint8_t kPageUpCode = 73;
inline constexpr uint8_t kEndCode = 79;
inline constexpr uint8_t kPageDownCode = 81;
inline constexpr uint8_t kInsertCode = 82;
inline constexpr uint8_t kDeleteCode = 83;
inline constexpr uint8_t kF1Code = 59;  // F1..F10 are 59..68
inline constexpr uint8_t kF2Code = 60;
// The second code of a key no menu uses (other function keys, a typed NUL).
inline constexpr uint8_t kUnusedCode = 1;

struct GridCell {
  char ch = ' ';
  uint8_t text = kLightGrey;
  uint8_t background = kBlack;
  bool operator==(const GridCell&) const = default;
};

// A grid of cells with a cursor, the console semantics both consoles share: writing advances
// the cursor, wraps at column 80 and scrolls below row 25; a line end goes to column 1 of the
// next row.  Columns and rows are 1-based.
class CellGrid {
 public:
  CellGrid();
  void MoveCursor(int column, int row);
  void ClearScreen();
  void ClearLineEnd();
  void SetColours(int text, int background);
  void SetColours(ColourPair pair) { SetColours(pair.text, pair.background); }
  void Write(std::string_view text);
  void WriteLine(std::string_view text = {});

  int CursorColumn() const { return column_; }
  int CursorRow() const { return row_; }
  const GridCell& At(int column, int row) const { return cells_[row - 1][column - 1]; }
  // Row `row` as 80 characters.
  std::string Row(int row) const;
  // Everything on screen, one line per row, trailing blanks cut.
  std::string Text() const;

 protected:
  // Called after cells change, so a real terminal can repaint them.
  virtual void Changed() {}
  virtual ~CellGrid() = default;

 private:
  void PutChar(char ch);
  void NewLine();
  std::array<std::array<GridCell, kColumns>, kRows> cells_;
  int column_ = 1;
  int row_ = 1;
  uint8_t text_ = kLightGrey;
  uint8_t background_ = kBlack;
};

// The colours of a picture drawn over the whole screen.  A terminal with colours gives each
// its own; one without shows them all plain (the pictures keep their curves apart by marks).
enum class PictureColour : uint8_t {
  kPlain,    // text, axes and anything without a colour of its own
  kFaint,    // the grid
  kBlue,     // the short (F) wavelength
  kYellow,   // the middle (d) wavelength
  kRed,      // the long (C) wavelength
  kCyan,     // glass, tangential
  kMagenta,  // sagittal, the field beam
  kGreen,    // the axial beam, highlights
};

// One cell of a picture: a single character as UTF-8 (a braille pattern, or plain ASCII).
struct PictureCell {
  std::string glyph = " ";
  PictureColour colour = PictureColour::kPlain;
  bool operator==(const PictureCell&) const = default;
};
// Rows of cells from the top; at most kRows rows of kColumns cells are shown.
using PictureRows = std::vector<std::vector<PictureCell>>;

class Console : public CellGrid {
 public:
  // One key code, not echoed; blocks until a key is there.
  virtual uint8_t ReadKeyCode() = 0;
  // Shows the cells now: a terminal paints when a key is awaited, and a screen that changes
  // while none is (the progress of a long computation) asks for it here.
  virtual void Repaint() {}
  // Takes the next key without waiting when it is Esc, and says so; any other key stays to be
  // read: how a long computation that shows its progress lets the user end it.
  virtual bool TakeEscapeKey() { return false; }

  // A picture drawn over the whole screen in place of the cells, which stay as they are
  // underneath (writing still goes to them), so that HidePicture brings the screen back
  // exactly as it was.
  void ShowPicture(PictureRows rows) {
    picture_ = std::move(rows);
    Changed();
  }
  void HidePicture() {
    picture_.reset();
    Changed();
  }
  // The picture on the screen, or nothing.
  const std::optional<PictureRows>& ShownPicture() const { return picture_; }
  // True when the terminal shows UTF-8 characters (braille pictures), false for plain ASCII.
  virtual bool Unicode() const = 0;

  ~Console() override = default;

 private:
  std::optional<PictureRows> picture_;
};

}  // namespace lumivane
