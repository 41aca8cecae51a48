#include "files/file_screens.h"

namespace lumivane {

// Not built yet: returns to the menu at once.
void FileHandling(Session&) {}

}  // namespace lumivane
