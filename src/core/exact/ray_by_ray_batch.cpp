#include "core/exact/ray_by_ray_batch.h"

#include <algorithm>

#include "core/parallel/worker_pool.h"

namespace lumivane {
namespace {

void TraceOne(const LensSystem& lens, const SurfaceArray& indexSet, const RayArrays& rays,
              SurfacePoints* points, bool imageOnly, size_t r, ExactRay& ray) {
  CopyStartRay(rays, r, ray);
  TraceExactRay(lens, indexSet, ray);
  const int last = std::clamp<int>(lens.lastSurface, 0, kMaxLastSurface);
  const int result = ray.traceResult;
  // The last point reached and the direction after it, as the batched trace leaves them.
  int point, direction;
  if (result == 0) {
    point = last + 1, direction = last;
  } else if (result > 0) {
    point = direction = result - 1;
  } else {
    point = -result, direction = -result - 1;
  }
  rays.x[r] = ray.exactX[point];
  rays.y[r] = ray.exactY[point];
  rays.traceResult[r] = static_cast<int16_t>(result);
  if (!imageOnly) {
    rays.z[r] = ray.exactZ[point];
    rays.l[r] = ray.exactL[direction];
    rays.m[r] = ray.exactM[direction];
    rays.n[r] = ray.exactN[direction];
  }
  if (rays.opticalPath) {
    // From each point to the next, in the frame of the first: the axial distance over the
    // axial direction cosine, in the medium between.
    double path = 0;
    for (int k = 1; k <= point; ++k)
      path += indexSet[k - 1] *
              ((lens.separation[k - 1] - ray.exactZ[k - 1] + ray.exactZ[k]) / ray.exactN[k - 1]);
    rays.opticalPath[r] = path;
  }
  if (points) {
    for (int k = 0; k < points->surfaceCount; ++k) {
      const int at = std::min(k, point);
      const size_t index = points->Index(k, r);
      points->x[index] = ray.exactX[at];
      points->y[index] = ray.exactY[at];
      points->z[index] = ray.exactZ[at];
    }
  }
}

}  // namespace

void TraceBatchRayByRay(const LensSystem& lens, const SurfaceArray& indexSet, const RayArrays& rays,
                        SurfacePoints* points, int threads, BatchOutputs outputs) {
  const bool imageOnly = outputs == BatchOutputs::kImagePoints;
  const size_t count = rays.count;
  if (points) {
    points->rayCount = count;
    points->surfaceCount = std::clamp<int>(lens.lastSurface, 0, kMaxLastSurface) + 2;
    for (auto* a : {&points->x, &points->y, &points->z}) a->resize(points->surfaceCount * count);
  }
  auto range = [&](size_t begin, size_t end) {
    ExactRay ray;
    for (size_t r = begin; r < end; ++r) TraceOne(lens, indexSet, rays, points, imageOnly, r, ray);
  };
  // Rays through aspheres cost a few times a sphere's: a quarter of the batched trace's batch
  // is worth a thread.
  constexpr size_t kRays = kRaysPerThread / 4;
  const size_t byWork = count / kRays;
  WorkerPool& pool = SharedWorkerPool();
  threads = threads > 0 ? std::min(threads, pool.threadCount()) : pool.threadCount();
  if (threads <= 1 || byWork <= 1) {
    range(0, count);
    return;
  }
  const size_t parts = std::min<size_t>(byWork, static_cast<size_t>(threads) * 8);
  pool.Run(static_cast<int>(parts), threads,
           [&](int part) { range(count * part / parts, count * (part + 1) / parts); });
}

}  // namespace lumivane
