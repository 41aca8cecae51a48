#pragma once

#include "shell/session.h"

namespace lumivane {

// The file menu: directory, save, load, change directory.
void FileHandling(Session& session);

}  // namespace lumivane
