#pragma once
// A lens system with its paraxial image located: the one input of every analysis that needs
// the image plane, the stops or the pupils.  It can only be made by ImageSystem, so an analysis
// that takes it cannot be handed a lens whose last separation is stale.

#include "core/lens/lens_system.h"
#include "core/paraxial/paraxial_core.h"

namespace lumivane {

// Where the entrance pupil lies (from surface 1, positive to the right) and its radius.
struct EntrancePupil {
  double entrancePupilPos = 0;
  double entrancePupilRadius = 0;
};

struct ImagedSystem {
  // The lens as given with separation[N] and clrad[N+1] at the located image (WriteImage);
  // unchanged when the image could not be located.
  LensSystem lens;
  ImagePlane image;
  StopsAndPupils stops;  // stops.check kOk when the stops and pupils were found
  EntrancePupil pupil;   // from stops; 0 and 0 when they were not found
};

// Locates the paraxial image of `lens` and finds its stops and pupils.
ImagedSystem ImageSystem(const LensSystem& lens);

}  // namespace lumivane
