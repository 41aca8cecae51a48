#pragma once
// The working f-numbers of one object point from real rays, tangential and sagittal.
//
// The image of a point is the Fourier transform of the pupil function written over the
// direction cosines of the rays in image space: a plane wave of direction cosines (L, M)
// has the phase 2 pi n (L x + M y) / lambda at the point (x, y) of the image plane.  Where the
// direction cosines run linearly over the pupil, a relative pupil coordinate py of -1..1
// spans M(+1) - M(-1), and the image's scale in y is that of a pupil of working f-number
// 1 / (n |M(+1) - M(-1)|), across likewise with L and px.  On the axis this is
// 1 / (2 n sin u') of the real marginal ray; off the axis it holds the pupil's distortion
// and the obliquity of the beam to the image plane (the tangential f-number of a beam that
// meets the plane at the angle theta grows about as 1 / cos theta).  The rim rays are traced
// as the program traces every ray of the pupil.

#include "core/exact/exact_trace.h"
#include "core/wave/optical_path.h"

namespace lumivane {

struct RealFNumbers {
  double tangential = 0;  // from the rim rays py = +-1, px = 0
  double sagittal = 0;    // from px = +-1, py = 0
};

// The f-numbers of the object point `fieldFraction` in the lens `traceLens` (as LensForTrace
// gives it) with the index set `index`, the entrance pupil of radius `pupilRadius` at
// `pupilPos` from surface 1.  Where a rim ray fails, a pair of rays nearer the centre (3/4,
// 1/2, 1/4 of the pupil) stands for it, its span scaled to the rim; 0 where none passes.
RealFNumbers TraceWorkingFNumbers(const LensSystem& traceLens, const SurfaceArray& index,
                                  bool objectAtInfinity, double pupilPos, double pupilRadius,
                                  double fieldFraction);

// The f-numbers that set the scale of the PSF and MTF in each direction: the real ones, or
// the paraxial working f-number where the real one could not be found.
double TangentialFNumber(const WaveReference& reference);
double SagittalFNumber(const WaveReference& reference);

}  // namespace lumivane
