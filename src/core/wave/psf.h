#pragma once
// The point spread function: the squared modulus of the Fourier transform of the pupil
// function A exp(2 pi i W), the pupil grid padded with zeros.

#include <vector>

#include "core/wave/wavefront_map.h"

namespace lumivane {

struct PointSpreadFunction {
  WaveReference reference;
  RayCount rays;  // of the wavefront it is made from: its failed rays pass no light
  int size = 0;   // points across: the pupil grid times the padding
  // The image-plane distance between neighbouring points, in lens units:
  // wavelength * working f-number * gridSize / size.
  double sampleSpacing = 0;
  // Row by row (rows along the meridional direction), the chief ray's image point at
  // (size/2, size/2); scaled so that the aberration-free PSF of the same pupil peaks at 1, so
  // that the peak is about the Strehl ratio.
  std::vector<double> intensity;
  // The energies of the pupil function (sum of A^2) and of the PSF (the sum of |transform|^2
  // over size^2, in the same units): equal by Parseval's theorem.
  double pupilEnergy = 0;
  double psfEnergy = 0;
};

// padding (taken within 1..8) is how many times the pupil grid's width the transform spans:
// 2 samples the PSF at half the pupil's Nyquist spacing.
PointSpreadFunction ComputePsf(const WavefrontMap& map, int padding = 2);

class FourierGrid;
// Puts the pupil function A exp(2 pi i W) of `map` into the middle of `grid`, zeros round it.
void LoadPupilFunction(const WavefrontMap& map, FourierGrid& grid);

}  // namespace lumivane
