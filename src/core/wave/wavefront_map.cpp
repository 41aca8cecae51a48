/*
 * Samples the wavefront on a square grid over the pupil and reduces it to error figures.
 * ComputeWavefrontMap gathers the grid points inside the unit circle, gets their path differences
 * in one call, scatters these back into the full grid and then runs ComputeWavefrontStatistics,
 * which reads only the two grids, so it can be run again after they change.
 */
#include "core/wave/wavefront_map.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "core/wave/zernike.h"

namespace lumivane {

// Cell centres, symmetric about 0 and short of the edges: size 4 gives -0.75, -0.25, 0.25, 0.75;
// an odd size has a point at exactly 0.
double GridPupilCoordinate(int index, int size) { return (2.0 * index + 1 - size) / size; }

WavefrontMap ComputeWavefrontMap(const ImagedSystem& imaged, const WaveSettings& settings) {
  WavefrontMap map;
  const int n = std::clamp(settings.gridSize, kMinGridSize, kMaxGridSize);
  map.gridSize = n;
  map.opdWaves.assign(static_cast<size_t>(n) * n, NAN);
  map.amplitude.assign(static_cast<size_t>(n) * n, 0.0);
  std::vector<double> px, py;
  // Grid index of each pupil point, in step with px and py, so that result k finds its cell again.
  std::vector<size_t> where;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const double x = GridPupilCoordinate(i, n), y = GridPupilCoordinate(j, n);
      if (x * x + y * y > 1) continue;
      px.push_back(x);
      py.push_back(y);
      where.push_back(static_cast<size_t>(j) * n + i);
    }
  }
  const OpticalPathDifferences opd = ComputeOpticalPathDifferences(imaged, settings, px, py);
  map.reference = opd.reference;
  // The map goes back with its grid all NaN and zero amplitude, and with its figures and ray
  // counts still at their defaults.
  if (opd.reference.status != WaveStatus::kOk) return map;
  map.rays = opd.rays;
  for (size_t k = 0; k < where.size(); ++k) {
    if (opd.traceResult[k] != 0) continue;
    map.opdWaves[where[k]] = opd.opdWaves[k];
    map.amplitude[where[k]] = 1;
  }
  ComputeWavefrontStatistics(map);
  return map;
}

void ComputeWavefrontStatistics(WavefrontMap& map) {
  double weight = 0, sum = 0, sum2 = 0;
  double lowest = 0, highest = 0;
  bool first = true;
  std::complex<double> phasor = 0;
  for (size_t k = 0; k < map.opdWaves.size(); ++k) {
    const double a = map.amplitude[k];
    // Must come before the sums: points without light hold NaN, and 0 * NaN would turn every sum
    // into NaN.
    if (a == 0) continue;
    const double w = map.opdWaves[k];
    weight += a;
    sum += a * w;
    sum2 += a * w * w;
    phasor += a * std::polar(1.0, 2 * std::numbers::pi * w);
    lowest = first ? w : std::min(lowest, w);
    highest = first ? w : std::max(highest, w);
    first = false;
  }
  if (weight == 0) {
    map.rmsWaves = map.peakToValleyWaves = map.chiefPointIntensity = 0;
    map.rmsTiltRemovedWaves = map.peakToValleyTiltRemovedWaves = 0;
    return;
  }
  const double mean = sum / weight;
  // Rounding can leave the variance of a nearly flat wavefront slightly below 0, which would make
  // the root NaN.
  map.rmsWaves = std::sqrt(std::max(0.0, sum2 / weight - mean * mean));
  map.peakToValleyWaves = highest - lowest;
  // A constant offset in w cancels in the modulus: equal values give 1, while half the weight at 0
  // and half at 0.5 waves gives 0.
  map.chiefPointIntensity = std::norm(phasor / weight);
  // Piston, tilt x and tilt y: the first three terms of either ordering span the plane.
  const ZernikeFit plane = FitZernike(map, ZernikeOrdering::kFringe, 3);
  map.rmsTiltRemovedWaves = plane.residualRmsWaves;
  map.peakToValleyTiltRemovedWaves = plane.residualPeakToValleyWaves;
}

}  // namespace lumivane
