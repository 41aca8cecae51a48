// The divider's bound on the batched trace: each ray-surface of the exact trace takes two
// divisions and two square roots (one square root at the image surface), so no trace can be
// faster than this machine does those at the vector width the trace runs at.  Compiled for each
// instruction set as the trace is (this file includes itself through foreach_target.h).

#include "divider_bound.h"

#ifndef LUMIVANE_DIVIDER_BOUND_SHARED
#define LUMIVANE_DIVIDER_BOUND_SHARED
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <string>
#endif

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "divider_bound_bench.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace lumivane {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// `reps` ray-surfaces of `kChains` vectors each: divide, square root, divide, and a square root
// unless at the image surface, each vector one dependent chain, as in the trace.  With many
// chains the divider is kept busy (the throughput bound); with one, every operation waits for
// the last (the latency of one vector's chain).  The values settle near 1 and stay normal.
template <size_t kChains, bool kRefract>
HWY_NOINLINE double DivideSqrtChains(size_t reps) {
  const hn::ScalableTag<double> d;
  const auto a = hn::Set(d, 1.0000001);
  hn::Vec<decltype(d)> x[kChains];
  for (size_t u = 0; u < kChains; ++u) x[u] = hn::Set(d, 1.0 + 0.01 * u);
  for (size_t r = 0; r < reps; ++r) {
    HWY_UNROLL(8) for (size_t u = 0; u < kChains; ++u) x[u] = hn::Div(a, x[u]);
    HWY_UNROLL(8) for (size_t u = 0; u < kChains; ++u) x[u] = hn::Sqrt(x[u]);
    HWY_UNROLL(8) for (size_t u = 0; u < kChains; ++u) x[u] = hn::Div(a, x[u]);
    if (kRefract) {
      HWY_UNROLL(8) for (size_t u = 0; u < kChains; ++u) x[u] = hn::Sqrt(x[u]);
    }
  }
  auto sum = x[0];
  for (size_t u = 1; u < kChains; ++u) sum = hn::Add(sum, x[u]);
  return hn::GetLane(sum);
}

// Seconds per ray (per lane) of one ray-surface, the best of a few timed runs.
template <size_t kChains, bool kRefract>
double SecondsPerRaySurface() {
  const hn::ScalableTag<double> d;
  const size_t reps = 200000 / kChains;
  double best = 1e30, sink = 0;
  for (int run = 0; run < 7; ++run) {
    const auto start = std::chrono::steady_clock::now();
    sink += DivideSqrtChains<kChains, kRefract>(reps);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  if (sink == 0) best = 0;  // keeps the loops
  return best / (static_cast<double>(reps) * kChains * hn::Lanes(d));
}

// Which set this pass compiles for, readable without running its code.
constexpr int64_t kTarget = HWY_TARGET;

DividerBound Measure() {
  return {SecondsPerRaySurface<8, true>(), SecondsPerRaySurface<8, false>(),
          SecondsPerRaySurface<1, true>(), hwy::TargetName(HWY_TARGET)};
}

}  // namespace HWY_NAMESPACE
}  // namespace lumivane
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace lumivane {

DividerBound MeasureDividerBound(const std::string& instructionSet) {
  using Function = decltype(&HWY_STATIC_DISPATCH(Measure));
  const Function measures[] = {HWY_CHOOSE_TARGET_LIST(Measure), HWY_CHOOSE_FALLBACK(Measure)};
  const int64_t* const targets[] = {HWY_CHOOSE_TARGET_LIST(kTarget), HWY_CHOOSE_FALLBACK(kTarget)};
  // Only the set asked for runs: the others may not be on this processor.
  for (size_t i = 0; i < std::size(measures); ++i) {
    if (measures[i] && instructionSet == hwy::TargetName(*targets[i])) return measures[i]();
  }
  return {};
}

}  // namespace lumivane
#endif  // HWY_ONCE
