#include "paraxial/paraxial_screens.h"

namespace lumivane {

// Not built yet: returns to the menu at once.
void ParaxialRayTracing(Session&) {}

}  // namespace lumivane
