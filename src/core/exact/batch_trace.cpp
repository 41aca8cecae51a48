// The batched exact trace, compiled once for each instruction set Highway targets (this file
// includes itself through foreach_target.h) and dispatched at run time to the best one the
// processor has.  Every step is the step of TraceExactRay in the same order, with the same
// operations and no fused multiply-add (CMake compiles this file with -ffp-contract=off), so
// that a ray gives the single-ray numbers to the last bit.

#include "core/exact/batch_trace.h"

#ifndef LUMIVANE_BATCH_TRACE_SHARED
#define LUMIVANE_BATCH_TRACE_SHARED

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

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
  // Surfaces that are not spheres (core/lens/surface_shape.h), and whether there are any: a
  // system of spheres alone runs a kernel that never looks at these.
  bool aspheric = false;
  std::array<uint8_t, kEntries> shape{};  // a SurfaceKind
  // Set for the shaped surfaces alone, and read only for them: left unset, they cost a small
  // batch of spheres nothing.
  SurfaceArray conic;
  std::array<AsphericTerms, kEntries> terms;
};

// How the kernel meets a surface: a sphere, a conic in closed form, or a conic with polynomial
// terms by Newton's steps from the conic's point.
enum SurfaceKind : uint8_t { kSphere, kConic, kPolynomial };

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
  size_t stride;   // rays per surface in the point arrays
  bool imageOnly;  // z, l, m, n are not written back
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
// vectors in turn.  Each step takes several independent vectors side by side, operation by
// operation, so that the divisions and square roots of one vector (a chain of division, square
// root, division, square root per surface) overlap those of the others in the divider instead
// of waiting on each other.  The tile's rays stay in the batch's own arrays (in the first-level
// cache at this size), or in the tile's own arrays for the coordinates the caller does not want.
// 384 rays: whole steps of three or four vectors of 2, 4 or 8 rays.
inline constexpr size_t kTileRays = 384;

// The state of one tile that is not in the batch arrays: the verdict of each ray so far (0
// while it goes on), its optical path, and the sag and direction cosines of a trace that keeps
// only the image points.
struct TileState {
  HWY_ALIGN double outcome[kTileRays];
  HWY_ALIGN double path[kTileRays];
  HWY_ALIGN double z[kTileRays];
  HWY_ALIGN double l[kTileRays];
  HWY_ALIGN double m[kTileRays];
  HWY_ALIGN double n[kTileRays];
};

// One tile's arrays, each at the tile's first ray.
struct TileView {
  double* x;
  double* y;
  double* z;
  double* l;
  double* m;
  double* n;
  double* outcome;
  double* path;
  double* pointX;  // the points of the current surface
  double* pointY;
  double* pointZ;
};

// What surface k is to every lane, set once per surface and tile.
template <class D>
struct SurfaceLanes {
  using V = hn::Vec<D>;
  V c, before, mu, muSquared, index, missed, reflected;
  SurfaceLanes(D d, const batch_detail::SurfaceTable& table, int k)
      : c(hn::Set(d, table.curv[k])),
        before(hn::Set(d, table.before[k])),
        mu(hn::Set(d, table.mu[k])),
        muSquared(hn::Set(d, table.mu[k] * table.mu[k])),
        index(hn::Set(d, table.index[k])),
        missed(hn::Set(d, static_cast<double>(k))),
        reflected(hn::Set(d, static_cast<double>(-k))) {}
};

// Stores `value` in the lanes of `where` and leaves the others as `old` (what the memory
// holds): a masked store where the processor has one that costs no more than a plain store
// (AVX-512), else a blend and a store.
template <class D>
HWY_INLINE void StoreWhere(D d, hn::Mask<D> where, hn::Vec<D> value, hn::Vec<D> old, double* to) {
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX3
  // Whole vectors only: the mask of a part-vector has lanes beyond it.
  if constexpr (hn::MaxLanes(D()) == HWY_LANES(double)) {
    hn::BlendedStore(value, where, d, to);
    return;
  }
#endif
  hn::StoreU(hn::IfThenElse(where, value, old), d, to);
}

// Whether each lane is finite: one classification on AVX-512; elsewhere |v| < infinity, two
// floating-point operations where Highway's test takes three on the integer bits.
template <class D>
HWY_INLINE hn::Mask<D> Finite(D d, hn::Vec<D> v) {
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX3
  (void)d;
  return hn::IsFinite(v);
#else
  return hn::Lt(hn::Abs(v), hn::Set(d, HUGE_VAL));
#endif
}

// Whether a vector whose lanes all go on is better stored without the blends (which cost as
// much as the arithmetic they keep): where there are no masked stores.
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX3
inline constexpr bool kSkipBlends = false;
#else
inline constexpr bool kSkipBlends = true;
#endif

// StoreWhere for a vector of which `whole` says whether every lane goes on.
template <class D>
HWY_INLINE void StoreKept(D d, bool whole, hn::Mask<D> where, hn::Vec<D> value, hn::Vec<D> old,
                          double* to) {
  if (kSkipBlends && whole)
    hn::StoreU(value, d, to);
  else
    StoreWhere(d, where, value, old, to);
}

