#pragma once
// Start rays for the trace benchmarks: the lens as its rays see it and rays at 0.7 of the field
// over a square grid of the entrance pupil.

#include "core/exact/batch_trace.h"
#include "core/exact/exact_trace.h"
#include "core/paraxial/imaged_system.h"
#include "core/paraxial/paraxial_core.h"
#include "core/wave/spot_rays.h"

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
    rays = PupilGridRays(lens, atInfinity, stops.entrancePupilPos, stops.entrancePupilRadius, 0.7,
                         side);
  }
};

}  // namespace lumivane::bench_lenses
