#include "core/files/recovery.h"

#include <sys/stat.h>

#include "core/files/system_file.h"

namespace lumivane {

namespace {

constexpr int kMaxRecoveryFiles = 100;

bool NameTaken(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

}  // namespace

std::string SaveRecoveryFile(const LensSystem& lens, const std::string& startDirectory,
                             std::string& error) {
  // A recovery file from an earlier run is never overwritten: the next free number is taken.
  const std::string stem = startDirectory + "/lumivane-recovery";
  for (int k = 1; k <= kMaxRecoveryFiles; ++k) {
    const std::string path = stem + (k == 1 ? "" : "-" + std::to_string(k)) + ".lens";
    if (NameTaken(path)) continue;
    return SaveSystemFile(path, lens, error) ? path : std::string();
  }
  error = "every recovery file name up to " + stem + "-" + std::to_string(kMaxRecoveryFiles) +
          ".lens is taken";
  return {};
}

}  // namespace lumivane