#define LUMIVANE_EACH(u) HWY_UNROLL(8) for (size_t u = 0; u < kVectors; ++u)

// Surface k for kVectors vectors of rays from i on: refracting at it (kRefract) or, at the
// image surface, only meeting it.  A ray that has failed keeps its last values and its
// verdict.  Returns whether any of them goes on.
template <size_t kVectors, bool kRefract, bool kPath, bool kPoints, class D>
HWY_INLINE bool StepVectors(D d, const SurfaceLanes<D>& s, const TileView& v, size_t i) {
  using V = hn::Vec<D>;
  using M = hn::Mask<D>;
  const size_t lanes = hn::Lanes(d);
  const V zero = hn::Zero(d);
  const V one = hn::Set(d, 1.0);
  V outcome[kVectors], Z[kVectors], L[kVectors], Mc[kVectors], N[kVectors], t[kVectors],
      x0[kVectors], y0[kVectors], B[kVectors], H[kVectors], cosI[kVectors], sq[kVectors];
  M wasAlive[kVectors], alive[kVectors];
  LUMIVANE_EACH(u) {
    const size_t at = i + u * lanes;
    Z[u] = hn::LoadU(d, v.z + at);
    N[u] = hn::LoadU(d, v.n + at);
  }
  // Transfer to the vertex plane of surface k.
  LUMIVANE_EACH(u) t[u] = hn::Div(hn::Sub(s.before, Z[u]), N[u]);
  LUMIVANE_EACH(u) {
    const size_t at = i + u * lanes;
    const V X = hn::LoadU(d, v.x + at);
    const V Y = hn::LoadU(d, v.y + at);
    L[u] = hn::LoadU(d, v.l + at);
    Mc[u] = hn::LoadU(d, v.m + at);
    x0[u] = hn::Add(X, hn::Mul(L[u], t[u]));
    y0[u] = hn::Add(Y, hn::Mul(Mc[u], t[u]));
    B[u] = hn::Sub(N[u], hn::Mul(hn::Add(hn::Mul(L[u], x0[u]), hn::Mul(Mc[u], y0[u])), s.c));
    H[u] = hn::Mul(hn::Add(hn::Mul(x0[u], x0[u]), hn::Mul(y0[u], y0[u])), s.c);
    const V disc = hn::Sub(hn::Mul(B[u], B[u]), hn::Mul(s.c, H[u]));
    cosI[u] = hn::Sqrt(disc);
    // A miss: past the sphere, or numbers no longer finite.  A ray parallel to the vertex
    // plane (N = 0) is among the latter: its t is infinite or not a number.
    outcome[u] = hn::Load(d, v.outcome + at);
    wasAlive[u] = hn::Eq(outcome[u], zero);
    alive[u] = hn::And(hn::And(wasAlive[u], hn::Ge(disc, zero)), Finite(d, t[u]));
  }
  LUMIVANE_EACH(u) {
    const V denominator = hn::Add(B[u], cosI[u]);
    sq[u] = hn::IfThenZeroElse(hn::Eq(denominator, zero), hn::Div(H[u], denominator));
  }
  LUMIVANE_EACH(u) {
    const size_t at = i + u * lanes;
    const V sv = sq[u];
    const V z = hn::Mul(N[u], sv);
    // Met only on the far half of the sphere, beyond any lens surface: a miss as well.
    alive[u] = hn::AndNot(hn::Gt(hn::Mul(s.c, z), one), alive[u]);
    const M missed = hn::AndNot(alive[u], wasAlive[u]);
    // The point on surface k; a failed ray's lanes are computed as well but not kept.
    const V X = hn::Add(hn::Mul(L[u], sv), x0[u]);
    const V Y = hn::Add(hn::Mul(Mc[u], sv), y0[u]);
    const bool whole = kSkipBlends && hn::AllTrue(d, alive[u]);
    StoreKept(d, whole, alive[u], X, hn::LoadU(d, v.x + at), v.x + at);
    StoreKept(d, whole, alive[u], Y, hn::LoadU(d, v.y + at), v.y + at);
    StoreKept(d, whole, alive[u], z, Z[u], v.z + at);
    if constexpr (kPath) {
      const V path = hn::Load(d, v.path + at);
      const V step = hn::Mul(s.index, hn::Add(t[u], sv));
      StoreWhere(d, alive[u], hn::Add(path, step), path, v.path + at);
    }
    if constexpr (kPoints) {
      // Every lane: a failed ray's point is the one it last reached.
      hn::StoreU(hn::LoadU(d, v.x + at), d, v.pointX + at);
      hn::StoreU(hn::LoadU(d, v.y + at), d, v.pointY + at);
      hn::StoreU(hn::LoadU(d, v.z + at), d, v.pointZ + at);
    }
    if constexpr (!kRefract) {
      if (!whole) StoreWhere(d, missed, s.missed, outcome[u], v.outcome + at);
    } else {
      const V Q = hn::Sub(one, hn::Mul(s.muSquared, hn::Sub(one, hn::Mul(cosI[u], cosI[u]))));
      // Beyond the critical angle (or an index of 0).
      const M arriving = alive[u];
      alive[u] = hn::And(arriving, hn::Ge(Q, zero));
      const M reflected = hn::AndNot(alive[u], arriving);
      const V verdict = hn::IfThenElse(missed, s.missed, outcome[u]);
      if (!whole || !hn::AllFalse(d, reflected)) {
        StoreWhere(d, hn::Or(missed, reflected), hn::IfThenElse(reflected, s.reflected, verdict),
                   outcome[u], v.outcome + at);
      }
      sq[u] = Q;
      x0[u] = X;
      y0[u] = Y;
      Z[u] = z;
    }
  }
  if constexpr (kRefract) {
    LUMIVANE_EACH(u) sq[u] = hn::Sqrt(sq[u]);
    LUMIVANE_EACH(u) {
      const size_t at = i + u * lanes;
      // Snell's law in vector form about the normal (-cX, -cY, 1 - cZ).
      const V g = hn::Sub(sq[u], hn::Mul(s.mu, cosI[u]));
      const V gc = hn::Mul(g, s.c);
      const bool whole = kSkipBlends && hn::AllTrue(d, alive[u]);
      StoreKept(d, whole, alive[u], hn::Sub(hn::Mul(L[u], s.mu), hn::Mul(gc, x0[u])), L[u],
                v.l + at);
      StoreKept(d, whole, alive[u], hn::Sub(hn::Mul(Mc[u], s.mu), hn::Mul(gc, y0[u])), Mc[u],
                v.m + at);
      StoreKept(d, whole, alive[u],
                hn::Sub(hn::Mul(N[u], s.mu), hn::Mul(hn::Sub(hn::Mul(s.c, Z[u]), one), g)), N[u],
                v.n + at);
    }
  }
  M any = alive[0];
  for (size_t u = 1; u < kVectors; ++u) any = hn::Or(any, alive[u]);
  return !hn::AllFalse(d, any);
}

