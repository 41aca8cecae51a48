#include "seidel/seidel_screens.h"

namespace lumivane {

// Not built yet: returns to the menu at once.
void ShowSeidelCoefficients(Session&) {}

}  // namespace lumivane
