#pragma once
// The diffraction MTF: the modulus of the optical transfer function, the autocorrelation of
// the pupil function, along the meridional (tangential) and the sagittal direction, from 0 to
// the cutoff frequency 1 / (wavelength * working f-number), beside the diffraction limit.

#include <array>
#include <vector>

#include "core/wave/wavefront_map.h"

namespace lumivane {

// The MTF of an aberration-free circular pupil at nu, the frequency over the cutoff (0..1):
// (2/pi)(acos nu - nu sqrt(1 - nu^2)); 0 beyond the cutoff.
double DiffractionLimitedMtf(double nu);

struct ModulationTransfer {
  WaveReference reference;
  // The rays of the wavefront (of all three for the polychromatic MTF); the failed ones pass
  // no light.
  RayCount rays;
  // 1 / (wavelength * working f-number) of each direction, the real f-numbers of the field
  // (core/wave/working_f_number.h), in cycles per lens unit; cutoffFrequency the larger, where
  // the frequencies end.
  double tangentialCutoff = 0;
  double sagittalCutoff = 0;
  double cutoffFrequency = 0;
  std::vector<double> frequency;   // cycles per lens unit, 0 .. cutoffFrequency
  std::vector<double> tangential;  // for bars across the meridional direction
  std::vector<double> sagittal;
  // How the three wavelengths were weighted, for the polychromatic MTF.
  BandWeights weights = kEqualWeights;
  // The MTF of the same pupil without aberration in each direction: the limit of the
  // tangential curve, and of the sagittal one (the same on the axis).
  std::vector<double> diffractionLimit;
  std::vector<double> sagittalDiffractionLimit;
};

// Whether the two directions' cutoffs differ (off the axis), so that each has its own
// diffraction limit to show.
bool CutoffsDiffer(const ModulationTransfer& mtf);

// The MTF at one frequency (cycles per lens unit), read off the computed curves straight
// between their frequencies; 0 beyond the last.
struct MtfSample {
  double frequency = 0;
  double tangential = 0;
  double sagittal = 0;
  double diffractionLimit = 0;
  double sagittalDiffractionLimit = 0;
};
MtfSample SampleMtf(const ModulationTransfer& mtf, double frequency);

// The MTF of a wavefront map, at gridSize + 1 frequencies: a shift of the pupil grid by k
// points is the frequency k / gridSize of the cutoff of its direction; the direction whose
// cutoff is the lower is read off its own frequencies (straight between them) at those of
// the other.
ModulationTransfer ComputeMtf(const WavefrontMap& map);

// Traces the wavefront of `settings` and takes its MTF.
ModulationTransfer ComputeMtf(const ImagedSystem& imaged, const WaveSettings& settings);

// The polychromatic MTF: each band's MTF (at its own cutoff) weighted over the three
// wavelengths, on frequencies 0 .. the largest cutoff (that of the shortest wavelength with any
// weight); the diffraction limit weighted the same way.  settings.band is not read.  Without
// `weights`, the system's own.
ModulationTransfer ComputePolychromaticMtf(const ImagedSystem& imaged, const WaveSettings& settings,
                                           const BandWeights& weights);
ModulationTransfer ComputePolychromaticMtf(const ImagedSystem& imaged,
                                           const WaveSettings& settings);

// The MTF of each field of `fields` at each band of `bands` (field-major), the cases spread
// over the threads (settings.threads of them at most).
std::vector<ModulationTransfer> ComputeMtfSet(const ImagedSystem& imaged,
                                              const WaveSettings& settings,
                                              const std::vector<double>& fields,
                                              const std::vector<WavelengthBand>& bands);

}  // namespace lumivane
