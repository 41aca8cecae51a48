#pragma once
// The point spread function: the squared modulus of the Fourier transform of the pupil
// function A exp(2 pi i W), the pupil grid padded with zeros; its Strehl ratio, the peak found
// between the samples; and the polychromatic PSF, the three wavelengths' PSFs summed on one
// sampling.

#include <array>
#include <vector>

#include "core/wave/wavefront_map.h"

namespace lumivane {

// At least this many samples of the PSF per Airy radius 1.22 lambda N, in each direction.
inline constexpr double kPsfSamplesPerAiryRadius = 4;

// The points across the transform of a pupil grid of `gridSize` points: the sample spacing is
// lambda N gridSize / size in each direction (N the working f-number of that direction) and
// the Airy radius 1.22 lambda N, so 1.22 size / gridSize samples fall on the Airy radius
// whatever the f-number: size is the smallest even product of 2, 3, 5 and 7 (which FFTW
// transforms fast) of at least kPsfSamplesPerAiryRadius / 1.22 gridSize.  3360 for a grid of
// 1024: a transform of 181 MB and an image of 90 MB.
int PsfTransformSize(int gridSize);

struct PointSpreadFunction {
  WaveReference reference;
  RayCount rays;  // of the wavefront it is made from: its failed rays pass no light
  int size = 0;   // points across: the pupil grid padded
  // The image-plane distances between neighbouring points, in lens units, across (x, along a
  // row: wavelength * sagittal f-number * gridSize / size) and in the meridional direction
  // (y, from row to row, with the tangential f-number).
  double sampleSpacingX = 0;
  double sampleSpacingY = 0;
  // Row by row (rows along the meridional direction), the chief ray's image point at
  // (size/2, size/2); scaled so that the aberration-free PSF of the same pupil peaks at 1.
  std::vector<double> intensity;
  // The energies of the pupil function (sum of A^2) and of the PSF (the sum of |transform|^2
  // over size^2, in the same units): equal by Parseval's theorem.  For the polychromatic PSF
  // the sums over the three wavelengths.
  double pupilEnergy = 0;
  double psfEnergy = 0;
  // The Strehl ratio: the PSF's highest value against the peak of the same pupil without
  // aberration (its amplitude, no phase), found between the samples by Newton's method on the
  // pupil's Fourier integral summed directly, from the highest sample; and where that peak
  // lies from the chief ray's image point, in lens units.
  double strehlRatio = 0;
  double peakX = 0;
  double peakY = 0;
  // Marechal's estimate exp(-(2 pi sigma)^2), sigma the rms wavefront error with piston and
  // tilt removed (the map's rmsTiltRemovedWaves) (for the polychromatic PSF the bands' estimates
  // weighted as their peaks).
  double marechalStrehl = 0;
  // The highest of the samples, against the same peak.
  double highestSample = 0;
  bool polychromatic = false;
  BandWeights weights = kEqualWeights;  // how the wavelengths were weighted, when polychromatic
};

// The PSF sampled at kPsfSamplesPerAiryRadius per Airy radius (PsfTransformSize).  The sums of
// the Strehl ratio's search and the passes over the image run over the shared worker pool, in
// parts that do not depend on the number of threads, so neither do the numbers.  The transform
// grid of the last PSF is kept for the next one of its size, when it is of at most 1024 x 1024
// points (16 MB; 11 MB for a pupil grid of 256).
PointSpreadFunction ComputePsf(const WavefrontMap& map);
// padding (taken within 1..8) is how many times the pupil grid's width the transform spans.
PointSpreadFunction ComputePsf(const WavefrontMap& map, int padding);

// The polychromatic PSF of settings.fieldFraction: the PSFs of the three wavelengths (short,
// middle, long) with `weights`, each holding the same energy times its weight, summed on the
// sampling of the middle wavelength's PSF (the others read off between their samples) and
// scaled so that the same sum without aberration peaks at 1; its Strehl ratio is the peak of
// the sum.  reference is the middle wavelength's.  settings.band is not read.  Without
// `weights`, the system's own.
PointSpreadFunction ComputePolychromaticPsf(const ImagedSystem& imaged,
                                            const WaveSettings& settings,
                                            const BandWeights& weights);
PointSpreadFunction ComputePolychromaticPsf(const ImagedSystem& imaged,
                                            const WaveSettings& settings);

class FourierGrid;
// Puts the pupil function A exp(2 pi i W) of `map` into the middle of `grid`, zeros round it.
void LoadPupilFunction(const WavefrontMap& map, FourierGrid& grid);

}  // namespace lumivane
