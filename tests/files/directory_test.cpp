#include "platform/directory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "files/temp_directory.h"

namespace lumivane {
namespace {

TEST(WildcardMatch, QuestionMarkAndStarAsUsersKnowThem) {
  struct MatchCase {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const MatchCase cases[] = {
      {"*", "anything.len", true},
      {"*", "", true},
      {"*", ".hidden", true},  // hidden entries match too
      {"*.len", "doublet.len", true},
      {"*.len", "doublet.lens", false},
      {"*.len", ".len", true},
      {"?.len", "a.len", true},
      {"?.len", "ab.len", false},
      {"?.len", ".len", false},  // "?" needs exactly one character
      {"a*b*c", "abc", true},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYcZ", false},
      {"*a*", "banana", true},
      {"**", "x", true},
      {"a?c", "abc", true},
      {"a?c", "abbc", false},
      {"Lens", "lens", false},  // names on this system are case sensitive
      {"lens", "lens", true},
      {"lens", "lens2", false},
      {"", "", true},
      {"", "a", false},
      {"*x", "xxxxxxxy", false},
      // A name may hold the wildcard characters themselves; in a pattern they stay wildcards.
      {"*", "*abc", true},
      {"a*", "a*", true},
      {"*.len", "*x.len", true},
      {"?", "*", true},
      {"*c", "*b", false},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
  }
}

TEST(ListingCells, NamesKeepAtLeastOneBlankAfterThem) {
  // One cell up to 15 characters (a 12-character name keeps 4 blanks), then a cell more for
  // every further 16.
  const std::pair<size_t, int> cases[] = {{1, 1}, {12, 1}, {15, 1}, {16, 2}, {31, 2}, {32, 3}};
  for (const auto& [length, cells] : cases) EXPECT_EQ(ListingCells(length), cells) << length;
}

class DirectoryOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.Path().empty());
    for (const char* name : {"b.len", "a.len", "c.txt", ".hidden", "ab.len"}) {
      WriteBytes(dir / name, {});
    }
    std::filesystem::create_directory(dir / "sub");
    WriteBytes(dir / "sub/inner.len", {});
  }
  TempDirectory dir;
};

TEST_F(DirectoryOnDisk, ListsMatchingEntriesSorted) {
  using Names = std::vector<std::string>;
  const Names everything = {".", "..", ".hidden", "a.len", "ab.len", "b.len", "c.txt", "sub"};
  struct ListCase {
    std::string pattern;
    Names names;
  };
  const ListCase cases[] = {
      {"*", everything},
      {"*.*", everything},  // the old "every file" pattern
      {"*.len", {"a.len", "ab.len", "b.len"}},
      {"?.len", {"a.len", "b.len"}},
      {"s*", {"sub"}},  // directories match
      {"sub", {"sub"}},
      {"sub/*", {".", "..", "inner.len"}},
      {"sub/", {".", "..", "inner.len"}},
      {"nothing*", {}},
  };
  CurrentDirectory here(dir.Path());
  for (const ListCase& c : cases) {
    const DirectoryListing listing = ListMatchingNames(c.pattern);
    EXPECT_EQ(listing.names, c.names) << c.pattern;
    EXPECT_EQ(listing.error, "") << c.pattern;
  }
  // A pattern with a directory in it works from anywhere.
  EXPECT_EQ(ListMatchingNames(dir / "sub/*.len").names, Names{"inner.len"});
}

TEST_F(DirectoryOnDisk, ADriveLetterIsDroppedUnlessThePatternFindsSomethingWithIt) {
  using Names = std::vector<std::string>;
  std::filesystem::create_directory(dir / "c:");  // a legal directory name here
  WriteBytes(dir / "c:/in-c.len", {});
  WriteBytes(dir / "A:b.len", {});
  struct DriveCase {
    std::string pattern;
    Names names;
    std::string error;
  };
  const DriveCase cases[] = {
      {"C:*.len", {"A:b.len", "a.len", "ab.len", "b.len"}, ""},
      {"a:sub/*.len", {"inner.len"}, ""},
      {"C:",
       {".", "..", ".hidden", "A:b.len", "a.len", "ab.len", "b.len", "c.txt", "c:", "sub"},
       ""},
      {"c:/*.len", {"in-c.len"}, ""},  // the name as it stands comes first
      {"A:b*", {"A:b.len"}, ""},
      {"C:missing/*", {}, "Cannot read directory missing (No such file or directory)"},
      {"1:*.len", {}, ""},  // not a drive letter
  };
  CurrentDirectory here(dir.Path());
  for (const DriveCase& c : cases) {
    const DirectoryListing listing = ListMatchingNames(c.pattern);
    EXPECT_EQ(listing.names, c.names) << c.pattern;
    EXPECT_EQ(listing.error, c.error) << c.pattern;
  }
}

TEST_F(DirectoryOnDisk, AMissingDirectoryListsNothingAndSaysWhy) {
  const DirectoryListing listing = ListMatchingNames(dir / "missing/*");
  EXPECT_TRUE(listing.names.empty());
  EXPECT_EQ(listing.error,
            "Cannot read directory " + (dir / "missing") + " (No such file or directory)");
}

TEST_F(DirectoryOnDisk, ChangeDirectoryAndTheDriveLetter) {
  namespace fs = std::filesystem;
  CurrentDirectory here(dir.Path());
  const fs::path start = fs::current_path();
  std::filesystem::create_directory(dir / "c:");  // a legal directory name here

  struct ChangeCase {
    std::string path;
    bool succeeds;
    fs::path after;
  };
  const ChangeCase cases[] = {
      {"sub", true, start / "sub"},
      {"missing", false, start},
      {"C:", true, start},  // a drive alone changes nothing
      {"C:sub", true, start / "sub"},
      {"C:" + (dir / "sub"), true, start / "sub"},
      {"C:missing", false, start},
      {"c:", true, start / "c:"},  // the name as it stands comes first
      {"1:sub", false, start},     // not a drive letter
  };
  for (const ChangeCase& c : cases) {
    fs::current_path(start);
    EXPECT_EQ(ChangeDirectory(c.path), c.succeeds) << c.path;
    EXPECT_EQ(fs::current_path(), c.after) << c.path;
  }
}

}  // namespace
}  // namespace lumivane
