#pragma once
// Start rays for the trace benchmarks: the lens as its rays see it and rays at 0.7 of the field
// over a square grid of the entrance pupil.

#include "core/exact/batch_trace.h"
#include "core/exact/exact_trace.h"
#include "core/paraxial/imaged_system.h"
#include "core/paraxial/paraxial_core.h"

namespace lumivane::bench_lenses {

// The lens as its rays see it and start rays at 0.7 of the field over a square grid of the
// entrance pupil, the corners outside it left out: side * side * pi/4 rays or so, every one of
// which arrives.
struct StartRays {
  LensSystem lens;
  RayBatch rays;

  StartRays(const LensSystem& system, int side) {
    const ImagedSystem imaged = ImageSystem(system);
    const StopsAndPupils& stops = imaged.stops;
    const bool atInfinity = ObjectAtInfinityByMagnitude(system);
    lens = LensForTrace(imaged.lens, atInfinity, stops.entrancePupilPos);
    ExactRay ray;
    for (int i = 0; i < side; ++i) {
      for (int j = 0; j < side; ++j) {
        const double px = (2.0 * i + 1 - side) / side, py = (2.0 * j + 1 - side) / side;
        if (px * px + py * py > 1) continue;
        SetUpStartRay(lens, atInfinity, stops.entrancePupilPos, 0.7, px * stops.entrancePupilRadius,
                      py * stops.entrancePupilRadius, ray);
        rays.x.push_back(ray.exactX[0]);
        rays.y.push_back(ray.exactY[0]);
        rays.z.push_back(ray.exactZ[0]);
        rays.l.push_back(ray.exactL[0]);
        rays.m.push_back(ray.exactM[0]);
        rays.n.push_back(ray.exactN[0]);
      }
    }
    rays.Resize(rays.x.size());
  }
};

// Ray i of `rays` as the start (entry 0) of a single-ray trace.
inline void LoadStartRay(const RayBatch& rays, size_t i, ExactRay& ray) {
  ray.exactX[0] = rays.x[i];
  ray.exactY[0] = rays.y[i];
  ray.exactZ[0] = rays.z[i];
  ray.exactL[0] = rays.l[i];
  ray.exactM[0] = rays.m[i];
  ray.exactN[0] = rays.n[i];
}

}  // namespace lumivane::bench_lenses
