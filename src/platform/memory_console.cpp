#include "platform/memory_console.h"

namespace lumivane {

MemoryConsole& MemoryConsole::Type(std::string_view keys) {
  for (char ch : keys) keys_.push_back(ch == '\n' || ch == '\r' ? kEnterKey : uint8_t(ch));
  return *this;
}

MemoryConsole& MemoryConsole::Line(std::string_view text) {
  Type(text);
  return Enter();
}

MemoryConsole& MemoryConsole::Extended(uint8_t code) {
  keys_.push_back(kExtendedKey);
  keys_.push_back(code);
  return *this;
}

MemoryConsole& MemoryConsole::Up() { return Extended(kUpCode); }
MemoryConsole& MemoryConsole::Down() { return Extended(kDownCode); }
MemoryConsole& MemoryConsole::Left() { return Extended(kLeftCode); }
MemoryConsole& MemoryConsole::Right() { return Extended(kRightCode); }
MemoryConsole& MemoryConsole::Enter() { return Key(kEnterKey); }

MemoryConsole& MemoryConsole::Key(uint8_t code) {
  keys_.push_back(code);
  return *this;
}

uint8_t MemoryConsole::ReadKeyCode() {
  if (keys_.empty()) throw ScriptExhausted();
  uint8_t code = keys_.front();
  keys_.pop_front();
  return code;
}

bool MemoryConsole::TakeEscapeKey() {
  if (keys_.empty() || keys_.front() != kEscapeKey) return false;
  keys_.pop_front();
  return true;
}

std::string MemoryConsole::TextAt(int column, int row, int length) const {
  return Row(row).substr(column - 1, length);
}

bool MemoryConsole::Highlighted(int column, int row) const {
  const GridCell& cell = At(column, row);
  return cell.text == kHighlightColours.text && cell.background == kHighlightColours.background;
}

}  // namespace lumivane
