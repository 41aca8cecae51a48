#pragma once
// Directory listing and the current directory, for the file menu.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lumivane {

// True when `name` matches `pattern`: "?" stands for any one character, "*" for any run of
// characters (also none); every other character stands for itself, case counting.  A leading
// point is matched like any other character, so "*" matches hidden names too.
bool WildcardMatch(std::string_view pattern, std::string_view name);

struct DirectoryListing {
  std::vector<std::string> names;  // sorted
  std::string error;               // why the directory could not be read, or empty
};

// The entries of a directory that match a pattern.  The pattern may start with a directory
// ("systems/*.len", "/tmp/a?"), in which the wildcards count only in the last part; a pattern
// that ends in "/" lists every entry of that directory, and "*.*" every entry, as it always
// has.  Every kind of entry matches: files, directories (also "." and ".."), hidden entries.
// A pattern that starts with a drive letter and a colon and finds nothing as it stands is
// taken without them (there are no drives here).
DirectoryListing ListMatchingNames(const std::string& pattern);

// How many 16-column cells of the listing a name takes: one for names of up to 15 characters,
// so that at least one blank follows every name, more for longer names.
int ListingCells(size_t nameLength);
inline constexpr int kListingCellWidth = 16;
inline constexpr int kListingCellsPerRow = 5;

// Makes `path` the current directory.  This system has no drive letters: a path that starts
// with a letter and a colon is first tried as it stands (such a directory name is allowed
// here), then without the letter and colon; a letter and colon alone leave the directory as it
// is and count as success.  False when the directory cannot be made current.
bool ChangeDirectory(const std::string& path);

}  // namespace lumivane
