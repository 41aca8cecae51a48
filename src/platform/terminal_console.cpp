#include "platform/terminal_console.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/signals.h"

namespace lumivane {

namespace {

constexpr short kNormalPair = 1;
constexpr short kHighlightPair = 2;
// The pairs of the picture colours follow, in the order of PictureColour.
constexpr short kFirstPicturePair = 3;
constexpr short kPictureForegrounds[] = {COLOR_WHITE, COLOR_WHITE, COLOR_BLUE,    COLOR_YELLOW,
                                         COLOR_RED,   COLOR_CYAN,  COLOR_MAGENTA, COLOR_GREEN};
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
      return kHomeCode;
    case KEY_PPAGE:
      return kPageUpCode;
    case KEY_END:
      return kEndCode;
    case KEY_NPAGE:
      return kPageDownCode;
    case KEY_IC:
      return kInsertCode;
    case KEY_DC:
      return kDeleteCode;
    default:
      break;
  }
  if (key >= KEY_F(1) && key <= KEY_F(10)) return kF1Code + (key - KEY_F(1));
  return kUnusedCode;  // any other function key
}

// Ctrl-S and Ctrl-Q would stop and restart the terminal's output (flow control), which looks
// like a frozen program: they are turned off while the program runs.
void FlowControlOff() {
  termios mode{};
  if (::tcgetattr(STDIN_FILENO, &mode) != 0) return;
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &mode);
  def_prog_mode();  // so that curses keeps it when it sets the terminal up again
}

// True when the terminal's input has ended: the terminal went away (its other end closed)
// without a hang-up signal reaching the program.  Called after a key read found nothing: input
// that polls as readable but holds no byte is an end of input.
bool InputEnded() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (::poll(&input, 1, 0) <= 0) return false;
  if (input.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
  int waiting = 0;
  return (input.revents & POLLIN) && ::ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting == 0;
}

}  // namespace

struct TerminalConsole::State {
  bool active = false;
  bool colours = false;
  bool unicode = false;
  int pendingCode = -1;  // the second code of an extended key, not yet read
};

std::string TerminalConsole::Unusable() {
  if (!::isatty(STDIN_FILENO)) return "standard input is not a terminal";
  if (!::isatty(STDOUT_FILENO)) return "standard output is not a terminal";
  const char* name = std::getenv("TERM");
  int status = 0;
  if (!name || !*name || setupterm(name, STDOUT_FILENO, &status) != OK) {
    return std::string("the terminal type ") + (name && *name ? name : "(TERM is not set)") +
           " is unknown";
  }
  const char* cursorAddress = tigetstr(const_cast<char*>("cup"));
  const bool addressable = cursorAddress && cursorAddress != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  if (!addressable) {
    return std::string("the terminal type ") + name + " cannot move the cursor";
  }
  return {};
}

TerminalConsole::TerminalConsole() : state_(std::make_unique<State>()) {
  setenv("ESCDELAY", "25", 0);
  // The character set of the user's locale, so that the wide-character curses writes UTF-8
  // where the terminal takes it.  Only the character type: numbers keep their decimal point
  // whatever the locale says.
  std::setlocale(LC_CTYPE, "");
  state_->unicode = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  initscr();
  state_->active = true;
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  timeout(kPollMilliseconds);
  if (has_colors()) {
    start_color();
    // The palette's light grey is the terminal's white.
    init_pair(kNormalPair, COLOR_WHITE, COLOR_BLACK);
    init_pair(kHighlightPair, COLOR_BLACK, COLOR_WHITE);
    for (short k = 0; k < short(std::size(kPictureForegrounds)); ++k)
      init_pair(short(kFirstPicturePair + k), kPictureForegrounds[k], COLOR_BLACK);
    bkgd(COLOR_PAIR(kNormalPair));
    state_->colours = true;
  }
  FlowControlOff();  // last: on top of every mode curses has set
}

TerminalConsole::~TerminalConsole() { Restore(); }

bool TerminalConsole::Unicode() const { return state_->unicode; }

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

attr_t PictureAttributes(PictureColour colour, bool colours) {
  if (!colours) return A_NORMAL;
  const attr_t pair = COLOR_PAIR(kFirstPicturePair + static_cast<short>(colour));
  return colour == PictureColour::kFaint ? pair | A_DIM : pair;
}

// The whole picture goes into curses' screen image first; the one refresh after it sends the
// terminal only the difference, so nothing shows half drawn.
void PaintPicture(const PictureRows& rows, bool colours) {
  for (int r = 0; r < kRows && r < static_cast<int>(rows.size()); ++r) {
    for (int c = 0; c < kColumns && c < static_cast<int>(rows[r].size()); ++c) {
      const PictureCell& cell = rows[r][c];
      attrset(PictureAttributes(cell.colour, colours));
      mvaddstr(r, c, cell.glyph.empty() ? " " : cell.glyph.c_str());
    }
  }
  attrset(colours ? COLOR_PAIR(kNormalPair) : A_NORMAL);
  move(kRows - 1, 0);
}

}  // namespace

void TerminalConsole::Repaint() {
  erase();
  if (LargeEnough() && ShownPicture()) {
    PaintPicture(*ShownPicture(), state_->colours);
  } else if (LargeEnough()) {
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kColumns; ++c) {
        const GridCell& cell = At(c, r);
        const bool highlighted = cell.background == kHighlightColours.background;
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

bool TerminalConsole::TakeEscapeKey() {
  if (state_->pendingCode >= 0) return false;  // the second code of a key already read
  nodelay(stdscr, TRUE);
  const int key = getch();
  timeout(kPollMilliseconds);
  ThrowIfInterrupted();
  if (key == kEscapeKey) return true;
  if (key != ERR) ungetch(key);
  return false;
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
    const int key = getch();
    ThrowIfInterrupted();
    if (key == ERR) {
      if (InputEnded()) throw Interrupted(SIGHUP);
      continue;
    }
    if (key == KEY_RESIZE || !LargeEnough()) {
      painted = false;  // repaint for the new size; keys wait until the screen fits
      continue;
    }
    if (key == '\r' || key == '\n' || key == KEY_ENTER) return kEnterKey;
    if (key == KEY_BACKSPACE || key == kDeleteCharacter || key == kBackspaceKey)
      return kBackspaceKey;
    if (key >= KEY_MIN) {
      state_->pendingCode = ExtendedCode(key);
      return kExtendedKey;
    }
    if (key == 0) {
      // A NUL typed at the terminal would look like an extended key: give it a harmless second
      // code.
      state_->pendingCode = kUnusedCode;
      return kExtendedKey;
    }
    return static_cast<uint8_t>(key);
  }
}

}  // namespace lumivane
