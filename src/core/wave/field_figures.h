#pragma once
// Figures of the image against field: at relative fields 0, 0.1, ..., 1 the rms radius of the
// spot about its centroid (geometric, from a square grid of rays over the entrance pupil), the
// rms wavefront error with piston and tilt removed, each at the three wavelengths and over
// them together, and the MTF, tangential and sagittal, at a few frequencies at the middle
// wavelength.  Everything at the system's image surface, its focus shift applied.
//
// Polychromatic, the spot is the rays of the three wavelengths together about their one
// centroid, and the wavefront error the root of the mean of the three squares, each wavelength
// counted with the system's weight (LensSystem::bandWeights).

#include <array>
#include <vector>

#include "core/paraxial/imaged_system.h"
#include "core/wave/mtf.h"
#include "core/wave/optical_path.h"

namespace lumivane {

// The fields of the figures, as the program's field tables step them.
inline constexpr int kFigureFields = 11;
// The frequencies the figures choose themselves, as fractions of the on-axis cutoff of the
// middle wavelength (each rounded to one significant digit in cycles per lens unit).
inline constexpr double kFigureFrequencyFractions[3] = {0.10, 0.25, 0.50};
// The most frequencies the MTF figures take at once: two columns each, and 80 columns hold
// three.
inline constexpr size_t kMaxFigureFrequencies = 3;
// The index of the polychromatic figure beside the three bands (short, middle, long).
inline constexpr int kPolychromatic = 3;

// The three figures, each a table and a picture.
enum class FieldFigure : int8_t { kSpot, kWavefront, kMtf };

struct FieldFigures {
  // The grid and unit used; fieldFraction and band are not read.
  WaveSettings settings;
  // The reference of the middle wavelength on the axis: a status other than kOk (no paraxial
  // image, an afocal system, the chief ray lost) leaves every figure empty.
  WaveReference reference;
  std::vector<double> field;  // 0, 0.1, ..., 1
  // [short, middle, long, polychromatic][field]; NaN where no ray arrived or no wavefront
  // could be made.  Spot radii in lens units, wavefront errors in waves.
  std::array<std::vector<double>, 4> rmsSpot;
  std::array<std::vector<double>, 4> rmsWavefront;
  // The wavelengths' weights in the polychromatic figures (the system's).
  BandWeights weights = kEqualWeights;
  // The rays of the spots (of the three bands) and of the wavefronts, field by field.
  std::vector<RayCount> spotRays;
  std::vector<RayCount> wavefrontRays;
  // The cutoff 1 / (lambda N) of the middle wavelength on the axis (the larger of its two
  // directions), cycles per lens unit; the frequencies of the MTF figures, and at each of them
  // [frequency][field] the tangential and the sagittal MTF (NaN where none could be made).
  double axialCutoff = 0;
  std::vector<double> frequency;
  std::vector<std::vector<double>> tangential;
  std::vector<std::vector<double>> sagittal;
  std::vector<RayCount> mtfRays;

  bool Made() const { return reference.status == WaveStatus::kOk; }
  RayCount SpotRayTotal() const;
  RayCount WavefrontRayTotal() const;
};

// The round frequencies the figures use by themselves for an axial cutoff: each fraction of
// kFigureFrequencyFractions of it to one significant digit.
std::vector<double> FigureFrequencies(double axialCutoff);

// The figures of `imaged` on the grid and in the unit of `settings` (settings.threads at most),
// the MTF at `frequencies` (cycles per lens unit), or at FigureFrequencies when it is empty.
FieldFigures ComputeFieldFigures(const ImagedSystem& imaged, const WaveSettings& settings,
                                 const std::vector<double>& frequencies = {});

}  // namespace lumivane
