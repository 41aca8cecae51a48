#pragma once
// The index prompt of the surface editor, which takes a glass name as well as a number.

#include <optional>
#include <string_view>

#include "core/prescription/glass_catalog.h"
#include "ui/ui.h"

namespace lumivane {

// What was typed at the index prompt: a number, nd alone for a model glass, or a glass by name
// (a catalogue glass with its maker's dispersion, or air).
struct IndexEntry {
  double nd = 1.0;
  std::optional<Glass> glass;  // set when a glass was named
  bool mirror = false;         // MIRROR was typed: the surface reflects
};

// The quiet hint row 25 shows while the index prompt waits.
inline constexpr std::string_view kGlassNameHint =
    "or a glass name: N-BK7, SCHOTT:F2, AIR, or MIRROR (Esc leaves)";

// Writes `prompt` on row 23 and reads a number, MIRROR (any case), or a glass name (the whole
// line, spaces and all, when it does not start like a number).  A malformed number gets
// "Enter data in the form x.x " as every number prompt does; a name that is not one catalogue
// glass is refused on row 22 with the close names or the makers to choose from, and asked for
// again.  Nothing on Esc.
std::optional<IndexEntry> EnterIndexOrGlass(Ui& ui, std::string_view prompt);

}  // namespace lumivane
