#include "optimize/optimization_screens.h"

namespace lumivane {

// Not built yet: returns to the menu at once.
void OptimizationMenu(Session&) {}

}  // namespace lumivane
