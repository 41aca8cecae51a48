// The exact trace runs a hundred times per spot diagram and many times per optimizer step: it
// must not allocate, neither one ray at a time nor in the small batches of the spot diagram
// and the fans.  This program counts every allocation made through operator new.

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

// The analyses return their results by value in fixed arrays and trace through a copy of the
// lens on the stack, the spot diagram and the fans from ray arrays on the stack: none of them
// allocates either (run on its own, as ctest runs it, this includes the batched trace's first
// call, which picks the instruction set).
TEST(ExactTraceAllocation, TraceAndAnalysesAllocateNothing) {
  for (const LensSystem& system : {SevenSurfaces(), SingletAtInfinity()}) {
    const ImagedSystem imaged = ImageSystem(system);
    const LensSystem& lens = imaged.lens;
    const EntrancePupil& pupil = imaged.pupil;
    ExactRay ray;
    const long before = allocations;
    SetUpStartRay(lens, false, pupil.entrancePupilPos, 0.7, 0.5, 1.0, ray);
    TraceExactRay(lens, lens.nShort, ray);
    const SpotDiagram spot = ComputeSpotDiagram(imaged, 0.7, kMaxRings, WavelengthBand::kLong);
    const LsaTable lsa = ComputeLsa(imaged);
    const RayFan fan = ComputeRayFan(imaged, 0.7, true);
    const RayFan sagittalFan = ComputeRayFan(imaged, 0.7, false);
    const AstigmatismTable astigmatism = ComputeAstigmatism(imaged);
    const ZoneTable distortion = ComputeDistortion(imaged);
    EXPECT_EQ(allocations, before);
    // The analyses did trace their rays.
    EXPECT_EQ(spot.rayCount, 100);
    EXPECT_NE(lsa.lsa[kLineD][10].value, 0.0);
    EXPECT_NE(fan.hits[kLineF][0].y, 0.0);
    EXPECT_NE(sagittalFan.hits[kLineC][kFanRays - 1].x, 0.0);
    EXPECT_NE(astigmatism.sagittalFocus[10].value, 0.0);
    EXPECT_NE(distortion[10].value, 0.0);
  }
}

}  // namespace
}  // namespace lumivane::exact_testing
