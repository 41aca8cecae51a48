#pragma once
// The pictures of the through-focus figures: against the plane's offset from the system's
// focus, the MTF at the analysis's frequency (tangential, sagittal and the diffraction limit),
// the rms spot radius and the rms wavefront error; and the spot diagram of every plane, side by
// side on one scale.

#include <vector>

#include "core/plot/lens_pictures.h"
#include "core/plot/picture.h"
#include "core/wave/through_focus.h"

namespace lumivane {

// Four pictures, MTF, rms spot, rms wavefront and the spot diagrams, in that order; none when
// there are no planes.
std::vector<Picture> ThroughFocusPictures(const ThroughFocus& tf, const PictureContext& context);

}  // namespace lumivane
