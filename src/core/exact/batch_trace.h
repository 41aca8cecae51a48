#pragma once
// The exact ray trace of many rays at once: the arithmetic and the failure verdicts of
// TraceExactRay, on rays held one array per coordinate so that the machine's vector unit
// carries several rays per instruction (the instruction set is chosen at run time), and large
// batches spread over the cores.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/exact/exact_trace.h"
#include "core/lens/lens_system.h"

namespace lumivane {

// Rays, one entry per ray in each array.  Before the trace each entry holds the start ray on
// the object surface (as entry 0 of an ExactRay); afterwards the last point the ray reached,
// in the frame of that surface, and its last direction cosines:
//   traceResult 0: the point on the image surface N+1 and the direction after surface N;
//   traceResult +k (missed surface k): the point on surface k-1 and the direction after it;
//   traceResult -k (totally reflected at k): the point on surface k and the direction after
//   surface k-1.
// opticalPath (filled only on request) is the sum over the media of index times the distance
// travelled from the start point to the image surface, for direction cosines of unit length;
// it is meaningful for the rays that arrived.
struct RayBatch {
  std::vector<double> x, y, z, l, m, n;
  std::vector<int16_t> traceResult;
  std::vector<double> opticalPath;

  explicit RayBatch(size_t count = 0) { Resize(count); }
  void Resize(size_t count);
  size_t size() const { return x.size(); }
};

// The point of every ray on every surface 0..N+1, surface by surface: entry
// surface * rayCount + ray.  For a failed ray only the surfaces up to the last point it
// reached hold its points.
struct SurfacePoints {
  size_t rayCount = 0;
  int surfaceCount = 0;  // N + 2
  std::vector<double> x, y, z;

  size_t Index(int surface, size_t ray) const { return surface * rayCount + ray; }
};

// What the trace writes back of each ray.  All of it: its last point and direction as
// RayBatch says.  The image points: only x and y (and the verdict), for a caller that reads
// nothing else; z, l, m and n keep their start values, which saves their write-back, a third of
// the memory traffic of a large batch.  The surface points, if asked for, are kept in full.
enum class BatchOutputs : uint8_t { kAll, kImagePoints };

struct BatchTraceOptions {
  bool opticalPath = false;                // fill RayBatch::opticalPath
  SurfacePoints* surfacePoints = nullptr;  // where to keep every surface point, if anywhere
  int threads = 0;                         // at most this many threads; 0: all the machine has
  BatchOutputs outputs = BatchOutputs::kAll;
};

// Traces every ray of `rays` through surfaces 1..lastSurface to the image surface, with
// `indexSet` the index after each surface, as TraceExactRay does one ray, conics and aspheres
// included.  Batches of fewer than kRaysPerThread rays per thread (a quarter of that through a
// system with conics or aspheres) stay on the calling thread.  Allocates only when the
// batch's optical-path array or the surface points need sizing.
void TraceExactBatch(const LensSystem& lens, const SurfaceArray& indexSet, RayBatch& rays,
                     const BatchTraceOptions& options = {});

// The same on arrays the caller holds, count entries each (opticalPath filled when not null),
// which allocates nothing unless surface points are asked for: for the small, frequent batches
// (a spot diagram) that must not allocate.
struct RayArrays {
  double* x;
  double* y;
  double* z;
  double* l;
  double* m;
  double* n;
  int16_t* traceResult;
  double* opticalPath;
  size_t count;
};
void TraceExactBatch(const LensSystem& lens, const SurfaceArray& indexSet, const RayArrays& rays,
                     SurfacePoints* surfacePoints = nullptr, int threads = 0,
                     BatchOutputs outputs = BatchOutputs::kAll);

// Ray i of a batch (a RayBatch or RayArrays) as the start, entry 0, of a single-ray trace.
template <class Rays>
void CopyStartRay(const Rays& rays, size_t i, ExactRay& ray) {
  ray.exactX[0] = rays.x[i];
  ray.exactY[0] = rays.y[i];
  ray.exactZ[0] = rays.z[i];
  ray.exactL[0] = rays.l[i];
  ray.exactM[0] = rays.m[i];
  ray.exactN[0] = rays.n[i];
}

// The image-plane point of ray `ray` after the trace, or the surface where it failed: what
// ImagePlaneHit reads from the single-ray trace of the same start ray.
RayHit ImagePlaneHit(const RayArrays& rays, size_t ray, int lastSurface);

// The fewest rays worth handing to another thread: below about 50 microseconds of work, waking
// a thread costs more than it saves.
inline constexpr size_t kRaysPerThread = 2048;

// The name of the instruction set the batched trace runs on this machine ("AVX2", ...).
const char* BatchTraceInstructionSet();

// Every instruction set the batched trace is compiled for that this processor has, best first,
// and a way to run on one of them (false, and the set unchanged, if it is not among them; ""
// goes back to the best), for tests and benchmarks: it changes the batched trace alone, and is
// not to be called while a trace runs.
std::vector<std::string> BatchTraceInstructionSets();
bool SelectBatchTraceInstructionSet(const std::string& name);

}  // namespace lumivane
