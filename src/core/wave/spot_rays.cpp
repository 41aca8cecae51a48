/*
 * Samples the entrance pupil on a square grid, traces the rays inside its circle to the image
 * surface as one batch, and adds the arrivals to running sums. AddSpotRays prepares the lens once
 * and hands that same lens to PupilGridRays and to the tracer, which overwrites the start rays in
 * place. The sums are added to and not reset, so several calls can build up one spot.
 */
#include "core/wave/spot_rays.h"

#include <cmath>
#include <vector>

#include "core/exact/exact_trace.h"
#include "core/wave/wavefront_map.h"

namespace lumivane {

RayBatch PupilGridRays(const LensSystem& lens, bool objectAtInfinity, double entrancePupilPos,
                       double entrancePupilRadius, double relativeField, int gridSize) {
  RayBatch rays;
  rays.x.reserve(static_cast<size_t>(gridSize) * gridSize);
  ExactRay start;
  for (int j = 0; j < gridSize; ++j) {
    for (int i = 0; i < gridSize; ++i) {
      const double px = GridPupilCoordinate(i, gridSize), py = GridPupilCoordinate(j, gridSize);
      // Points on the rim are kept. With gridSize 4 the coordinates are -0.75, -0.25, 0.25 and
      // 0.75, so the corners (0.5625 + 0.5625 > 1) drop out and 12 rays remain.
      if (px * px + py * py > 1) continue;
      SetUpStartRay(lens, objectAtInfinity, entrancePupilPos, relativeField,
                    px * entrancePupilRadius, py * entrancePupilRadius, start);
      rays.x.push_back(start.exactX[0]);
      rays.y.push_back(start.exactY[0]);
      rays.z.push_back(start.exactZ[0]);
      rays.l.push_back(start.exactL[0]);
      rays.m.push_back(start.exactM[0]);
      rays.n.push_back(start.exactN[0]);
    }
  }
  rays.traceResult.assign(rays.x.size(), 0);
  return rays;
}

RayCount AddSpotRays(const ImagedSystem& imaged, double relativeField, WavelengthBand band,
                     int gridSize, SpotSums& sums) {
  const bool atInfinity = ObjectAtInfinityByMagnitude(imaged.lens);
  const LensSystem lens = LensForTrace(imaged, atInfinity);
  RayBatch rays =
      PupilGridRays(lens, atInfinity, imaged.pupil.entrancePupilPos,
                    std::fabs(imaged.pupil.entrancePupilRadius), relativeField, gridSize);
  TraceExactBatch(lens, IndexArray(lens, band), rays);
  RayCount count;
  count.traced = static_cast<int>(rays.size());
  for (size_t k = 0; k < rays.size(); ++k) {
    // A ray with n of 0 runs parallel to the image plane and has no finite slope, so it counts as
    // failed before the divisions below.
    if (rays.traceResult[k] != 0 || rays.n[k] == 0) {
      ++count.failed;
      continue;
    }
    sums.Add(rays.x[k], rays.y[k], rays.l[k] / rays.n[k], rays.m[k] / rays.n[k]);
  }
  return count;
}

}  // namespace lumivane
