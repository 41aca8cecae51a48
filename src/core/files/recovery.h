#pragma once

#include <string>

#include "core/lens/lens_system.h"

namespace lumivane {

// Saves `lens` in the system file format to the recovery file in `startDirectory`,
// lumivane-recovery.lens (or lumivane-recovery-2.lens and so on when that name is taken, so an
// earlier recovery file is never lost), and returns the file's path; on failure returns an empty
// string and sets `error` to the reason.
std::string SaveRecoveryFile(const LensSystem& lens, const std::string& startDirectory,
                             std::string& error);

}  // namespace lumivane
