#include "core/wave/opd_fan.h"

#include <algorithm>

namespace lumivane {

OpdFan ComputeOpdFan(const ImagedSystem& imaged, const WaveSettings& settings, int points) {
  OpdFan fan;
  points = std::max(points, 3);
  for (int k = 0; k < points; ++k) fan.pupil.push_back(-1 + 2.0 * k / (points - 1));
  // Both fans in one trace: the tangential points, then the sagittal ones.
  std::vector<double> px(2 * points, 0.0), py(2 * points, 0.0);
  for (int k = 0; k < points; ++k) {
    py[k] = fan.pupil[k];
    px[points + k] = fan.pupil[k];
  }
  for (int b = 0; b < 3; ++b) {
    WaveSettings one = settings;
    one.band = kAllBands[b];
    const OpticalPathDifferences opd = ComputeOpticalPathDifferences(imaged, one, px, py);
    fan.reference[b] = opd.reference;
    fan.tangential[b].assign(opd.opdWaves.begin(), opd.opdWaves.begin() + points);
    fan.sagittal[b].assign(opd.opdWaves.begin() + points, opd.opdWaves.end());
    fan.tangentialResult[b].assign(opd.traceResult.begin(), opd.traceResult.begin() + points);
    fan.sagittalResult[b].assign(opd.traceResult.begin() + points, opd.traceResult.end());
    // A band whose reference failed traced no ray of its own.
    if (opd.reference.status != WaveStatus::kOk) continue;
    for (int k = 0; k < points; ++k) {
      fan.tangentialRays += {1, opd.traceResult[k] != 0};
      fan.sagittalRays += {1, opd.traceResult[points + k] != 0};
    }
  }
  return fan;
}

}  // namespace lumivane
