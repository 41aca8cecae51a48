#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/lens/lens_system.h"

namespace lumivane {

// Saves `lens` in the system file format to the recovery file in `directory`,
// lumivane-recovery.lens (or lumivane-recovery-2.lens and so on when that name is taken, so an
// earlier recovery file is never lost), and returns the file's path; on failure returns an empty
// string and sets `error` to the reason.  Like every system file it keeps a catalogue glass as
// its nd and V and no wavelengths: the program saves such a system with SaveRecoveryLens
// (core/prescription/lens_disk.h), which writes a text prescription instead.
std::string SaveRecoveryFile(const LensSystem& lens, const std::string& directory,
                             std::string& error);

// The same, trying each directory in turn until one takes the file.  On failure `error` gives
// the reason of each directory, "directory: reason" separated by "; ".
std::string SaveRecoveryFile(const LensSystem& lens, std::span<const std::string> directories,
                             std::string& error);

// Writes a file to `path`, or says why not.
using RecoveryWriter = std::function<bool(const std::string& path, std::string& error)>;
// The recovery file in another format: lumivane-recovery`extension` (or -2 and so on), written
// by `write`, in the first of `directories` that takes it.
std::string SaveRecoveryFile(std::string_view extension, const RecoveryWriter& write,
                             std::span<const std::string> directories, std::string& error);

// Where a recovery file may go, in this order: the start directory, the home directory, the
// temporary directory (those that are known, each once).
std::vector<std::string> RecoveryDirectories(const std::string& startDirectory);

}  // namespace lumivane