#undef LUMIVANE_EACH

// Surface k over the count rays of one tile: kVectors vectors at a time, then single vectors,
// then the rest one lane at a time with the same code.  Returns whether any ray goes on.
template <bool kRefract, bool kPath, bool kPoints>
HWY_INLINE bool StepTile(const batch_detail::SurfaceTable& table, const TileView& v, size_t count,
                         int k) {
  using D = hn::ScalableTag<double>;
  using D1 = hn::CappedTag<double, 1>;
  const D d;
  const D1 d1;
  // Vectors side by side: three with AVX-512, where more no longer fit its 32 registers; four
  // with narrower vectors, whose spills cost less than the waits they hide (as measured).
  constexpr size_t kVectors = HWY_MAX_BYTES >= 64 ? 3 : 4;
  const size_t lanes = hn::Lanes(d);
  const SurfaceLanes<D> s(d, table, k);
  bool any = false;
  size_t i = 0;
  for (; i + kVectors * lanes <= count; i += kVectors * lanes)
    any |= StepVectors<kVectors, kRefract, kPath, kPoints>(d, s, v, i);
  for (; i + lanes <= count; i += lanes)
    any |= StepVectors<1, kRefract, kPath, kPoints>(d, s, v, i);
  if (i < count) {
    const SurfaceLanes<D1> s1(d1, table, k);
    for (; i < count; ++i) any |= StepVectors<1, kRefract, kPath, kPoints>(d1, s1, v, i);
  }
  return any;
}

// What a conic or aspheric surface k is to every lane, set once per surface and tile.  The
// products are formed as IntersectAsphere and SurfaceSag form them: (1 + k) c first, then
// times c.
template <class D>
struct AsphereLanes {
  using V = hn::Vec<D>;
  V c, k1, k1c, k1cc, before, mu, muSquared, index, missed, reflected, rimSlope;
  V a[kAsphericTerms];
  AsphereLanes(D d, const batch_detail::SurfaceTable& table, int k)
      : c(hn::Set(d, table.curv[k])),
        k1(hn::Set(d, 1 + table.conic[k])),
        k1c(hn::Set(d, (1 + table.conic[k]) * table.curv[k])),
        k1cc(hn::Set(d, (1 + table.conic[k]) * table.curv[k] * table.curv[k])),
        before(hn::Set(d, table.before[k])),
        mu(hn::Set(d, table.mu[k])),
        muSquared(hn::Set(d, table.mu[k] * table.mu[k])),
        index(hn::Set(d, table.index[k])),
        missed(hn::Set(d, static_cast<double>(k))),
        reflected(hn::Set(d, static_cast<double>(-k))),
        // The slope where the root of the conic's sag is 0: the rim of an ellipsoid.
        rimSlope(hn::Set(d, table.curv[k] == 0 ? 0.0 : HUGE_VAL)) {
    for (int j = 0; j < kAsphericTerms; ++j) a[j] = hn::Set(d, table.terms[k][j]);
  }
};

