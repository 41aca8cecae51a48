#pragma once
// The optimizer's measure of a lens: a short vector of weighted aberrations, one entry for each
// aberration kind whose weight is not zero (in AberrationKind order) and one for the focal
// length when its weight is not zero.  The error function is the sum of their squares.

#include <cstdint>

#include "core/lens/lens_system.h"
#include "core/optimize/linear_solver.h"
#include "core/optimize/optimization_settings.h"

namespace lumivane {

// Fills entries 1..aberrationCount from five real rays traced to the paraxial image plane and
// from the paraxial colour sums of the Seidel table.  Measures the imaged system (ImageSystem)
// and WRITES its image into the lens (WriteImage): the paraxial image distance into
// separation[N] and the image height into clrad[N+1]; nothing else of the lens changes.
//
// A ray that misses a surface or is totally reflected counts with the failure marker (1024 or
// -1024) as its image-plane coordinate, so a failing system measures far worse than a working
// one.  With the marginal ray leaving parallel to the axis (image at infinity) the axial and
// lateral colour entries, which convert to lengths on the image side, are 0.  An afocal system
// has the infinite distance as its focal length.  Returns false, with no entries, when the
// paraxial core cannot handle the system at all.
bool ComputeAberrationVector(LensSystem& lens, const OptimizationSettings& settings,
                             Vector30& aberrationVector, int16_t& aberrationCount);

}  // namespace lumivane
