#pragma once
// The batched trace of a system with aspheric surfaces, ray by ray: TraceExactRay for each ray,
// its results laid out as the batched trace lays out its own (core/exact/batch_trace.h), the
// rays spread over the cores the same way.

#include "core/exact/batch_trace.h"

namespace lumivane {

void TraceBatchRayByRay(const LensSystem& lens, const SurfaceArray& indexSet, const RayArrays& rays,
                        SurfacePoints* points, int threads, BatchOutputs outputs);

}  // namespace lumivane
