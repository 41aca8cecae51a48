#pragma once
// The in-memory console for tests: a cell grid and a scripted key queue.  Reading a key from
// an empty queue throws ScriptExhausted, which fails the test that forgot a key (and ends a
// fuzz run cleanly).

#include <deque>
#include <stdexcept>
#include <string_view>

#include "platform/console.h"

namespace lumivane {

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the scripted key queue ran dry") {}
};

class MemoryConsole : public Console {
 public:
  // Queue the characters of `keys`; '\r' and '\n' both queue Enter (13).
  MemoryConsole& Type(std::string_view keys);
  // Queue a line of text followed by Enter.
  MemoryConsole& Line(std::string_view text);
  MemoryConsole& Up();
  MemoryConsole& Down();
  MemoryConsole& Left();
  MemoryConsole& Right();
  MemoryConsole& Enter();
  // Queue an extended key with any second code.
  MemoryConsole& Extended(uint8_t code);
  MemoryConsole& Key(uint8_t code);

  uint8_t ReadKeyCode() override;
  bool TakeEscapeKey() override;
  // Off at first, like a terminal without UTF-8.
  bool Unicode() const override { return unicode_; }
  void SetUnicode(bool unicode) { unicode_ = unicode; }
  size_t KeysLeft() const { return keys_.size(); }

  // The visible text starting at (column, row), `length` characters.
  std::string TextAt(int column, int row, int length) const;
  // True when the cell is drawn highlighted (black on light grey).
  bool Highlighted(int column, int row) const;

 private:
  std::deque<uint8_t> keys_;
  bool unicode_ = false;
};

}  // namespace lumivane