// SurfaceSag on every lane: the sag and dz/d(r^2) at r^2 = rho, and where the conic reaches
// that far.
template <class D>
HWY_INLINE void SagLanes(D d, const AsphereLanes<D>& s, hn::Vec<D> rho, hn::Vec<D>& z,
                         hn::Vec<D>& slope, hn::Mask<D>& valid) {
  using V = hn::Vec<D>;
  const V zero = hn::Zero(d);
  const V one = hn::Set(d, 1.0);
  const V root = hn::Sub(one, hn::Mul(s.k1cc, rho));
  valid = hn::Ge(root, zero);
  const V sr = hn::Sqrt(root);
  z = hn::Div(hn::Mul(s.c, rho), hn::Add(one, sr));
  slope = hn::IfThenElse(hn::Gt(sr, zero), hn::Div(s.c, hn::Mul(hn::Set(d, 2.0), sr)), s.rimSlope);
  V poly = zero, dpoly = zero;
  for (int j = kAsphericTerms - 1; j >= 0; --j) {
    dpoly = hn::Add(hn::Mul(dpoly, rho), poly);
    poly = hn::Add(hn::Mul(poly, rho), s.a[j]);
  }
  z = hn::Add(z, hn::Mul(poly, rho));
  slope = hn::Add(slope, hn::Add(poly, hn::Mul(dpoly, rho)));
}

// The most Newton steps onto an aspheric surface and how close they come, as the single-ray
// trace takes them.
inline constexpr int kAsphereSteps = 40;
inline constexpr double kAsphereTolerance = 1e-12;

#define LUMIVANE_EACH(u) HWY_UNROLL(8) for (size_t u = 0; u < kVectors; ++u)

