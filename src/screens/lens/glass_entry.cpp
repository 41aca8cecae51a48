#include "screens/lens/glass_entry.h"

#include <cctype>

#include "core/prescription/glass_catalog.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

constexpr size_t kEntryLength = 64;

std::string_view FirstWord(std::string_view line) {
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  const size_t end = line.find_first_of(" \t", start);
  return line.substr(start, end == std::string_view::npos ? end : end - start);
}

// A token that starts like a number is read as one (and refused as one when malformed), so that
// a mistyped index is not looked up in the glass catalogue.
bool LooksLikeNumber(std::string_view token) {
  const unsigned char first = static_cast<unsigned char>(token.front());
  return std::isdigit(first) || first == '+' || first == '-' || first == '.';
}

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(a[k])) !=
        std::toupper(static_cast<unsigned char>(b[k])))
      return false;
  return true;
}

void ShowHint(Ui& ui, std::string_view hint) {
  ui.console.MoveCursor(1, kHintRow);
  ui.console.ClearLineEnd();
  ui.console.Write(hint);
}

}  // namespace

std::optional<IndexEntry> EnterIndexOrGlass(Ui& ui, std::string_view prompt) {
  Prompt(ui, prompt);
  ShowHint(ui, kGlassNameHint);
  ui.console.MoveCursor(static_cast<int>(prompt.size()) + 1, kPromptRow);
  std::optional<IndexEntry> entry;
  for (;;) {
    const std::optional<std::string> line = ReadLine(ui, kEntryLength);
    if (!line) break;
    const std::string_view token = FirstWord(*line);
    if (token.empty()) continue;  // an empty line is read again, as at every number prompt
    if (LooksLikeNumber(token)) {
      if (const std::optional<double> nd = ParseReal(token)) {
        entry = IndexEntry{*nd, std::nullopt};
        break;
      }
      Message(ui, "Enter data in the form x.x ");  // the next attempt is typed after it
      continue;
    }
    // MIRROR alone on the line: the surface reflects.
    const size_t after = static_cast<size_t>(token.data() - line->data()) + token.size();
    if (SameLetters(token, "MIRROR") &&
        line->find_first_not_of(" \t", after) == std::string::npos) {
      entry = IndexEntry{};
      entry->mirror = true;
      break;
    }
    // A name is the whole line: some makers write a space in theirs (OHARA's S-BAL 2).
    const GlassLookup lookup = FindGlass(*line);
    if (lookup.match == GlassMatch::kFound) {
      entry = IndexEntry{lookup.glass.nd, lookup.glass};
      break;
    }
    Message(ui, GlassLookupProblem(*line, lookup));
    Prompt(ui, prompt);
  }
  ShowHint(ui, "");
  return entry;
}

}  // namespace lumivane
