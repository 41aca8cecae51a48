#pragma once
// The table of the Seidel aberration coefficients.

#include "core/seidel/seidel.h"
#include "core/table/table.h"

namespace lumivane {

// The coefficients as the screen shows them (up to 11 surfaces on one screen, a longer table in
// pages of 8 surfaces, each under the invariant and the column head) and as they are printed
// (never paged).  Its notes: the optical invariant, the sums over the surfaces ("Sum") and the
// image-space values ("Image"), or in their place a sentence when the image is at infinity.
Table SeidelTable(const SeidelCoefficients& seidel);

}  // namespace lumivane
