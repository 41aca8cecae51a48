#pragma once
// What the paraxial screens keep while they are open.  Each screen resets its part on entry;
// the values live here so that the menu position and the arbitrary ray can be inspected.

#include <cstdint>

namespace lumivane {

struct ParaxialState {
  int16_t paraxialMenuChoice = 1;  // the highlighted item of the paraxial menu
  // The arbitrary paraxial ray: start surface, height on it and slope angle after it.
  int16_t startSurface = 0;
  double startHeight = 0;
  double startSlope = 0.1;
};

}  // namespace lumivane