// Surface k, a conic (kPolynomial false) or a conic with polynomial terms, for kVectors
// vectors of rays from i on, by the steps of IntersectAsphere and the refraction of
// TraceExactRay about its normal.  The Newton steps run on all the lanes together; a lane that
// has settled (or failed) keeps its distance while the others go on, and the vectors stop
// when none of their lanes is still stepping.  Returns whether any ray goes on.
template <size_t kVectors, bool kPolynomial, bool kRefract, bool kPath, bool kPoints, class D>
HWY_INLINE bool StepAsphereVectors(D d, const AsphereLanes<D>& s, const TileView& v, size_t i) {
  using V = hn::Vec<D>;
  using M = hn::Mask<D>;
  const size_t lanes = hn::Lanes(d);
  const V zero = hn::Zero(d);
  const V one = hn::Set(d, 1.0);
  V outcome[kVectors], Z[kVectors], L[kVectors], Mc[kVectors], N[kVectors], t[kVectors],
      x0[kVectors], y0[kVectors], sv[kVectors], X[kVectors], Y[kVectors], z[kVectors], nx[kVectors],
      ny[kVectors], nz[kVectors];
  M wasAlive[kVectors], alive[kVectors];
  LUMIVANE_EACH(u) {
    const size_t at = i + u * lanes;
    Z[u] = hn::LoadU(d, v.z + at);
    N[u] = hn::LoadU(d, v.n + at);
    L[u] = hn::LoadU(d, v.l + at);
    Mc[u] = hn::LoadU(d, v.m + at);
    // Transfer to the vertex plane of surface k; a ray parallel to it (N = 0) has a t that is
    // not finite.
    t[u] = hn::Div(hn::Sub(s.before, Z[u]), N[u]);
    x0[u] = hn::Add(hn::LoadU(d, v.x + at), hn::Mul(L[u], t[u]));
    y0[u] = hn::Add(hn::LoadU(d, v.y + at), hn::Mul(Mc[u], t[u]));
    outcome[u] = hn::Load(d, v.outcome + at);
    wasAlive[u] = hn::Eq(outcome[u], zero);
    alive[u] = hn::And(wasAlive[u], Finite(d, t[u]));
  }
  // The conic alone in closed form, A s^2 - 2 B s + H = 0, the root nearest the vertex plane.
  LUMIVANE_EACH(u) {
    const V A = hn::Mul(s.c, hn::Add(hn::Add(hn::Mul(L[u], L[u]), hn::Mul(Mc[u], Mc[u])),
                                     hn::Mul(hn::Mul(s.k1, N[u]), N[u])));
    const V B = hn::Sub(N[u], hn::Mul(hn::Add(hn::Mul(L[u], x0[u]), hn::Mul(Mc[u], y0[u])), s.c));
    const V H = hn::Mul(hn::Add(hn::Mul(x0[u], x0[u]), hn::Mul(y0[u], y0[u])), s.c);
    const V D2 = hn::Sub(hn::Mul(B, B), hn::Mul(A, H));
    const M real = hn::Ge(D2, zero);
    const V denominator = hn::Add(B, hn::Sqrt(D2));
    const V root = hn::IfThenZeroElse(hn::Eq(denominator, zero), hn::Div(H, denominator));
    if constexpr (kPolynomial) {
      // No point on the conic: the steps start from the vertex plane.
      sv[u] = hn::IfThenElseZero(real, root);
    } else {
      sv[u] = root;
      alive[u] = hn::And(alive[u], real);
    }
  }
  if constexpr (!kPolynomial) {
    LUMIVANE_EACH(u) {
      X[u] = hn::Add(x0[u], hn::Mul(L[u], sv[u]));
      Y[u] = hn::Add(y0[u], hn::Mul(Mc[u], sv[u]));
      z[u] = hn::Mul(N[u], sv[u]);
      const V rho = hn::Add(hn::Mul(X[u], X[u]), hn::Mul(Y[u], Y[u]));
      // Where the conic exists, and not on its far sheet.
      const M reaches = hn::Ge(hn::Sub(one, hn::Mul(s.k1cc, rho)), zero);
      const M farSheet = hn::Gt(hn::Mul(s.k1c, z[u]), one);
      alive[u] = hn::AndNot(farSheet, hn::And(alive[u], hn::And(Finite(d, sv[u]), reaches)));
      // The gradient of the quadric, (-c x, -c y, 1 - (1 + k) c z), made of unit length.
      const V gx = hn::Mul(hn::Neg(s.c), X[u]);
      const V gy = hn::Mul(hn::Neg(s.c), Y[u]);
      const V gz = hn::Sub(one, hn::Mul(s.k1c, z[u]));
      const V norm = hn::Sqrt(hn::Add(hn::Add(hn::Mul(gx, gx), hn::Mul(gy, gy)), hn::Mul(gz, gz)));
      nx[u] = hn::Div(gx, norm);
      ny[u] = hn::Div(gy, norm);
      nz[u] = hn::Div(gz, norm);
    }
  } else {
    // Newton's steps on g(s) = z(s) - sag(r(s)^2), every lane that still steps together.
    const V two = hn::Set(d, 2.0);
    const V tolerance = hn::Set(d, kAsphereTolerance);
    M stepping[kVectors];
    LUMIVANE_EACH(u) stepping[u] = alive[u];
    for (int step = 0; step < kAsphereSteps; ++step) {
      M any = stepping[0];
      for (size_t u = 1; u < kVectors; ++u) any = hn::Or(any, stepping[u]);
      if (hn::AllFalse(d, any)) break;
      LUMIVANE_EACH(u) {
        const V x = hn::Add(x0[u], hn::Mul(L[u], sv[u]));
        const V y = hn::Add(y0[u], hn::Mul(Mc[u], sv[u]));
        V sagZ, slope;
        M valid;
        SagLanes(d, s, hn::Add(hn::Mul(x, x), hn::Mul(y, y)), sagZ, slope, valid);
        const V g = hn::Sub(hn::Mul(N[u], sv[u]), sagZ);
        const V dg = hn::Sub(
            N[u], hn::Mul(hn::Mul(two, slope), hn::Add(hn::Mul(x, L[u]), hn::Mul(y, Mc[u]))));
        // Off the conic's zone, or a step that cannot be taken: the ray misses.
        const M ok =
            hn::AndNot(hn::Eq(dg, zero), hn::And(valid, hn::And(Finite(d, slope), Finite(d, dg))));
        alive[u] = hn::AndNot(hn::AndNot(ok, stepping[u]), alive[u]);
        stepping[u] = hn::And(stepping[u], ok);
        const V delta = hn::Div(g, dg);
        const V next = hn::Sub(sv[u], delta);
        sv[u] = hn::IfThenElse(stepping[u], next, sv[u]);
        const M settled = hn::Le(hn::Abs(delta), hn::Mul(tolerance, hn::Add(one, hn::Abs(next))));
        stepping[u] = hn::AndNot(settled, stepping[u]);
      }
    }
    LUMIVANE_EACH(u) {
      // Lanes still stepping after the last step did not settle.
      alive[u] = hn::And(hn::AndNot(stepping[u], alive[u]), Finite(d, sv[u]));
      X[u] = hn::Add(x0[u], hn::Mul(L[u], sv[u]));
      Y[u] = hn::Add(y0[u], hn::Mul(Mc[u], sv[u]));
      V sagZ, slope;
      M valid;
      SagLanes(d, s, hn::Add(hn::Mul(X[u], X[u]), hn::Mul(Y[u], Y[u])), sagZ, slope, valid);
      // The conic's far sheet (or the far half of an ellipsoid) is no part of the surface.
      const M farSheet = hn::Gt(hn::Mul(s.k1c, sagZ), one);
      alive[u] = hn::AndNot(farSheet, hn::And(alive[u], hn::And(valid, Finite(d, slope))));
      z[u] = hn::Mul(N[u], sv[u]);
      const V gx = hn::Mul(hn::Mul(hn::Set(d, -2.0), X[u]), slope);
      const V gy = hn::Mul(hn::Mul(hn::Set(d, -2.0), Y[u]), slope);
      const V norm = hn::Sqrt(hn::Add(hn::Add(hn::Mul(gx, gx), hn::Mul(gy, gy)), one));
      nx[u] = hn::Div(gx, norm);
      ny[u] = hn::Div(gy, norm);
      nz[u] = hn::Div(one, norm);
    }
  }
  LUMIVANE_EACH(u) {
    const size_t at = i + u * lanes;
    const M missed = hn::AndNot(alive[u], wasAlive[u]);
    StoreWhere(d, alive[u], X[u], hn::LoadU(d, v.x + at), v.x + at);
    StoreWhere(d, alive[u], Y[u], hn::LoadU(d, v.y + at), v.y + at);
    StoreWhere(d, alive[u], z[u], Z[u], v.z + at);
    if constexpr (kPath) {
      const V path = hn::Load(d, v.path + at);
      const V step = hn::Mul(s.index, hn::Add(t[u], sv[u]));
      StoreWhere(d, alive[u], hn::Add(path, step), path, v.path + at);
    }
    if constexpr (kPoints) {
      // Every lane: a failed ray's point is the one it last reached.
      hn::StoreU(hn::LoadU(d, v.x + at), d, v.pointX + at);
      hn::StoreU(hn::LoadU(d, v.y + at), d, v.pointY + at);
      hn::StoreU(hn::LoadU(d, v.z + at), d, v.pointZ + at);
    }
    if constexpr (!kRefract) {
      StoreWhere(d, missed, s.missed, outcome[u], v.outcome + at);
    } else {
      // Snell's law in vector form about the unit normal.
      const V cosI =
          hn::Add(hn::Add(hn::Mul(L[u], nx[u]), hn::Mul(Mc[u], ny[u])), hn::Mul(N[u], nz[u]));
      const V Q = hn::Sub(one, hn::Mul(s.muSquared, hn::Sub(one, hn::Mul(cosI, cosI))));
      // Beyond the critical angle (or an index of 0).
      const M arriving = alive[u];
      alive[u] = hn::And(arriving, hn::Ge(Q, zero));
      const M reflected = hn::AndNot(alive[u], arriving);
      const V verdict = hn::IfThenElse(missed, s.missed, outcome[u]);
      StoreWhere(d, hn::Or(missed, reflected), hn::IfThenElse(reflected, s.reflected, verdict),
                 outcome[u], v.outcome + at);
      const V g = hn::Sub(hn::Sqrt(Q), hn::Mul(s.mu, cosI));
      StoreWhere(d, alive[u], hn::Add(hn::Mul(L[u], s.mu), hn::Mul(g, nx[u])), L[u], v.l + at);
      StoreWhere(d, alive[u], hn::Add(hn::Mul(Mc[u], s.mu), hn::Mul(g, ny[u])), Mc[u], v.m + at);
      StoreWhere(d, alive[u], hn::Add(hn::Mul(N[u], s.mu), hn::Mul(g, nz[u])), N[u], v.n + at);
    }
  }
  M any = alive[0];
  for (size_t u = 1; u < kVectors; ++u) any = hn::Or(any, alive[u]);
  return !hn::AllFalse(d, any);
}

