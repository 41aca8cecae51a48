#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/lens/lens_system.h"

namespace lumivane {

// Saves `lens` in the system file format to the recovery file in `directory`,
// lumivane-recovery.lens (or lumivane-recovery-2.lens and so on when that name is taken, so an
// earlier recovery file is never lost), and returns the file's path; on failure returns an empty
// string and sets `error` to the reason.  Like every system file it keeps a catalogue glass as
// its nd and V (KeepsGlasses, core/prescription/lens_format.h): enough to rebuild the lens with
// its colour at F, d and C.
std::string SaveRecoveryFile(const LensSystem& lens, const std::string& directory,
                             std::string& error);

// The same, trying each directory in turn until one takes the file.  On failure `error` gives
// the reason of each directory, "directory: reason" separated by "; ".
std::string SaveRecoveryFile(const LensSystem& lens, std::span<const std::string> directories,
                             std::string& error);

// Where a recovery file may go, in this order: the start directory, the home directory, the
// temporary directory (those that are known, each once).
std::vector<std::string> RecoveryDirectories(const std::string& startDirectory);

}  // namespace lumivane
