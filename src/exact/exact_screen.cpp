#include "exact/exact_screens.h"

namespace lumivane {

// Not built yet: returns to the menu at once.
void ExactRayMenu(Session&) {}

}  // namespace lumivane
