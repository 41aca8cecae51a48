/*
 * Picks a free lumivane-recovery name in a directory, passes the full path to a writer and returns
 * the path that was written. The public overloads all end in the same one-directory helper,
 * differing in the writer they supply and in whether they stop at one directory or go through a
 * list. A lens is written as a system file with the extension .lens; other formats bring their own
 * writer. An empty returned path means failure, with the reason in the error string.
 */
#include "core/files/recovery.h"

#include <algorithm>

#include "core/files/system_file.h"
#include "platform/files.h"

namespace lumivane {

namespace {

constexpr int kMaxRecoveryFiles = 100;

}  // namespace

namespace {

std::string SaveRecoveryFileIn(std::string_view extension, const RecoveryWriter& write,
                               const std::string& directory, std::string& error) {
  // A recovery file from an earlier run is never overwritten: the next free number is taken.
  const std::string stem = directory + "/lumivane-recovery";
  // The first name has no number and the later ones run from -2 to -100, so k = 1 gives
  // lumivane-recovery.lens and k = 2 gives lumivane-recovery-2.lens.
  for (int k = 1; k <= kMaxRecoveryFiles; ++k) {
    const std::string path =
        stem + (k == 1 ? "" : "-" + std::to_string(k)) + std::string(extension);
    if (NameTaken(path)) continue;
    // A failed write ends the search in this directory: only a taken name moves on to the next
    // number.
    return write(path, error) ? path : std::string();
  }
  error = "every recovery file name up to " + stem + "-" + std::to_string(kMaxRecoveryFiles) +
          std::string(extension) + " is taken";
  return {};
}

bool WriteSystemFile(const LensSystem& lens, const std::string& path, std::string& error) {
  return SaveSystemFile(path, lens, error);
}

}  // namespace

std::string SaveRecoveryFile(const LensSystem& lens, const std::string& directory,
                             std::string& error) {
  return SaveRecoveryFileIn(
      ".lens",
      [&lens](const std::string& path, std::string& e) { return WriteSystemFile(lens, path, e); },
      directory, error);
}

std::string SaveRecoveryFile(std::string_view extension, const RecoveryWriter& write,
                             std::span<const std::string> directories, std::string& error) {
  std::string reasons;
  for (const std::string& directory : directories) {
    std::string reason;
    const std::string path = SaveRecoveryFileIn(extension, write, directory, reason);
    // Reasons gathered from earlier directories are dropped here, so `error` is left as it was on
    // success.
    if (!path.empty()) return path;
    if (!reasons.empty()) reasons += "; ";
    reasons += directory + ": " + reason;
  }
  // No reasons can only mean that the list of directories was empty, since each failed directory
  // adds one.
  error = reasons.empty() ? "no directory to save it in" : reasons;
  return {};
}

std::string SaveRecoveryFile(const LensSystem& lens, std::span<const std::string> directories,
                             std::string& error) {
  return SaveRecoveryFile(
      ".lens",
      [&lens](const std::string& path, std::string& e) { return WriteSystemFile(lens, path, e); },
      directories, error);
}

std::vector<std::string> RecoveryDirectories(const std::string& startDirectory) {
  std::vector<std::string> directories;
  for (const std::string& directory : {startDirectory, HomeDirectory(), TemporaryDirectory()}) {
    // Paths are compared as text, and the linear search keeps the order of preference that a
    // sorted set would lose.
    if (!directory.empty() &&
        std::find(directories.begin(), directories.end(), directory) == directories.end()) {
      directories.push_back(directory);
    }
  }
  return directories;
}

}  // namespace lumivane
