// The exact trace runs a hundred times per spot diagram and many times per optimizer step: it
// must not allocate.  This program counts every allocation made through operator new.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "core/exact/exact_analyses.h"
#include "exact_lenses.h"

namespace {
long allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace lumivane::exact_testing {
namespace {

TEST(ExactTraceAllocation, TraceAndSpotDiagramAllocateNothing) {
  LensSystem lens = SevenSurfaces();
  const StopsAndPupils stops = ComputeStopsAndPupils(lens);
  const EntrancePupil pupil{stops.entrancePupilPos, stops.entrancePupilRadius};
  ExactRay ray;
  ImagePoints points;
  const long before = allocations;
  SetUpStartRay(lens, false, pupil.entrancePupilPos, 0.7, 0.5, 1.0, ray);
  TraceExactRay(lens, lens.nShort, ray);
  const SpotStatistics spot =
      ComputeSpotDiagram(lens, pupil, 0.7, kMaxRings, WavelengthBand::kLong, ray, points);
  EXPECT_EQ(allocations, before);
  EXPECT_EQ(spot.rayCount, 100);  // the spot diagram did trace its rays
}

}  // namespace
}  // namespace lumivane::exact_testing
