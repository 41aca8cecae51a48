#include "core/wave/field_figures.h"

#include <algorithm>
#include <cmath>

#include "core/parallel/worker_pool.h"
#include "core/wave/focus.h"
#include "core/wave/spot_rays.h"
#include "core/wave/wavefront_map.h"

namespace lumivane {
namespace {

RayCount Total(const std::vector<RayCount>& counts) {
  RayCount total;
  for (const RayCount& count : counts) total += count;
  return total;
}

double RoundToOneDigit(double value) {
  if (!(value > 0) || !std::isfinite(value)) return 0;
  const double scale = std::pow(10.0, std::floor(std::log10(value)));
  return std::round(value / scale) * scale;
}

double RmsOf(const SpotSums& sums) {
  return !(sums.count > 0) ? NAN : std::sqrt(std::max(0.0, sums.A()));
}

}  // namespace

RayCount FieldFigures::SpotRayTotal() const { return Total(spotRays); }
RayCount FieldFigures::WavefrontRayTotal() const { return Total(wavefrontRays); }

std::vector<double> FigureFrequencies(double axialCutoff) {
  std::vector<double> frequencies;
  for (const double fraction : kFigureFrequencyFractions)
    frequencies.push_back(RoundToOneDigit(fraction * axialCutoff));
  return frequencies;
}

FieldFigures ComputeFieldFigures(const ImagedSystem& imaged, const WaveSettings& settings,
                                 const std::vector<double>& frequencies) {
  FieldFigures figures;
  figures.settings = settings;
  for (int k = 0; k < kFigureFields; ++k) figures.field.push_back(k / 10.0);
  const size_t fields = figures.field.size();

  // The MTF of the middle wavelength at every field, spread over the threads; its axial
  // reference says whether the system has an image to measure at all.
  const std::vector<ModulationTransfer> mtfs =
      ComputeMtfSet(imaged, settings, figures.field, {WavelengthBand::kMiddle});
  figures.reference = mtfs.front().reference;
  if (!figures.Made()) return figures;
  figures.axialCutoff = mtfs.front().cutoffFrequency;
  figures.frequency = frequencies.empty() ? FigureFrequencies(figures.axialCutoff) : frequencies;
  figures.tangential.assign(figures.frequency.size(), std::vector<double>(fields, NAN));
  figures.sagittal = figures.tangential;
  figures.mtfRays.resize(fields);
  for (size_t f = 0; f < fields; ++f) {
    const ModulationTransfer& mtf = mtfs[f];
    figures.mtfRays[f] = mtf.rays;
    if (mtf.reference.status != WaveStatus::kOk || mtf.frequency.empty()) continue;
    for (size_t k = 0; k < figures.frequency.size(); ++k) {
      const MtfSample sample = SampleMtf(mtf, figures.frequency[k]);
      figures.tangential[k][f] = sample.tangential;
      figures.sagittal[k][f] = sample.sagittal;
    }
  }

  // The spots and the wavefronts, a field and a band a case.
  constexpr int kBands = 3;
  const int cases = static_cast<int>(fields) * kBands;
  std::vector<SpotSums> sums(cases);
  std::vector<RayCount> spotRays(cases), waveRays(cases);
  std::vector<double> waveRms(cases, NAN);
  SharedWorkerPool().Run(cases, settings.threads, [&](int c) {
    const double field = figures.field[c / kBands];
    const WavelengthBand band = kAllBands[c % kBands];
    spotRays[c] = AddSpotRays(imaged, field, band, settings.gridSize, sums[c]);
    WaveSettings one = settings;
    one.fieldFraction = field;
    one.band = band;
    const WavefrontMap map = ComputeWavefrontMap(imaged, one);
    waveRays[c] = map.rays;
    if (map.reference.status == WaveStatus::kOk && map.rays.failed < map.rays.traced)
      waveRms[c] = map.rmsTiltRemovedWaves;
  });

  for (auto& figure : figures.rmsSpot) figure.assign(fields, NAN);
  for (auto& figure : figures.rmsWavefront) figure.assign(fields, NAN);
  figures.spotRays.resize(fields);
  figures.wavefrontRays.resize(fields);
  const BandWeights& weights = imaged.lens.bandWeights;
  figures.weights = weights;
  for (size_t f = 0; f < fields; ++f) {
    SpotSums all;
    double squares = 0, total = 0;
    for (int b = 0; b < kBands; ++b) {
      const size_t c = f * kBands + b;
      const SpotSums& one = sums[c];
      figures.rmsSpot[b][f] = RmsOf(one);
      figures.rmsWavefront[b][f] = waveRms[c];
      figures.spotRays[f] += spotRays[c];
      figures.wavefrontRays[f] += waveRays[c];
      if (!(weights[b] > 0)) continue;
      squares += weights[b] * waveRms[c] * waveRms[c];
      total += weights[b];
      all.Merge(one, weights[b]);
    }
    figures.rmsSpot[kPolychromatic][f] = RmsOf(all);
    // NaN when a counted band's wavefront is missing: the mean would not be over them all.
    figures.rmsWavefront[kPolychromatic][f] = std::sqrt(squares / total);
  }
  return figures;
}

}  // namespace lumivane