#undef LUMIVANE_EACH

// A conic or aspheric surface k over the count rays of one tile, as StepTile takes a sphere:
// kVectors vectors at a time, then single vectors, then single lanes.
template <bool kPolynomial, bool kRefract, bool kPath, bool kPoints>
HWY_NOINLINE bool StepAsphereTile(const batch_detail::SurfaceTable& table, const TileView& v,
                                  size_t count, int k) {
  using D = hn::ScalableTag<double>;
  using D1 = hn::CappedTag<double, 1>;
  const D d;
  const D1 d1;
  // Two vectors side by side: the divisions and square roots of one overlap the other's.
  constexpr size_t kVectors = 2;
  const size_t lanes = hn::Lanes(d);
  const AsphereLanes<D> s(d, table, k);
  bool any = false;
  size_t i = 0;
  for (; i + kVectors * lanes <= count; i += kVectors * lanes)
    any |= StepAsphereVectors<kVectors, kPolynomial, kRefract, kPath, kPoints>(d, s, v, i);
  for (; i + lanes <= count; i += lanes)
    any |= StepAsphereVectors<1, kPolynomial, kRefract, kPath, kPoints>(d, s, v, i);
  if (i < count) {
    const AsphereLanes<D1> s1(d1, table, k);
    for (; i < count; ++i)
      any |= StepAsphereVectors<1, kPolynomial, kRefract, kPath, kPoints>(d1, s1, v, i);
  }
  return any;
}

// Surface k of a system with conics or aspheres: its own kind of step, decided once for the
// surface and the tile.
template <bool kPath, bool kPoints>
bool StepShapedTile(const batch_detail::SurfaceTable& table, const TileView& v, size_t count,
                    int k) {
  const bool refract = k <= table.last;
  switch (table.shape[k]) {
    case batch_detail::kConic:
      return refract ? StepAsphereTile<false, true, kPath, kPoints>(table, v, count, k)
                     : StepAsphereTile<false, false, kPath, kPoints>(table, v, count, k);
    case batch_detail::kPolynomial:
      return refract ? StepAsphereTile<true, true, kPath, kPoints>(table, v, count, k)
                     : StepAsphereTile<true, false, kPath, kPoints>(table, v, count, k);
    default:
      return refract ? StepTile<true, kPath, kPoints>(table, v, count, k)
                     : StepTile<false, kPath, kPoints>(table, v, count, k);
  }
}

