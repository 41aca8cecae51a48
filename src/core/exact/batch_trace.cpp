// The batched exact trace, compiled once for each instruction set Highway targets (this file
// includes itself through foreach_target.h) and dispatched at run time to the best one the
// processor has.  Every step is the step of TraceExactRay in the same order, with the same
// operations and no fused multiply-add (CMake compiles this file with -ffp-contract=off), so
// that a ray gives the single-ray numbers to the last bit.

#include "core/exact/batch_trace.h"

#ifndef LUMIVANE_BATCH_TRACE_SHARED
#define LUMIVANE_BATCH_TRACE_SHARED

#include <algorithm>
#include <cstdlib>

#include "core/exact/ray_by_ray_batch.h"
#include "core/lens/surface_shape.h"
#include "core/parallel/worker_pool.h"

namespace lumivane {
namespace batch_detail {

// What each surface contributes, looked up once per batch.
struct SurfaceTable {
  int last = 0;           // lens surfaces 1..last refract, last+1 is the image surface
  SurfaceArray curv{};    // of surface k
  SurfaceArray before{};  // separation[k-1]: from surface k-1 to the vertex of k
  SurfaceArray mu{};      // indexSet[k-1] / indexSet[k]
  SurfaceArray index{};   // indexSet[k-1]: the medium the ray crosses to reach k
};

// Raw views of the batch for the kernels.
struct BatchView {
  double* x;
  double* y;
  double* z;
  double* l;
  double* m;
  double* n;
  int16_t* traceResult;
  double* opticalPath;  // null when not wanted
  double* pointX;       // null when the surface points are not wanted
  double* pointY;
  double* pointZ;
  size_t stride;  // rays per surface in the point arrays
};

}  // namespace batch_detail
}  // namespace lumivane

#endif  // LUMIVANE_BATCH_TRACE_SHARED

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "core/exact/batch_trace.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace lumivane {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The rays of one tile are traced surface by surface, each surface over all the tile's
// vectors in turn: the vectors are independent, so the processor overlaps the long chain of
// divisions and square roots of one with the work of the next.  The tile's rays stay in the
// batch's own arrays (in the first-level cache at this size).
inline constexpr size_t kTileRays = 256;

// The state of one tile that is not in the batch arrays: the verdict of each ray so far (0
// while it goes on) and its optical path.
struct TileState {
  HWY_ALIGN double outcome[kTileRays];
  HWY_ALIGN double path[kTileRays];
};

// Surface k for the rays i .. i+Lanes(d)-1 of the tile that starts at `tile`.  A ray that has
// failed keeps its last values and its verdict.  Returns whether any of them goes on.
template <class D>
HWY_INLINE bool StepLanes(D d, const batch_detail::SurfaceTable& table,
                          const batch_detail::BatchView& v, TileState& state, size_t tile, size_t i,
                          int k) {
  using V = hn::Vec<D>;
  const V zero = hn::Zero(d);
  const V one = hn::Set(d, 1.0);
  const size_t at = tile + i;
  V outcome = hn::Load(d, state.outcome + i);
  auto alive = hn::Eq(outcome, zero);
  V X = hn::LoadU(d, v.x + at);
  V Y = hn::LoadU(d, v.y + at);
  V Z = hn::LoadU(d, v.z + at);
  const V L = hn::LoadU(d, v.l + at);
  const V M = hn::LoadU(d, v.m + at);
  const V N = hn::LoadU(d, v.n + at);
  const V c = hn::Set(d, table.curv[k]);
  // Transfer to the vertex plane of surface k; a ray parallel to it never gets there.
  const V t = hn::Div(hn::Sub(hn::Set(d, table.before[k]), Z), N);
  const V x0 = hn::Add(X, hn::Mul(L, t));
  const V y0 = hn::Add(Y, hn::Mul(M, t));
  const V B = hn::Sub(N, hn::Mul(hn::Add(hn::Mul(L, x0), hn::Mul(M, y0)), c));
  const V H = hn::Mul(hn::Add(hn::Mul(x0, x0), hn::Mul(y0, y0)), c);
  const V disc = hn::Sub(hn::Mul(B, B), hn::Mul(c, H));
  // A miss: parallel to the vertex plane, past the sphere, or numbers no longer finite.
  const auto miss =
      hn::Or(hn::Eq(N, zero), hn::Or(hn::Not(hn::Ge(disc, zero)), hn::Not(hn::IsFinite(t))));
  outcome = hn::IfThenElse(hn::And(alive, miss), hn::Set(d, static_cast<double>(k)), outcome);
  alive = hn::AndNot(miss, alive);

  const V cosI = hn::Sqrt(disc);
  const V denominator = hn::Add(B, cosI);
  const V s = hn::IfThenZeroElse(hn::Eq(denominator, zero), hn::Div(H, denominator));
  const V z = hn::Mul(N, s);
  // Met only on the far half of the sphere, beyond any lens surface: a miss as well.
  const auto beyond = hn::And(alive, hn::Gt(hn::Mul(c, z), one));
  outcome = hn::IfThenElse(beyond, hn::Set(d, static_cast<double>(k)), outcome);
  alive = hn::AndNot(beyond, alive);
  X = hn::IfThenElse(alive, hn::Add(hn::Mul(L, s), x0), X);
  Y = hn::IfThenElse(alive, hn::Add(hn::Mul(M, s), y0), Y);
  Z = hn::IfThenElse(alive, z, Z);
  hn::StoreU(X, d, v.x + at);
  hn::StoreU(Y, d, v.y + at);
  hn::StoreU(Z, d, v.z + at);
  if (v.opticalPath) {
    const V path = hn::Load(d, state.path + i);
    const V step = hn::Mul(hn::Set(d, table.index[k]), hn::Add(t, s));
    hn::Store(hn::IfThenElse(alive, hn::Add(path, step), path), d, state.path + i);
  }
  if (v.pointX) {
    const size_t point = k * v.stride + at;
    hn::StoreU(X, d, v.pointX + point);
    hn::StoreU(Y, d, v.pointY + point);
    hn::StoreU(Z, d, v.pointZ + point);
  }
  if (k <= table.last) {
    const V mu = hn::Set(d, table.mu[k]);
    const V Q = hn::Sub(one, hn::Mul(hn::Mul(mu, mu), hn::Sub(one, hn::Mul(cosI, cosI))));
    // Beyond the critical angle (or an index of 0).
    const auto reflected = hn::And(alive, hn::Not(hn::Ge(Q, zero)));
    outcome = hn::IfThenElse(reflected, hn::Set(d, static_cast<double>(-k)), outcome);
    alive = hn::AndNot(reflected, alive);

    const V g = hn::Sub(hn::Sqrt(Q), hn::Mul(mu, cosI));
    const V gc = hn::Mul(g, c);
    hn::StoreU(hn::IfThenElse(alive, hn::Sub(hn::Mul(L, mu), hn::Mul(gc, X)), L), d, v.l + at);
    hn::StoreU(hn::IfThenElse(alive, hn::Sub(hn::Mul(M, mu), hn::Mul(gc, Y)), M), d, v.m + at);
    hn::StoreU(
        hn::IfThenElse(alive, hn::Sub(hn::Mul(N, mu), hn::Mul(hn::Sub(hn::Mul(c, Z), one), g)), N),
        d, v.n + at);
  }
  hn::Store(outcome, d, state.outcome + i);
  return !hn::AllFalse(d, alive);
}

