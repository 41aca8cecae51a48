#include "core/prescription/glass_catalog.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

#include "core/glass/glass_table.h"

namespace lumivane {
namespace {

constexpr Glass kAir{"AIR", "", 1.0, 0.0};

// The form names are compared in: upper case, without blanks.
std::string Normalized(std::string_view text) {
  std::string key;
  key.reserve(text.size());
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return key;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

// The prefixes the makers put before their glass names (normalized makers, as the index holds
// them).  When lead and arsenic left the melts the makers kept the names of the reformulated
// glasses behind a prefix of their own: SCHOTT's BK7 became N-BK7, OHARA's BAL35 S-BAL35, HOYA's
// FD1 E-FD1, CDGM's ZF1 H-ZF1, HIKARI's SF8 J-SF8.  The other prefixes mark glasses made for
// precision moulding (SCHOTT P-, HOYA M-, MC-, MP-, CDGM D-, HIKARI Q-), and SUMITA writes K-
// before every name of its catalogue, old or new: they name no successor of an older glass, but
// they are prefixes all the same when names are compared.
struct MakerPrefix {
  std::string_view maker;
  std::string_view prefix;
  bool leadFree;  // the prefix of the maker's lead- and arsenic-free versions of older glasses
};

constexpr MakerPrefix kMakerPrefixes[] = {
    {"SCHOTT", "N-", true},  {"SCHOTT", "P-", false}, {"OHARA", "S-", true},
    {"HOYA", "E-", true},    {"HOYA", "M-", false},   {"HOYA", "MC-", false},
    {"HOYA", "MP-", false},  {"CDGM", "H-", true},    {"CDGM", "D-", false},
    {"SUMITA", "K-", false}, {"HIKARI", "J-", true},  {"HIKARI", "Q-", false},
};

// The maker prefix `key` begins with (any maker's, for a name as typed; `maker`'s own, for a
// catalogue name), or none.
const MakerPrefix* PrefixOf(std::string_view key, std::string_view maker = {}) {
  for (const MakerPrefix& p : kMakerPrefixes)
    if ((maker.empty() || p.maker == maker) && key.starts_with(p.prefix)) return &p;
  return nullptr;
}

struct IndexedGlass {
  std::string key;    // normalized name
  std::string maker;  // normalized maker
  Glass glass;
  size_t prefixLength = 0;  // of the maker's prefix that `key` begins with
  bool leadFree = false;    // that prefix marks a lead-free successor of the name after it

  std::string_view Stem() const { return std::string_view(key).substr(prefixLength); }
};

const std::vector<IndexedGlass>& Index() {
  static const std::vector<IndexedGlass> index = [] {
    std::vector<IndexedGlass> entries;
    for (const Glass& glass : GlassCatalogue()) {
      IndexedGlass entry{Normalized(glass.name), Normalized(glass.maker), glass};
      if (const MakerPrefix* prefix = PrefixOf(entry.key, entry.maker)) {
        entry.prefixLength = prefix->prefix.size();
        entry.leadFree = prefix->leadFree;
      }
      entries.push_back(std::move(entry));
    }
    return entries;
  }();
  return index;
}

// `entry` is the lead-free successor of the glass once called `key` (normalized), of `maker`
// when that is not empty.
bool IsSuccessorOf(const IndexedGlass& entry, std::string_view key, std::string_view maker) {
  return entry.leadFree && entry.Stem() == key && (maker.empty() || entry.maker == maker);
}

// The length of the longest normalized catalogue name.
size_t LongestKey() {
  static const size_t longest = [] {
    size_t length = 0;
    for (const IndexedGlass& entry : Index()) length = std::max(length, entry.key.size());
    return length;
  }();
  return longest;
}

// Levenshtein distance (the fewest single-letter insertions, deletions and replacements) when
// it is at most `limit`, else limit + 1.  Only the diagonal band |i - j| <= limit can hold a
// path that cheap, so the cost is |a| (2 limit + 1) steps, not |a| |b|.
size_t EditDistance(std::string_view a, std::string_view b, size_t limit) {
  const size_t beyond = limit + 1;
  if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit) return beyond;
  // row[j] is the distance of a[0..i) to b[0..j); cells outside the band count as `beyond`.
  std::vector<size_t> row(b.size() + 1, beyond);
  for (size_t j = 0; j <= std::min(b.size(), limit); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    const size_t first = i > limit ? i - limit : 1;
    const size_t last = std::min(b.size(), i + limit);
    size_t diagonal = row[first - 1];
    row[first - 1] = first == 1 && i <= limit ? i : beyond;
    size_t best = row[first - 1];
    for (size_t j = first; j <= last; ++j) {
      const size_t above = row[j];
      row[j] =
          std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1] ? 1 : 0), beyond});
      diagonal = above;
      best = std::min(best, row[j]);
    }
    if (best > limit) return beyond;  // every path already costs more
  }
  return row[b.size()];
}