// Rays begin..end-1, tile by tile, with the requests (optical path, surface points, which
// outputs are kept) fixed for the whole kernel.
template <bool kPath, bool kPoints, bool kImageOnly, bool kShaped>
void TraceTiles(const batch_detail::SurfaceTable& table, const batch_detail::BatchView& view,
                size_t begin, size_t end) {
  TileState state;
  for (size_t tile = begin; tile < end; tile += kTileRays) {
    const size_t count = std::min(kTileRays, end - tile);
    std::fill(state.outcome, state.outcome + count, 0.0);
    if (kPath) std::fill(state.path, state.path + count, 0.0);
    TileView v{view.x + tile, view.y + tile, view.z + tile, view.l + tile,
               view.m + tile, view.n + tile, state.outcome, state.path,
               nullptr,       nullptr,       nullptr};
    if (kImageOnly) {
      // The caller keeps only x and y: the sag and the directions stay in the tile.
      std::copy(v.z, v.z + count, state.z);
      std::copy(v.l, v.l + count, state.l);
      std::copy(v.m, v.m + count, state.m);
      std::copy(v.n, v.n + count, state.n);
      v.z = state.z;
      v.l = state.l;
      v.m = state.m;
      v.n = state.n;
    }
    if (kPoints) {
      std::copy(v.x, v.x + count, view.pointX + tile);
      std::copy(v.y, v.y + count, view.pointY + tile);
      std::copy(v.z, v.z + count, view.pointZ + tile);
    }
    for (int k = 1; k <= table.last + 1; ++k) {
      if (kPoints) {
        const size_t point = k * view.stride + tile;
        v.pointX = view.pointX + point;
        v.pointY = view.pointY + point;
        v.pointZ = view.pointZ + point;
      }
      bool anyAlive;
      if constexpr (kShaped)
        anyAlive = StepShapedTile<kPath, kPoints>(table, v, count, k);
      else
        anyAlive = k <= table.last ? StepTile<true, kPath, kPoints>(table, v, count, k)
                                   : StepTile<false, kPath, kPoints>(table, v, count, k);
      // Without surface points to fill, a tile whose rays have all failed is done.
      if (!anyAlive && !kPoints) break;
    }
    for (size_t i = 0; i < count; ++i)
      view.traceResult[tile + i] = static_cast<int16_t>(state.outcome[i]);
    if (kPath) std::copy(state.path, state.path + count, view.opticalPath + tile);
  }
}

// The kernel for the requests of this batch, and for spheres alone or not.
template <bool kShaped>
void TraceRangeOf(const batch_detail::SurfaceTable& table, const batch_detail::BatchView& view,
                  size_t begin, size_t end) {
  const bool path = view.opticalPath != nullptr;
  const bool points = view.pointX != nullptr;
  if (view.imageOnly) {
    if (points)
      return path ? TraceTiles<true, true, true, kShaped>(table, view, begin, end)
                  : TraceTiles<false, true, true, kShaped>(table, view, begin, end);
    return path ? TraceTiles<true, false, true, kShaped>(table, view, begin, end)
                : TraceTiles<false, false, true, kShaped>(table, view, begin, end);
  }
  if (points)
    return path ? TraceTiles<true, true, false, kShaped>(table, view, begin, end)
                : TraceTiles<false, true, false, kShaped>(table, view, begin, end);
  return path ? TraceTiles<true, false, false, kShaped>(table, view, begin, end)
              : TraceTiles<false, false, false, kShaped>(table, view, begin, end);
}

HWY_NOINLINE void TraceRange(const batch_detail::SurfaceTable& table,
                             const batch_detail::BatchView& view, size_t begin, size_t end) {
  if (table.aspheric) return TraceRangeOf<true>(table, view, begin, end);
  TraceRangeOf<false>(table, view, begin, end);
}