// Rays begin..end-1, tile by tile; in each tile whole vectors, then the rest one lane at a
// time with the same code.
HWY_NOINLINE void TraceRange(const batch_detail::SurfaceTable& table,
                             const batch_detail::BatchView& view, size_t begin, size_t end) {
  const hn::ScalableTag<double> d;
  const hn::CappedTag<double, 1> d1;
  const size_t lanes = hn::Lanes(d);
  TileState state;
  for (size_t tile = begin; tile < end; tile += kTileRays) {
    const size_t count = std::min(kTileRays, end - tile);
    const size_t whole = count / lanes * lanes;
    std::fill(state.outcome, state.outcome + count, 0.0);
    std::fill(state.path, state.path + count, 0.0);
    if (view.pointX) {
      std::copy(view.x + tile, view.x + tile + count, view.pointX + tile);
      std::copy(view.y + tile, view.y + tile + count, view.pointY + tile);
      std::copy(view.z + tile, view.z + tile + count, view.pointZ + tile);
    }
    for (int k = 1; k <= table.last + 1; ++k) {
      bool anyAlive = false;
      for (size_t i = 0; i < whole; i += lanes)
        anyAlive |= StepLanes(d, table, view, state, tile, i, k);
      for (size_t i = whole; i < count; ++i)
        anyAlive |= StepLanes(d1, table, view, state, tile, i, k);
      // Without surface points to fill, a tile whose rays have all failed is done.
      if (!anyAlive && !view.pointX) break;
    }
    for (size_t i = 0; i < count; ++i)
      view.traceResult[tile + i] = static_cast<int16_t>(state.outcome[i]);
    if (view.opticalPath) std::copy(state.path, state.path + count, view.opticalPath + tile);
  }
}

