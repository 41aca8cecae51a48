#include "lens/lens_screens.h"

namespace lumivane {

// Not built yet: returns to the menu at once.
void ModifySystem(Session&) {}

}  // namespace lumivane
