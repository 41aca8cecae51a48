#pragma once
// The optical path difference fans: the wavefront error along the meridional (tangential) and
// the sagittal diameter of the pupil, at the three wavelengths, each in waves of its own
// wavelength and against its own chief ray.

#include <array>
#include <vector>

#include "core/wave/optical_path.h"

namespace lumivane {

struct OpdFan {
  // The relative pupil coordinate of each point, -1 .. 1.
  std::vector<double> pupil;
  // Indexed by band: 0 short (F), 1 middle (d), 2 long (C).
  std::array<WaveReference, 3> reference;
  std::array<std::vector<double>, 3> tangential;  // py = pupil, px = 0
  std::array<std::vector<double>, 3> sagittal;    // px = pupil, py = 0
  // The verdicts of the rays; a failed ray's OPD is NaN and is not to be drawn.
  std::array<std::vector<int16_t>, 3> tangentialResult;
  std::array<std::vector<int16_t>, 3> sagittalResult;
  // The rays of each fan over the three wavelengths.
  RayCount tangentialRays;
  RayCount sagittalRays;
};

// The fans of settings.fieldFraction over `points` pupil points (at least 3) across the
// diameter; settings.band and gridSize are not read.
OpdFan ComputeOpdFan(const ImagedSystem& imaged, const WaveSettings& settings, int points = 21);

}  // namespace lumivane
