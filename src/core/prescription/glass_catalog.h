#pragma once
// The glass catalogue: the optical glasses of six makers by name, with nd (at 587.5618 nm) and
// the Abbe value V as the makers' catalogues give them, and air.
//
// Names are matched case-insensitively and without regard to spaces (OHARA writes "S-BAL 2",
// other programs "S-BAL2").  A name that two makers use (F2 is a SCHOTT and a CDGM glass) is
// ambiguous on its own and is named with its maker as qualifier: "SCHOTT:F2".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/lens/lens_system.h"

namespace lumivane {

struct FormulaEntry;

struct Glass {
  std::string_view name;   // as the maker writes it; "AIR" for air
  std::string_view maker;  // empty for air
  double nd = 1.0;
  double vd = 0.0;  // Abbe value; 0 for air (no dispersion)
  // The maker's dispersion formula (core/glass/dispersion.h); none for air.
  const FormulaEntry* formula = nullptr;
  int16_t entry = kModelGlass;  // its place in the compiled catalogue; kModelGlass for air
};

// Puts `glass` after surface i: a catalogue glass with its maker's dispersion, or air.
void SetGlass(LensSystem& lens, int i, const Glass& glass);

// The catalogue glass after surface i; none for a model glass.
std::optional<Glass> GapGlass(const LensSystem& lens, int i);

// Every catalogue glass, in the order of data/glasses.csv (air is not among them).
const std::vector<Glass>& GlassCatalogue();

enum class GlassMatch {
  kFound,      // `glass` is the one glass of that name
  kAmbiguous,  // several makers have the name: `candidates` lists them
  kUnknown,    // no such glass: `suggestions` holds up to five close names
  kTooLong,    // longer than every catalogue name: refused at once, without close names
};

struct GlassLookup {
  GlassMatch match = GlassMatch::kUnknown;
  Glass glass;                    // for kFound
  std::vector<Glass> candidates;  // for kAmbiguous
  // For kUnknown, closest first, as they can be typed; the lead-free successors of a glass of
  // that older name (N-BK7 for BK7) before all others.
  std::vector<std::string> suggestions;
};

inline constexpr int kMaxGlassSuggestions = 5;

// Looks a glass up by `name`, "MAKER:NAME" or "AIR" (case-insensitive).  Leading and trailing
// blanks are ignored.  The cost does not grow with the length of what is looked up: a name
// longer than every catalogue name is kTooLong at once.
GlassLookup FindGlass(std::string_view name);

// The lead- and arsenic-free glass that took the place of the glass once called `name`: the
// catalogue glass of the same name behind its maker's prefix for those glasses (SCHOTT N-,
// OHARA S-, HOYA E-, CDGM H-, HIKARI J-), as BK7 became N-BK7 and BAL35 S-BAL35.  Empty when
// the catalogue lists `name` itself (SCHOTT still makes F2 and SF2), when no maker renamed a
// glass of that name, or when several did (SF8 became SCHOTT N-SF8 and HIKARI J-SF8), unless
// "MAKER:NAME" says whose glass it was.
std::optional<Glass> LeadFreeSuccessor(std::string_view name);

// The one-line explanation of a lookup that found no single glass, e.g.
//   glass SF99 is not in the catalogue (close names: SF1, SF10, SF11, SF2, SF4)
//   glass F2 is made by several makers: name one of CDGM:F2, SCHOTT:F2
//   glass NBK7NBK7NBK7NBK7NBK7N... is not in the catalogue: its name has 1000000 characters,
//     no catalogue name more than 13
// Empty for kFound.
std::string GlassLookupProblem(std::string_view name, const GlassLookup& lookup);

// `name` as messages show it: whole when short, else its first characters and "...", so that a
// line of a file that is nothing but one enormous word still gives a message of one line.
std::string GlassNameInMessage(std::string_view name);

// "N-BK7 (SCHOTT): nd 1.516800, V 64.170000", or "AIR: nd 1.000000, V 0.000000".
std::string DescribeGlass(const Glass& glass);

// The name that finds `glass` again with FindGlass: the bare name when no other maker uses it,
// else "MAKER:NAME"; spaces in the maker's name are left out, so that the name is one word.
std::string GlassKey(const Glass& glass);

// The one catalogue glass (or air) whose nd and V both lie within `relativeTolerance` of the
// given values; empty when none or two different ones do (glasses of two makers count as
// different).  Where one maker's names share the same values (N-BK7, N-BK7HT, N-BK7HTi), the
// shortest.  The lens files do not name a model glass by it: a name there is the catalogue
// glass, with its maker's dispersion, not the model glass of its numbers.
std::optional<Glass> FindGlassByValues(double nd, double vd, double relativeTolerance = 1e-6);

}  // namespace lumivane
