#include "platform/directory.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace lumivane {

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0;
  // Where the last "*" was and the first name character it has not yet swallowed.
  size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    // "*" first: a name may hold a "*" itself, which the pattern's "*" must not take as a
    // plain character.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // Let the last "*" take one character more and try again after it.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

namespace {

// A drive letter and a colon at the start, as users of systems with drives type them.
bool StartsWithDrive(std::string_view path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

DirectoryListing ListIn(const std::string& pattern) {
  DirectoryListing listing;
  const size_t slash = pattern.rfind('/');
  std::string directory = ".";
  std::string namePattern = pattern;
  if (slash != std::string::npos) {
    directory = slash == 0 ? "/" : pattern.substr(0, slash);
    namePattern = pattern.substr(slash + 1);
  }
  if (namePattern.empty() || namePattern == "*.*") namePattern = "*";
  DIR* folder = ::opendir(directory.c_str());
  if (!folder) {
    const std::string reason = std::strerror(errno);
    listing.error = "Cannot read directory ";
    listing.error.append(directory).append(" (").append(reason).append(")");
    return listing;
  }
  while (const dirent* entry = ::readdir(folder)) {
    if (WildcardMatch(namePattern, entry->d_name)) listing.names.emplace_back(entry->d_name);
  }
  ::closedir(folder);
  std::sort(listing.names.begin(), listing.names.end());
  return listing;
}

}  // namespace

DirectoryListing ListMatchingNames(const std::string& pattern) {
  DirectoryListing listing = ListIn(pattern);
  // There are no drives here: a pattern that finds nothing as it stands is tried once more
  // without its drive letter, as the change of directory does.
  if (listing.names.empty() && StartsWithDrive(pattern)) listing = ListIn(pattern.substr(2));
  return listing;
}

int ListingCells(size_t nameLength) { return static_cast<int>(nameLength / kListingCellWidth) + 1; }

bool ChangeDirectory(const std::string& path) {
  if (::chdir(path.c_str()) == 0) return true;
  if (!StartsWithDrive(path)) return false;
  const std::string rest = path.substr(2);
  return rest.empty() || ::chdir(rest.c_str()) == 0;
}

}  // namespace lumivane
