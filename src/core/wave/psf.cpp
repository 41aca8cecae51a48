#include "core/wave/psf.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/wave/fourier.h"

namespace lumivane {

void LoadPupilFunction(const WavefrontMap& map, FourierGrid& grid) {
  grid.Clear();
  const int n = map.gridSize;
  const int offset = (grid.size() - n) / 2;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const size_t k = static_cast<size_t>(j) * n + i;
      if (map.amplitude[k] == 0) continue;
      grid.at(offset + j, offset + i) =
          std::polar(map.amplitude[k], 2 * std::numbers::pi * map.opdWaves[k]);
    }
  }
}

PointSpreadFunction ComputePsf(const WavefrontMap& map, int padding) {
  PointSpreadFunction psf;
  psf.reference = map.reference;
  psf.rays = map.rays;
  if (map.reference.status != WaveStatus::kOk || map.gridSize == 0) return psf;
  const int n = map.gridSize;
  const int m = n * std::clamp(padding, 1, 8);
  psf.size = m;
  psf.sampleSpacing = map.reference.wavelength * map.reference.workingFNumber * n / m;
  FourierGrid grid(m);
  LoadPupilFunction(map, grid);
  double amplitudeSum = 0;
  for (size_t k = 0; k < map.amplitude.size(); ++k) {
    amplitudeSum += map.amplitude[k];
    psf.pupilEnergy += map.amplitude[k] * map.amplitude[k];
  }
  grid.Forward();
  psf.intensity.assign(static_cast<size_t>(m) * m, 0.0);
  // The transform has frequency 0 at index 0: move it to the middle.  The aberration-free
  // peak is (sum of A)^2.
  const double scale = amplitudeSum > 0 ? 1 / (amplitudeSum * amplitudeSum) : 0;
  double total = 0;
  for (int j = 0; j < m; ++j) {
    for (int i = 0; i < m; ++i) {
      const double power = std::norm(grid.at(j, i));
      total += power;
      psf.intensity[static_cast<size_t>((j + m / 2) % m) * m + (i + m / 2) % m] = power * scale;
    }
  }
  psf.psfEnergy = total / (static_cast<double>(m) * m);
  return psf;
}

}  // namespace lumivane
