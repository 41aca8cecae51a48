#pragma once
// The real terminal, through ncurses.  The program's 80x25 cell grid is painted into the top-left
// corner of the terminal whenever a key is awaited; a terminal smaller than 80x25 gets a notice
// instead, until it grows.  Keys are mapped onto the PC codes the screens expect: arrows as 0 and
// 72/80/75/77, Enter as 13, Backspace as 8, other function keys as 0 and a code menus ignore.

#include <memory>
#include <string>

#include "platform/console.h"

namespace lumivane {

class TerminalConsole : public Console {
 public:
  TerminalConsole();
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  // Why the interactive program cannot run here, or empty: standard input and output must be
  // a terminal whose type is known and can move the cursor.  Call before constructing.
  static std::string Unusable();

  // Reads a key; an end of the terminal's input counts as a hang-up (throws Interrupted).
  uint8_t ReadKeyCode() override;
  void Repaint() override;
  bool TakeEscapeKey() override;
  // True when the locale's character set is UTF-8.
  bool Unicode() const override;
  // Gives the terminal back in the state it was found; safe to call more than once.
  void Restore();

 protected:
  // A signal is acted on at the next change of the screen as well as at the next key read, so
  // that a long computation that shows its progress ends promptly too.
  void Changed() override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace lumivane
