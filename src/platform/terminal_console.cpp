#include "platform/terminal_console.h"

#include <curses.h>

#include <cstdlib>

#include "platform/signals.h"

namespace lumivane {

namespace {

constexpr short kNormalPair = 1;
constexpr short kHighlightPair = 2;
constexpr int kPollMilliseconds = 100;

// The second code of an extended key, in the PC keyboard's numbering.
int ExtendedCode(int key) {
  switch (key) {
    case KEY_UP:
      return kUpCode;
    case KEY_DOWN:
      return kDownCode;
    case KEY_LEFT:
      return kLeftCode;
    case KEY_RIGHT:
      return kRightCode;
    case KEY_HOME:
      return 71;
    case KEY_PPAGE:
      return 73;
    case KEY_END:
      return 79;
    case KEY_NPAGE:
      return 81;
    case KEY_IC:
      return 82;
    case KEY_DC:
      return 83;
    default:
      break;
  }
  if (key >= KEY_F(1) && key <= KEY_F(10)) return 59 + (key - KEY_F(1));
  return 1;  // any other function key: a code no menu uses
}

}  // namespace

struct TerminalConsole::State {
  bool active = false;
  bool colours = false;
  int pendingCode = -1;  // the second code of an extended key, not yet read
  int bufferedKey = ERR;  // a key taken by KeyWaiting, not yet read
};

TerminalConsole::TerminalConsole() : state_(std::make_unique<State>()) {
  setenv("ESCDELAY", "25", 0);
  initscr();
  state_->active = true;
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  timeout(kPollMilliseconds);
  if (has_colors()) {
    start_color();
    init_pair(kNormalPair, COLOR_WHITE, COLOR_BLACK);
    init_pair(kHighlightPair, COLOR_BLACK, COLOR_WHITE);
    bkgd(COLOR_PAIR(kNormalPair));
    state_->colours = true;
  }
}

TerminalConsole::~TerminalConsole() { Restore(); }

void TerminalConsole::Changed() {
  if (state_ && state_->active) ThrowIfInterrupted();
}

void TerminalConsole::Restore() {
  if (!state_->active) return;
  state_->active = false;
  endwin();
}

namespace {

bool LargeEnough() { return LINES >= kRows && COLS >= kColumns; }

}  // namespace

bool TerminalConsole::KeyWaiting() {
  if (state_->pendingCode >= 0 || state_->bufferedKey != ERR) return true;
  nodelay(stdscr, TRUE);
  state_->bufferedKey = getch();
  timeout(kPollMilliseconds);
  return state_->bufferedKey != ERR;
}

void TerminalConsole::Repaint() {
  erase();
  if (LargeEnough()) {
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kColumns; ++c) {
        const Cell& cell = At(c, r);
        const bool highlighted = cell.background == kLightGrey;
        attr_t attributes = A_NORMAL;
        if (state_->colours) {
          attributes = COLOR_PAIR(highlighted ? kHighlightPair : kNormalPair);
        } else if (highlighted) {
          attributes = A_REVERSE;
        }
        mvaddch(r - 1, c - 1, static_cast<unsigned char>(cell.ch) | attributes);
      }
    }
    move(CursorRow() - 1, CursorColumn() - 1);
  } else {
    mvaddstr(0, 0, "Lumivane needs a terminal of at least 80 columns and 25 rows.");
    mvaddstr(1, 0, "Please make this one larger.");
  }
  refresh();
}

uint8_t TerminalConsole::ReadKeyCode() {
  if (state_->pendingCode >= 0) {
    const int code = state_->pendingCode;
    state_->pendingCode = -1;
    return static_cast<uint8_t>(code);
  }
  bool painted = false;
  for (;;) {
    if (!painted) {
      Repaint();
      painted = true;
    }
    int key = state_->bufferedKey;
    state_->bufferedKey = ERR;
    if (key == ERR) key = getch();
    ThrowIfInterrupted();
    if (key == ERR) continue;
    if (key == KEY_RESIZE || !LargeEnough()) {
      painted = false;  // repaint for the new size; keys wait until the screen fits
      continue;
    }
    if (key == '\r' || key == '\n' || key == KEY_ENTER) return kEnterKey;
    if (key == KEY_BACKSPACE || key == 127 || key == 8) return kBackspaceKey;
    if (key >= KEY_MIN) {
      state_->pendingCode = ExtendedCode(key);
      return kExtendedKey;
    }
    if (key == 0) {
      // A NUL typed at the terminal would look like an extended key: give it a harmless second
      // code.
      state_->pendingCode = 1;
      return kExtendedKey;
    }
    return static_cast<uint8_t>(key);
  }
}

}  // namespace lumivane