const char* InstructionSet() { return hwy::TargetName(HWY_TARGET); }

}  // namespace HWY_NAMESPACE
}  // namespace lumivane
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace lumivane {

HWY_EXPORT(TraceRange);
HWY_EXPORT(InstructionSet);

namespace {

// The instruction set the batched trace runs on: an index into the dispatch tables above,
// kept apart from Highway's own choice for the process so that running on another set for a
// test or a benchmark changes nothing else.  Starts at the best set the processor has.
struct InstructionSetChoice {
  hwy::ChosenTarget target;
  InstructionSetChoice() { target.Update(hwy::SupportedTargets()); }
};

hwy::ChosenTarget& ChosenInstructionSet() {
  static InstructionSetChoice choice;
  return choice.target;
}

// Where the chosen set's function is in a dispatch table; a build for a single instruction set
// has tables of one entry.
size_t ChosenIndex() {
#if (HWY_TARGETS & (HWY_TARGETS - 1)) == 0
  return 0;
#else
  return ChosenInstructionSet().GetIndex();
#endif
}

}  // namespace

void RayBatch::Resize(size_t count) {
  for (auto* a : {&x, &y, &z, &l, &m, &n}) a->resize(count);
  traceResult.resize(count);
  if (!opticalPath.empty()) opticalPath.resize(count);
}

void TraceExactBatch(const LensSystem& lens, const SurfaceArray& indexSet, const RayArrays& rays,
                     SurfacePoints* points, int threads) {
  // The vector kernel knows spheres; a system with aspheres goes ray by ray.
  if (HasAspheres(lens)) {
    TraceBatchRayByRay(lens, indexSet, rays, points, threads);
    return;
  }
  batch_detail::SurfaceTable table;
  table.last = std::clamp<int>(lens.lastSurface, 0, kMaxLastSurface);
  for (int k = 1; k <= table.last + 1; ++k) {
    table.curv[k] = lens.curv[k];
    table.before[k] = lens.separation[k - 1];
    table.index[k] = indexSet[k - 1];
    if (k <= table.last) table.mu[k] = indexSet[k - 1] / indexSet[k];
  }
  const size_t count = rays.count;
  if (points) {
    points->rayCount = count;
    points->surfaceCount = table.last + 2;
    for (auto* a : {&points->x, &points->y, &points->z}) a->resize(points->surfaceCount * count);
  }
  const batch_detail::BatchView view{rays.x,
                                     rays.y,
                                     rays.z,
                                     rays.l,
                                     rays.m,
                                     rays.n,
                                     rays.traceResult,
                                     rays.opticalPath,
                                     points ? points->x.data() : nullptr,
                                     points ? points->y.data() : nullptr,
                                     points ? points->z.data() : nullptr,
                                     count};
  const auto traceRange = HWY_DISPATCH_TABLE(TraceRange)[ChosenIndex()];

  // A small batch stays here without touching the pool (which starts its threads on first
  // use).
  const size_t byWork = count / kRaysPerThread;
  if (threads == 1 || byWork <= 1) {
    traceRange(table, view, 0, count);
    return;
  }
  WorkerPool& pool = SharedWorkerPool();
  threads = threads > 0 ? std::min(threads, pool.threadCount()) : pool.threadCount();
  if (threads <= 1) {
    traceRange(table, view, 0, count);
    return;
  }
  // A few parts per thread even out threads that start late; parts are whole 64-ray groups so
  // that no vector straddles two of them.
  const size_t parts = std::min<size_t>(byWork, static_cast<size_t>(threads) * 16);
  const size_t groups = (count + 63) / 64;
  pool.Run(static_cast<int>(parts), threads, [&](int part) {
    const size_t begin = std::min(count, groups * part / parts * 64);
    const size_t end = std::min(count, groups * (part + 1) / parts * 64);
    traceRange(table, view, begin, end);
  });
}

RayHit ImagePlaneHit(const RayArrays& rays, size_t ray, int lastSurface) {
  const int16_t result = rays.traceResult[ray];
  if (result != 0) return {OutcomeOf(result), std::abs(result), 0.0, 0.0};
  return {RayOutcome::kReached, std::clamp(lastSurface, 0, kMaxLastSurface) + 1, rays.x[ray],
          rays.y[ray]};
}

void TraceExactBatch(const LensSystem& lens, const SurfaceArray& indexSet, RayBatch& rays,
                     const BatchTraceOptions& options) {
  if (options.opticalPath) rays.opticalPath.resize(rays.size());
  const RayArrays arrays{rays.x.data(),
                         rays.y.data(),
                         rays.z.data(),
                         rays.l.data(),
                         rays.m.data(),
                         rays.n.data(),
                         rays.traceResult.data(),
                         options.opticalPath ? rays.opticalPath.data() : nullptr,
                         rays.size()};
  TraceExactBatch(lens, indexSet, arrays, options.surfacePoints, options.threads);
}

const char* BatchTraceInstructionSet() {
  return HWY_DISPATCH_TABLE(InstructionSet)[ChosenIndex()]();
}

std::vector<std::string> BatchTraceInstructionSets() {
  std::vector<std::string> names;
  for (int64_t target : hwy::SupportedAndGeneratedTargets())
    names.push_back(hwy::TargetName(target));
  return names;
}

bool SelectBatchTraceInstructionSet(const std::string& name) {
  if (name.empty()) {
    ChosenInstructionSet().Update(hwy::SupportedTargets());
    return true;
  }
  for (int64_t target : hwy::SupportedAndGeneratedTargets()) {
    if (name == hwy::TargetName(target)) {
      ChosenInstructionSet().Update(target);
      return true;
    }
  }
  return false;
}

}  // namespace lumivane
#endif  // HWY_ONCE
