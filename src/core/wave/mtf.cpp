#include "core/wave/mtf.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/parallel/worker_pool.h"
#include "core/wave/fourier.h"
#include "core/wave/working_f_number.h"

namespace lumivane {

namespace {

// The value of a curve sampled at `frequency` (ascending) at f, straight between samples and 0
// beyond the last.
double InterpolateCurve(const std::vector<double>& frequency, const std::vector<double>& value,
                        double f) {
  if (frequency.empty() || value.size() < frequency.size() || f > frequency.back()) return 0;
  const auto above = std::lower_bound(frequency.begin(), frequency.end(), f);
  if (above == frequency.begin()) return value.front();
  const size_t k = above - frequency.begin();
  const double span = frequency[k] - frequency[k - 1];
  const double w = span > 0 ? (f - frequency[k - 1]) / span : 0;
  return value[k - 1] + w * (value[k] - value[k - 1]);
}

}  // namespace

bool CutoffsDiffer(const ModulationTransfer& mtf) {
  return std::fabs(mtf.tangentialCutoff - mtf.sagittalCutoff) >
         1e-9 * std::max(mtf.tangentialCutoff, mtf.sagittalCutoff);
}

double DiffractionLimitedMtf(double nu) {
  if (!(nu < 1)) return 0;
  nu = std::max(nu, 0.0);
  return 2 / std::numbers::pi * (std::acos(nu) - nu * std::sqrt(1 - nu * nu));
}

ModulationTransfer ComputeMtf(const WavefrontMap& map) {
  ModulationTransfer mtf;
  mtf.reference = map.reference;
  mtf.rays = map.rays;
  if (map.reference.status != WaveStatus::kOk || map.gridSize == 0) return mtf;
  const int n = map.gridSize;
  std::vector<std::complex<double>> pupil(static_cast<size_t>(n) * n);
  for (size_t k = 0; k < pupil.size(); ++k) {
    if (map.amplitude[k] != 0)
      pupil[k] = std::polar(map.amplitude[k], 2 * std::numbers::pi * map.opdWaves[k]);
  }
  // A shift along the columns (py, the rows' index) is a frequency in the meridional
  // direction.
  const std::vector<std::complex<double>> tangential = AxisAutocorrelation(pupil, n, true);
  const std::vector<std::complex<double>> sagittal = AxisAutocorrelation(pupil, n, false);
  const double zero = std::abs(tangential[0]);
  const double lambda = map.reference.wavelength;
  mtf.tangentialCutoff = 1 / (lambda * TangentialFNumber(map.reference));
  mtf.sagittalCutoff = 1 / (lambda * SagittalFNumber(map.reference));
  mtf.cutoffFrequency = std::max(mtf.tangentialCutoff, mtf.sagittalCutoff);
  // Each direction on its own frequencies, k / n of its cutoff.
  std::vector<double> tangentialFrequency, sagittalFrequency, tangentialValue, sagittalValue;
  for (int k = 0; k <= n; ++k) {
    const double nu = static_cast<double>(k) / n;
    tangentialFrequency.push_back(nu * mtf.tangentialCutoff);
    sagittalFrequency.push_back(nu * mtf.sagittalCutoff);
    tangentialValue.push_back(zero > 0 ? std::abs(tangential[k]) / zero : 0);
    sagittalValue.push_back(zero > 0 ? std::abs(sagittal[k]) / zero : 0);
  }
  // With cutoffs alike to rounding (on the axis) both curves keep their own samples.
  const bool differ = CutoffsDiffer(mtf);
  const bool tangentialEnds = mtf.tangentialCutoff >= mtf.sagittalCutoff;
  mtf.frequency = tangentialEnds ? tangentialFrequency : sagittalFrequency;
  for (int k = 0; k <= n; ++k) {
    const double f = mtf.frequency[k];
    mtf.tangential.push_back(tangentialEnds || !differ
                                 ? tangentialValue[k]
                                 : InterpolateCurve(tangentialFrequency, tangentialValue, f));
    mtf.sagittal.push_back(tangentialEnds && differ
                               ? InterpolateCurve(sagittalFrequency, sagittalValue, f)
                               : sagittalValue[k]);
    mtf.diffractionLimit.push_back(DiffractionLimitedMtf(f / mtf.tangentialCutoff));
    mtf.sagittalDiffractionLimit.push_back(DiffractionLimitedMtf(f / mtf.sagittalCutoff));
  }
  return mtf;
}

ModulationTransfer ComputeMtf(const ImagedSystem& imaged, const WaveSettings& settings) {
  return ComputeMtf(ComputeWavefrontMap(imaged, settings));
}

namespace {}  // namespace

MtfSample SampleMtf(const ModulationTransfer& mtf, double frequency) {
  return {frequency, InterpolateCurve(mtf.frequency, mtf.tangential, frequency),
          InterpolateCurve(mtf.frequency, mtf.sagittal, frequency),
          InterpolateCurve(mtf.frequency, mtf.diffractionLimit, frequency),
          InterpolateCurve(mtf.frequency, mtf.sagittalDiffractionLimit, frequency)};
}

ModulationTransfer ComputePolychromaticMtf(const ImagedSystem& imaged, const WaveSettings& settings,
                                           const BandWeights& weights) {
  std::array<ModulationTransfer, 3> band;
  SharedWorkerPool().Run(3, settings.threads, [&](int b) {
    WaveSettings one = settings;
    one.band = kAllBands[b];
    band[b] = ComputeMtf(imaged, one);
  });
  ModulationTransfer poly;
  poly.weights = weights;
  poly.reference = band[1].reference;
  double totalWeight = 0;
  for (int b = 0; b < 3; ++b) {
    if (band[b].reference.status != WaveStatus::kOk) {
      poly.reference = band[b].reference;
      return poly;
    }
    if (weights[b] > 0) {
      totalWeight += weights[b];
      poly.cutoffFrequency = std::max(poly.cutoffFrequency, band[b].cutoffFrequency);
      poly.tangentialCutoff = std::max(poly.tangentialCutoff, band[b].tangentialCutoff);
      poly.sagittalCutoff = std::max(poly.sagittalCutoff, band[b].sagittalCutoff);
      poly.rays += band[b].rays;
    }
  }
  if (totalWeight == 0) return poly;
  const int n = static_cast<int>(band[1].frequency.size()) - 1;
  for (int k = 0; k <= n; ++k) {
    const double f = poly.cutoffFrequency * k / n;
    double t = 0, s = 0, limit = 0, sagittalLimit = 0;
    for (int b = 0; b < 3; ++b) {
      if (!(weights[b] > 0)) continue;
      t += weights[b] * InterpolateCurve(band[b].frequency, band[b].tangential, f);
      s += weights[b] * InterpolateCurve(band[b].frequency, band[b].sagittal, f);
      limit += weights[b] * DiffractionLimitedMtf(f / band[b].tangentialCutoff);
      sagittalLimit += weights[b] * DiffractionLimitedMtf(f / band[b].sagittalCutoff);
    }
    poly.frequency.push_back(f);
    poly.tangential.push_back(t / totalWeight);
    poly.sagittal.push_back(s / totalWeight);
    poly.diffractionLimit.push_back(limit / totalWeight);
    poly.sagittalDiffractionLimit.push_back(sagittalLimit / totalWeight);
  }
  return poly;
}

ModulationTransfer ComputePolychromaticMtf(const ImagedSystem& imaged,
                                           const WaveSettings& settings) {
  return ComputePolychromaticMtf(imaged, settings, imaged.lens.bandWeights);
}

std::vector<ModulationTransfer> ComputeMtfSet(const ImagedSystem& imaged,
                                              const WaveSettings& settings,
                                              const std::vector<double>& fields,
                                              const std::vector<WavelengthBand>& bands) {
  std::vector<ModulationTransfer> result(fields.size() * bands.size());
  SharedWorkerPool().Run(static_cast<int>(result.size()), settings.threads, [&](int c) {
    WaveSettings one = settings;
    one.fieldFraction = fields[c / bands.size()];
    one.band = bands[c % bands.size()];
    result[c] = ComputeMtf(imaged, one);
  });
  return result;
}

}  // namespace lumivane