// How many typing slips the typed `key` is from the catalogue name of `entry` when at most
// `limit`, else more, with the maker prefix seen as one thing: adding, dropping or changing it
// is one slip (BK7 is one from N-BK7, not two), and a prefix typed without its hyphen is the
// prefix (NBK7 is N-BK7).
size_t NameDistance(std::string_view key, const IndexedGlass& entry, size_t limit) {
  size_t distance = EditDistance(key, entry.key, limit);
  const std::string_view entryPrefix = std::string_view(entry.key).substr(0, entry.prefixLength);
  const MakerPrefix* typed = PrefixOf(key);
  const std::string_view typedPrefix = typed ? typed->prefix : std::string_view();
  if (typedPrefix != entryPrefix)
    distance =
        std::min(distance, 1 + EditDistance(key.substr(typedPrefix.size()), entry.Stem(), limit));
  const std::string_view letters =
      entryPrefix.substr(0, entryPrefix.empty() ? 0 : entryPrefix.size() - 1);
  if (!typed && !letters.empty() && key.starts_with(letters))
    distance = std::min(distance, EditDistance(key.substr(letters.size()), entry.Stem(), limit));
  return distance;
}

// Up to five names close to `key`: the lead-free successors of a glass of that older name
// first, then names that begin with it (shortest first), then those a few typing slips away.
// A name two makers share is offered once.
std::vector<std::string> Suggestions(const std::string& key) {
  enum class Kind { kSuccessor, kCompletion, kSlip };  // in the order they are offered
  struct Scored {
    Kind kind;
    size_t score;
    size_t letters = 0;  // of slips: the letter edits, which break a tie of slips (SF99 is
                         // nearer SF1 than P-SF69)
    std::string name;
  };
  std::vector<Scored> scored;
  // Roughly one slip in three letters, at least two: "SF99" still finds SF1, "NBK7" N-BK7.
  const size_t allowed = std::max<size_t>(2, key.size() / 3);
  for (const IndexedGlass& entry : Index()) {
    Kind kind;
    size_t score = 0, letters = 0;
    if (IsSuccessorOf(entry, key, "")) {
      kind = Kind::kSuccessor;
    } else if (!key.empty() && entry.key.starts_with(key)) {
      kind = Kind::kCompletion;
      score = entry.key.size() - key.size();
    } else {
      score = NameDistance(key, entry, allowed);
      if (score > allowed) continue;
      letters = EditDistance(key, entry.key, key.size() + entry.key.size());
      kind = Kind::kSlip;
    }
    const std::string name(entry.glass.name);
    const bool seen = std::any_of(scored.begin(), scored.end(),
                                  [&](const Scored& s) { return Normalized(s.name) == entry.key; });
    if (!seen) scored.push_back({kind, score, letters, name});
  }
  std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
    if (a.kind != b.kind) return a.kind < b.kind;
    return a.score != b.score ? a.score < b.score : a.letters < b.letters;
  });
  std::vector<std::string> names;
  for (size_t k = 0; k < scored.size() && names.size() < kMaxGlassSuggestions; ++k)
    names.push_back(scored[k].name);
  return names;
}

// A name as typed, "NAME" or "MAKER:NAME", as the normalized maker (empty when not given) and
// the normalized name.
std::pair<std::string, std::string> MakerAndKey(std::string_view name) {
  name = Trimmed(name);
  if (const size_t colon = name.find(':'); colon != std::string_view::npos)
    return {Normalized(name.substr(0, colon)), Normalized(name.substr(colon + 1))};
  return {"", Normalized(name)};
}

bool Close(double a, double b, double relativeTolerance) {
  return std::fabs(a - b) <= relativeTolerance * std::max(std::fabs(a), std::fabs(b));
}

}  // namespace

const std::vector<Glass>& GlassCatalogue() {
  static const std::vector<Glass> catalogue = [] {
    std::vector<Glass> glasses;
    glasses.reserve(kGlassTableSize);
    for (size_t k = 0; k < kGlassTableSize; ++k) {
      const CatalogueEntry& e = kGlassTable[k];
      glasses.push_back({e.name, e.maker, e.nd, e.vd, &kFormulaTable[k], static_cast<int16_t>(k)});
    }
    return glasses;
  }();
  return catalogue;
}

void SetGlass(LensSystem& lens, int i, const Glass& glass) {
  if (glass.entry == kModelGlass)
    SetGlass(lens, i, glass.nd, glass.vd);
  else
    SetCatalogueGlass(lens, i, glass.entry);
}

