// Glasses by name: the catalogue compiled in from data/glasses.csv, looked up as a user types
// them at a prompt or as lens files from other programs name them.

#include "core/prescription/glass_catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/prescription/text_prescription.h"
#include "core/prescription/zmx_file.h"

namespace lumivane {
namespace {

TEST(GlassCatalogue, HoldsEveryLineOfTheCsv) {
  // data/glasses.csv: 1,064 glasses of CDGM, HIKARI, HOYA, OHARA, SCHOTT and SUMITA.
  const std::vector<Glass>& glasses = GlassCatalogue();
  EXPECT_EQ(glasses.size(), 1064u);
  EXPECT_EQ(glasses.front().name, "BaF4");  // the first line, as written there
  EXPECT_EQ(glasses.front().maker, "CDGM");
  EXPECT_DOUBLE_EQ(glasses.front().nd, 1.58271);
  EXPECT_DOUBLE_EQ(glasses.front().vd, 46.47);
}

struct FoundCase {
  const char* typed;
  const char* name;
  const char* maker;
  double nd, vd;  // from data/glasses.csv
};

TEST(FindGlass, FindsOneGlassHoweverItIsWritten) {
  const FoundCase cases[] = {
      {"N-BK7", "N-BK7", "SCHOTT", 1.51680, 64.17},     // exact
      {"n-bk7", "N-BK7", "SCHOTT", 1.51680, 64.17},     // lower case
      {"  N-Bk7 ", "N-BK7", "SCHOTT", 1.51680, 64.17},  // blanks around
      {"lac9", "LAC9", "HOYA", 1.69100, 54.69},         // the singlet sample's glass
      {"SCHOTT:F2", "F2", "SCHOTT", 1.62004, 36.37},    // qualified where two makers share it
      {"cdgm:f2", "F2", "CDGM", 1.61293, 36.96},        // qualifier in any case
      {"S-BAL 2", "S-BAL 2", "OHARA", 1.57099, 50.80},  // OHARA's name with its space
      {"S-BAL2", "S-BAL 2", "OHARA", 1.57099, 50.80},   // and as other programs write it
      {"H-K9L*", "H-K9L*", "CDGM", 1.51680, 64.20},     // a name with a star
      {"AIR", "AIR", "", 1.0, 0.0},
      {"air", "AIR", "", 1.0, 0.0},
  };
  for (const FoundCase& c : cases) {
    const GlassLookup lookup = FindGlass(c.typed);
    ASSERT_EQ(lookup.match, GlassMatch::kFound) << c.typed;
    EXPECT_EQ(lookup.glass.name, c.name) << c.typed;
    EXPECT_EQ(lookup.glass.maker, c.maker) << c.typed;
    EXPECT_DOUBLE_EQ(lookup.glass.nd, c.nd) << c.typed;
    EXPECT_DOUBLE_EQ(lookup.glass.vd, c.vd) << c.typed;
    EXPECT_EQ(GlassLookupProblem(c.typed, lookup), "") << c.typed;
  }
}

TEST(FindGlass, ABareNameOfTwoMakersIsRefusedWithBothListed) {
  for (const char* typed : {"F2", "f5"}) {
    const GlassLookup lookup = FindGlass(typed);
    ASSERT_EQ(lookup.match, GlassMatch::kAmbiguous) << typed;
    std::vector<std::string> makers;
    for (const Glass& g : lookup.candidates) makers.emplace_back(g.maker);
    std::sort(makers.begin(), makers.end());
    EXPECT_EQ(makers, (std::vector<std::string>{"CDGM", "SCHOTT"})) << typed;
  }
  EXPECT_EQ(GlassLookupProblem("F2", FindGlass("F2")),
            "glass F2 is made by several makers: name one of CDGM:F2, SCHOTT:F2");
}

TEST(FindGlass, AnUnknownNameOffersUpToFiveCloseNames) {
  struct Case {
    const char* typed;
    const char* expectedAmongSuggestions;
  };
  const Case cases[] = {
      {"SF99", "SF1"},          // two slips from SF1 (there is no SF9 or SF99)
      {"NBK7", "N-BK7"},        // the hyphen forgotten
      {"N-BK", "N-BK7"},        // the start of a name
      {"N-LAK99", "N-LAK9"},    // one letter too many
      {"SF-2", "SF2"},          // a hyphen too many
      {"HOYA:N-BK7", "N-BK7"},  // a maker that does not make it
      {"TAF105", "MC-TAF105"},  // a maker prefix of three letters is still one step away
  };
  for (const Case& c : cases) {
    const GlassLookup lookup = FindGlass(c.typed);
    ASSERT_EQ(lookup.match, GlassMatch::kUnknown) << c.typed;
    EXPECT_LE(lookup.suggestions.size(), 5u) << c.typed;
    EXPECT_NE(
        std::find(lookup.suggestions.begin(), lookup.suggestions.end(), c.expectedAmongSuggestions),
        lookup.suggestions.end())
        << c.typed;
  }
  // A name like nothing in the catalogue gets no suggestions, and the message says so plainly.
  const GlassLookup nothing = FindGlass("QQQQQQQQQQQQ");
  EXPECT_EQ(nothing.match, GlassMatch::kUnknown);
  EXPECT_TRUE(nothing.suggestions.empty());
  EXPECT_EQ(GlassLookupProblem("QQQQQQQQQQQQ", nothing),
            "glass QQQQQQQQQQQQ is not in the catalogue");
  const std::string problem = GlassLookupProblem("SF99", FindGlass("SF99"));
  EXPECT_EQ(problem.rfind("glass SF99 is not in the catalogue (close names: ", 0), 0u) << problem;
}

// Lead- and arsenic-free glasses kept the older names behind a prefix of their maker's.  Every
// pair below is a line of data/glasses.csv whose name without the prefix is on no line, and no
// other maker lists the same name behind its own lead-free prefix.
TEST(LeadFreeSuccessor, IsTheOlderNameBehindItsMakersPrefix) {
  const FoundCase cases[] = {
      {"BK7", "N-BK7", "SCHOTT", 1.51680, 64.17},    // SUMITA's K-BK7 is no renaming
      {" bk7 ", "N-BK7", "SCHOTT", 1.51680, 64.17},  // typed as any name may be
      {"BAL35", "S-BAL35", "OHARA", 1.58913, 61.20},
      {"BAL 35", "S-BAL35", "OHARA", 1.58913, 61.20},  // OHARA's way with spaces
      {"FD1", "E-FD1", "HOYA", 1.71736, 29.50},
      {"ZK9A", "H-ZK9A", "CDGM", 1.62041, 60.34},
      {"LAK11", "H-LaK11", "CDGM", 1.66461, 54.61},  // not SUMITA's K-LaK11
      {"LASF016", "J-LASF016", "HIKARI", 1.77250, 49.62},
      // SCHOTT and HIKARI both renamed SF8: the maker says which.
      {"SCHOTT:SF8", "N-SF8", "SCHOTT", 1.68894, 31.31},
      {"hikari:sf8", "J-SF8", "HIKARI", 1.68893, 31.16},
  };
  for (const FoundCase& c : cases) {
    ASSERT_EQ(FindGlass(c.typed).match, GlassMatch::kUnknown) << c.typed;
    const std::optional<Glass> successor = LeadFreeSuccessor(c.typed);
    ASSERT_TRUE(successor.has_value()) << c.typed;
    EXPECT_EQ(successor->name, c.name) << c.typed;
    EXPECT_EQ(successor->maker, c.maker) << c.typed;
    EXPECT_DOUBLE_EQ(successor->nd, c.nd) << c.typed;
    EXPECT_DOUBLE_EQ(successor->vd, c.vd) << c.typed;
  }
}

TEST(LeadFreeSuccessor, IsNoneWhereTheNameNamesNoOneRenamedGlass) {
  const char* const names[] = {
      "SF11",      // SCHOTT still lists SF11 beside N-SF11: the name is that glass
      "F2",        // SCHOTT and CDGM list F2 (H-F2, E-F2, J-F2 and N-F2 notwithstanding)
      "N-BK7",     // a catalogue glass itself
      "SF8",       // SCHOTT N-SF8 and HIKARI J-SF8: whose SF8 is not said
      "HOYA:BK7",  // the maker named renamed no BK7
      "SK57",      // SCHOTT's P-SK57 is a glass for moulding, not a renaming
      "PBK40",     // SUMITA's K- stands before all its names
      "NBK7",      // N-BK7 with its hyphen forgotten is a slip, not an older name
      "SF99",      // no glass of that name, old or new
      "",
  };
  for (const char* name : names) EXPECT_FALSE(LeadFreeSuccessor(name).has_value()) << name;
  const std::string huge(1000000, 'K');
  EXPECT_FALSE(LeadFreeSuccessor(huge).has_value());
}

TEST(FindGlass, AnOlderNameOffersItsLeadFreeSuccessorsFirst) {
  struct Case {
    const char* typed;
    std::vector<std::string> first;  // the first suggestions, in order
  };
  const Case cases[] = {
      {"BK7", {"N-BK7"}},          {"bal35", {"S-BAL35"}}, {"FD1", {"E-FD1"}},
      {"SF8", {"J-SF8", "N-SF8"}},  // both makers' successors, ahead of closer spellings
      {"NBK7", {"N-BK7"}},          // the hyphen of the prefix forgotten
      {"SBAL35", {"S-BAL35"}},
  };
  for (const Case& c : cases) {
    const GlassLookup lookup = FindGlass(c.typed);
    ASSERT_EQ(lookup.match, GlassMatch::kUnknown) << c.typed;
    ASSERT_GE(lookup.suggestions.size(), c.first.size()) << c.typed;
    EXPECT_LE(lookup.suggestions.size(), 5u) << c.typed;
    EXPECT_EQ(std::vector<std::string>(lookup.suggestions.begin(),
                                       lookup.suggestions.begin() + c.first.size()),
              c.first)
        << c.typed;
  }
  // A name no maker renamed keeps the close names docs/prescription-format.md shows for it:
  // P-SF69, a prefix and a letter from SF99, comes after those two letters from it.
  EXPECT_EQ(FindGlass("SF99").suggestions,
            (std::vector<std::string>{"SF1", "SF10", "SF11", "SF2", "SF4"}));
  EXPECT_EQ(GlassLookupProblem("BK7", FindGlass("BK7"))
                .rfind("glass BK7 is not in the catalogue (close names: N-BK7, ", 0),
            0u);
}

// A name longer than every catalogue name (13 letters at most, MP-TAF101-100) cannot be one of
// them: it is refused at once, the message shows only its start, and no close names are
// searched for.  A megabyte of name, a file line of nothing else, took the close-name search
// seconds; a bound of a second leaves a slow machine room and still catches that.
TEST(FindGlass, ANameLongerThanEveryCatalogueNameIsRefusedAtOnce) {
  EXPECT_EQ(FindGlass("mp-taf101-100").match, GlassMatch::kFound);  // the longest name, 13
  const GlassLookup fourteen = FindGlass("MP-TAF101-1000");
  EXPECT_EQ(fourteen.match, GlassMatch::kTooLong);
  EXPECT_TRUE(fourteen.suggestions.empty());
  EXPECT_EQ(GlassLookupProblem("MP-TAF101-1000", fourteen),
            "glass MP-TAF101-1000 is not in the catalogue: its name has 14 characters, no "
            "catalogue name more than 13");

  const std::string huge(1000000, 'N');
  const std::string start = "glass " + huge.substr(0, 21) + "... is not in the catalogue: ";
  // Refused before any close name is sought, a search whose cost would grow with the square of
  // the name's length (bench/glass_bench.cpp times it).
  const GlassLookup lookup = FindGlass(huge);
  EXPECT_EQ(lookup.match, GlassMatch::kTooLong);
  EXPECT_TRUE(lookup.suggestions.empty());
  EXPECT_EQ(GlassLookupProblem(huge, lookup),
            start + "its name has 1000000 characters, no catalogue name more than 13");
  // The same name in the two readers that take glass names from files.
  const LensRead text = ReadTextPrescription("object inf field 5\n50 5 " + huge + " 10\n");
  EXPECT_EQ(text.error.rfind("line 2: " + start, 0), 0u) << text.error.substr(0, 100);
  const std::string zmx =
      "MODE SEQ\nENPD 10\nSURF 0\n DISZ INFINITY\nSURF 1\n STOP\n CURV 0.02\n"
      " DISZ 5\n GLAS " +
      huge +
      " 1 0 1.5 60\n DIAM 5\nSURF 2\n CURV -0.02\n"
      " DISZ 40\n DIAM 10\nSURF 3\n DISZ 0\n";
  const LensRead model = ReadZmxFile(std::vector<uint8_t>(zmx.begin(), zmx.end()));
  ASSERT_TRUE(model.ok()) << model.error.substr(0, 100);  // the file's model glass is taken
  ASSERT_EQ(model.notes.size(), 1u) << model.notes.back();
  EXPECT_EQ(model.notes[0],
            "surface 1: glass " + huge.substr(0, 21) +
                "... is not in the catalogue; the file's model values nd 1.5, V 60 are used");
  std::string bare = zmx;
  bare.replace(bare.find(" 1 0 1.5 60"), 11, "");
  const LensRead refused = ReadZmxFile(std::vector<uint8_t>(bare.begin(), bare.end()));
  EXPECT_EQ(refused.error.rfind("surface 1: " + start, 0), 0u) << refused.error.substr(0, 100);
}

TEST(FindGlass, DescribesAGlassAsTheConfirmationShowsIt) {
  EXPECT_EQ(DescribeGlass(FindGlass("n-bk7").glass), "N-BK7 (SCHOTT): nd 1.516800, V 64.170000");
  EXPECT_EQ(DescribeGlass(FindGlass("AIR").glass), "AIR: nd 1.000000, V 0.000000");
}

TEST(FindGlassByValues, NamesOnlyTheOneGlassWithTheseValues) {
  const std::optional<Glass> bk7 = FindGlassByValues(1.5168, 64.17);
  ASSERT_TRUE(bk7.has_value());
  EXPECT_EQ(bk7->name, "N-BK7");
  EXPECT_EQ(FindGlassByValues(1.0, 0.0)->name, "AIR");
  // SCHOTT's N-BK7HT and N-BK7HTi share N-BK7's values; the plain name stands for them.
  EXPECT_EQ(bk7->maker, "SCHOTT");
  // HOYA's BSC7 and CDGM's H-K9L share nd 1.5168 and V 64.20: two makers' glasses, no one name.
  EXPECT_FALSE(FindGlassByValues(1.5168, 64.20).has_value());
  // SCHOTT N-LAK9 and HOYA LAC9 both have nd 1.691 but V 54.71 and 54.69: 1e-3 takes in both,
  // and then the numbers name no one glass.
  EXPECT_EQ(FindGlassByValues(1.691, 54.71)->name, "N-LAK9");
  EXPECT_FALSE(FindGlassByValues(1.691, 54.70, 1e-3).has_value());
  // Off by 1e-5: not N-BK7 at the default tolerance of 1e-6.
  EXPECT_FALSE(FindGlassByValues(1.51681, 64.17).has_value());
}

TEST(GlassKey, GivesANameThatFindsTheSameGlassAgain) {
  for (const Glass& glass : GlassCatalogue()) {
    const std::string key = GlassKey(glass);
    const GlassLookup lookup = FindGlass(key);
    ASSERT_EQ(lookup.match, GlassMatch::kFound) << key;
    EXPECT_EQ(lookup.glass.name, glass.name) << key;
    EXPECT_EQ(lookup.glass.maker, glass.maker) << key;
    EXPECT_EQ(key.find(' '), std::string::npos) << key;  // one word in a prescription line
  }
  EXPECT_EQ(GlassKey(FindGlass("SCHOTT:F2").glass), "SCHOTT:F2");
  EXPECT_EQ(GlassKey(FindGlass("N-BK7").glass), "N-BK7");
}

}  // namespace
}  // namespace lumivane