const char* InstructionSet() { return hwy::TargetName(HWY_TARGET); }

}  // namespace HWY_NAMESPACE
}  // namespace lumivane
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace lumivane {

namespace {

using TraceRangeFunction = decltype(&HWY_STATIC_DISPATCH(TraceRange));
using InstructionSetFunction = decltype(&HWY_STATIC_DISPATCH(InstructionSet));

// One entry per instruction set Highway can target, in the order of its target bits (see
// hwy::ChosenTarget): unused first entry, the compiled sets best first (null where not
// compiled), the fallback last.  Built here rather than with HWY_EXPORT so that nothing of
// Highway's shared library is needed: its load-time set-up would be paid by every process,
// tracing or not.
const TraceRangeFunction kTraceRange[HWY_MAX_DYNAMIC_TARGETS + 2] = {
    nullptr, HWY_CHOOSE_TARGET_LIST(TraceRange), HWY_CHOOSE_FALLBACK(TraceRange)};
const InstructionSetFunction kInstructionSet[HWY_MAX_DYNAMIC_TARGETS + 2] = {
    nullptr, HWY_CHOOSE_TARGET_LIST(InstructionSet), HWY_CHOOSE_FALLBACK(InstructionSet)};

// The instruction sets this processor (and its operating system, which must save the wider
// registers) offers, as Highway target bits: the features Highway's own check asks of each.
int64_t ProcessorTargets() {
  int64_t targets = HWY_SCALAR | HWY_EMU128;
#if HWY_ARCH_X86 && (defined(__GNUC__) || defined(__clang__))
  __builtin_cpu_init();
  const bool ssse3 = __builtin_cpu_supports("sse2") && __builtin_cpu_supports("sse3") &&
                     __builtin_cpu_supports("ssse3");
  const bool sse4 = ssse3 && __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("sse4.2") &&
                    __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("aes");
  const bool avx2 = sse4 && __builtin_cpu_supports("avx") && __builtin_cpu_supports("avx2") &&
                    __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
                    __builtin_cpu_supports("fma") && __builtin_cpu_supports("f16c") &&
                    __builtin_cpu_supports("abm");
  const bool avx3 = avx2 && __builtin_cpu_supports("avx512f") &&
                    __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
                    __builtin_cpu_supports("avx512bw");
  const bool avx3dl =
      avx3 && __builtin_cpu_supports("avx512vnni") && __builtin_cpu_supports("vpclmulqdq") &&
      __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
      __builtin_cpu_supports("vaes") && __builtin_cpu_supports("avx512vpopcntdq") &&
      __builtin_cpu_supports("avx512bitalg") && __builtin_cpu_supports("gfni");
  if (ssse3) targets |= HWY_SSSE3;
  if (sse4) targets |= HWY_SSE4;
  if (avx2) targets |= HWY_AVX2;
  if (avx3) targets |= HWY_AVX3;
  if (avx3dl) targets |= HWY_AVX3_DL;
#endif
  // Whatever the processor has, this build runs its baseline.
  return targets | HWY_STATIC_TARGET;
}

// The sets the batched trace is compiled for that the processor has, as target bits.
int64_t UsableTargets() {
  static const int64_t usable = ProcessorTargets() & HWY_TARGETS;
  return usable;
}

// The instruction set the batched trace runs on, chosen on first use: the best the processor
// has, or the one a test or a benchmark asked for.
hwy::ChosenTarget& ChosenInstructionSet() {
  static hwy::ChosenTarget* const choice = [] {
    static hwy::ChosenTarget target;
    target.Update(UsableTargets());
    return &target;
  }();
  return *choice;
}

// Where the chosen set's function is in the tables above; a build for a single instruction set
// has the baseline alone.
size_t ChosenIndex() {
  const size_t index = ChosenInstructionSet().GetIndex();
  return kTraceRange[index] ? index : HWY_MAX_DYNAMIC_TARGETS + 1;
}

}  // namespace

void RayBatch::Resize(size_t count) {
  for (auto* a : {&x, &y, &z, &l, &m, &n}) a->resize(count);
  traceResult.resize(count);
  if (!opticalPath.empty()) opticalPath.resize(count);
}

void TraceExactBatch(const LensSystem& lens, const SurfaceArray& indexSet, const RayArrays& rays,
                     SurfacePoints* points, int threads, BatchOutputs outputs) {
  batch_detail::SurfaceTable table;
  table.last = std::clamp<int>(lens.lastSurface, 0, kMaxLastSurface);
  for (int k = 1; k <= table.last + 1; ++k) {
    table.curv[k] = lens.curv[k];
    table.before[k] = lens.separation[k - 1];
    table.index[k] = indexSet[k - 1];
    if (k <= table.last) table.mu[k] = indexSet[k - 1] / indexSet[k];
    // The image surface too: the single-ray trace meets it by its shape.
    if (IsAspheric(lens, k)) {
      table.aspheric = true;
      table.shape[k] =
          HasPolynomialTerms(lens, k) ? batch_detail::kPolynomial : batch_detail::kConic;
      table.conic[k] = lens.conic[k];
      table.terms[k] = lens.aspheric[k];
    }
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
                                     count,
                                     outputs == BatchOutputs::kImagePoints};
  const TraceRangeFunction traceRange = kTraceRange[ChosenIndex()];

  // A small batch stays here without touching the pool (which starts its threads on first
  // use).  A ray through conics and aspheres costs a few times a sphere's (the Newton steps):
  // fewer of them are worth a thread.
  const size_t byWork = count / (table.aspheric ? kRaysPerThread / 4 : kRaysPerThread);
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
  TraceExactBatch(lens, indexSet, arrays, options.surfacePoints, options.threads, options.outputs);
}

const char* BatchTraceInstructionSet() { return kInstructionSet[ChosenIndex()](); }

std::vector<std::string> BatchTraceInstructionSets() {
  std::vector<std::string> names;
  for (int64_t targets = UsableTargets(); targets != 0; targets &= targets - 1)
    names.push_back(hwy::TargetName(targets & ~(targets - 1)));
  return names;
}

bool SelectBatchTraceInstructionSet(const std::string& name) {
  if (name.empty()) {
    ChosenInstructionSet().Update(UsableTargets());
    return true;
  }
  for (int64_t targets = UsableTargets(); targets != 0; targets &= targets - 1) {
    const int64_t target = targets & ~(targets - 1);
    if (name == hwy::TargetName(target)) {
      ChosenInstructionSet().Update(target);
      return true;
    }
  }
  return false;
}

}  // namespace lumivane
#endif  // HWY_ONCE