std::optional<Glass> GapGlass(const LensSystem& lens, int i) {
  const int16_t entry = lens.catalogueGlass[i];
  if (entry < 0 || static_cast<size_t>(entry) >= GlassCatalogue().size()) return std::nullopt;
  return GlassCatalogue()[entry];
}

GlassLookup FindGlass(std::string_view name) {
  GlassLookup result;
  const auto [maker, key] = MakerAndKey(name);
  if (key.size() > LongestKey()) {
    result.match = GlassMatch::kTooLong;
    return result;
  }
  if (maker.empty() && key == "AIR") {
    result.match = GlassMatch::kFound;
    result.glass = kAir;
    return result;
  }
  std::vector<Glass> exact;
  for (const IndexedGlass& entry : Index()) {
    if (entry.key == key && (maker.empty() || entry.maker == maker)) exact.push_back(entry.glass);
  }
  if (exact.size() == 1) {
    result.match = GlassMatch::kFound;
    result.glass = exact.front();
  } else if (exact.size() > 1) {
    result.match = GlassMatch::kAmbiguous;
    result.candidates = std::move(exact);
  } else {
    result.match = GlassMatch::kUnknown;
    result.suggestions = Suggestions(key);
  }
  return result;
}

std::optional<Glass> LeadFreeSuccessor(std::string_view name) {
  if (FindGlass(name).match != GlassMatch::kUnknown) return std::nullopt;
  const auto [maker, key] = MakerAndKey(name);
  std::optional<Glass> successor;
  for (const IndexedGlass& entry : Index()) {
    if (!IsSuccessorOf(entry, key, maker)) continue;
    if (successor) return std::nullopt;  // two makers renamed a glass of that name
    successor = entry.glass;
  }
  return successor;
}

std::string GlassNameInMessage(std::string_view name) {
  constexpr size_t kShown = 24;
  name = Trimmed(name);
  if (name.size() <= kShown) return std::string(name);
  return std::string(name.substr(0, kShown - 3)) + "...";
}

std::string GlassLookupProblem(std::string_view name, const GlassLookup& lookup) {
  const std::string shown = GlassNameInMessage(name);
  switch (lookup.match) {
    case GlassMatch::kFound:
      return "";
    case GlassMatch::kTooLong:
      return "glass " + shown + " is not in the catalogue: its name has " +
             std::to_string(Trimmed(name).size()) + " characters, no catalogue name more than " +
             std::to_string(LongestKey());
    case GlassMatch::kAmbiguous: {
      std::string text = "glass " + shown + " is made by several makers: name one of ";
      for (size_t k = 0; k < lookup.candidates.size(); ++k) {
        if (k > 0) text += ", ";
        text += std::string(lookup.candidates[k].maker) + ":" + shown;
      }
      return text;
    }
    case GlassMatch::kUnknown:
      break;
  }
  std::string text = "glass " + shown + " is not in the catalogue";
  if (!lookup.suggestions.empty()) {
    text += " (close names: ";
    for (size_t k = 0; k < lookup.suggestions.size(); ++k) {
      if (k > 0) text += ", ";
      text += lookup.suggestions[k];
    }
    text += ")";
  }
  return text;
}

std::string DescribeGlass(const Glass& glass) {
  char values[80];
  std::snprintf(values, sizeof values, "nd %.6f, V %.6f", glass.nd, glass.vd);
  std::string text(glass.name);
  if (!glass.maker.empty()) text += " (" + std::string(glass.maker) + ")";
  return text + ": " + values;
}

std::string GlassKey(const Glass& glass) {
  std::string name;
  for (char c : glass.name)
    if (!std::isspace(static_cast<unsigned char>(c))) name += c;
  if (glass.maker.empty() || FindGlass(name).match == GlassMatch::kFound) return name;
  return std::string(glass.maker) + ":" + name;
}

std::optional<Glass> FindGlassByValues(double nd, double vd, double relativeTolerance) {
  if (nd == kAir.nd && vd == kAir.vd) return kAir;
  std::optional<Glass> found;
  for (const Glass& glass : GlassCatalogue()) {
    if (!Close(glass.nd, nd, relativeTolerance) || !Close(glass.vd, vd, relativeTolerance))
      continue;
    if (!found) {
      found = glass;
    } else if (glass.nd != found->nd || glass.vd != found->vd || glass.maker != found->maker) {
      return std::nullopt;  // two different glasses fit: the numbers do not name one
    } else if (glass.name.size() < found->name.size()) {
      // A maker's variants of one glass (N-BK7, N-BK7HT, N-BK7HTi) share its values: the
      // plain name.
      found = glass;
    }
  }
  return found;
}

}  // namespace lumivane
