#include "core/paraxial/vignetting.h"

#include <gtest/gtest.h>

#include <cmath>

#include "paraxial/lens_samples.h"

namespace lumivane {
namespace {

using testing_lenses::MakeLens;
using testing_lenses::TwoLensExample;

// Projections are ratios of a few paraxial steps: double rounding only.
constexpr double kRounding = 1e-9;
// 50 midpoint strips across a disc overestimate its area by 0.03 % (the factor 1.0003 of an
// unvignetted beam); a factor within 1e-4 of that is the unvignetted value.
constexpr double kUnvignetted = 1.0003;
constexpr double kStripSumSpread = 1e-4;

// Area common to two discs of radii r1, r2 whose centres lie d apart (the lens-shaped overlap).
double DiscOverlap(double r1, double r2, double d) {
  const double a1 = r1 * r1 * std::acos((d * d + r1 * r1 - r2 * r2) / (2 * d * r1));
  const double a2 = r2 * r2 * std::acos((d * d + r2 * r2 - r1 * r1) / (2 * d * r2));
  const double k = std::sqrt((-d + r1 + r2) * (d + r1 - r2) * (d - r1 + r2) * (d + r1 + r2));
  return a1 + a2 - k / 2;
}

TEST(ComputeVignetting, WorkedExampleIsUnvignetted) {
  LensSystem lens = TwoLensExample();
  const Vignetting v = ComputeVignetting(ImageSystem(lens));
  ASSERT_EQ(v.stops.check.status, ParaxialStatus::kOk);
  // Surface 1 seen from the object top (100 before it) on the pupil plane 33.33 behind it.
  EXPECT_NEAR(v.projectedRadius[1], 100 * (100 + 100.0 / 3) / 100, kRounding);
  EXPECT_NEAR(v.projectedDisplacement[1], -10 * (100.0 / 3) / 100, kRounding);
  // The stop projects as the entrance pupil, on the axis.
  EXPECT_NEAR(v.projectedRadius[2], 25.0 / 3, kRounding);
  EXPECT_EQ(v.projectedDisplacement[2], 0.0);
  // Lens 3 (40 behind lens 1 of focal length 50) is imaged virtual and upright 200 behind
  // lens 1, 5 times enlarged, then projected from the object top: radius 500 * 133.33 / 300,
  // displacement 10 * (200 - 33.33) / 300.
  EXPECT_NEAR(v.projectedRadius[3], 500 * (400.0 / 3) / 300, 1e-7);
  EXPECT_NEAR(v.projectedDisplacement[3], 10 * (200 - 100.0 / 3) / 300, 1e-9);
  EXPECT_FALSE(v.unbounded[3]);
  ASSERT_TRUE(v.factorDefined);
  EXPECT_NEAR(v.vignettingFactor, kUnvignetted, kStripSumSpread);
}

TEST(ComputeVignetting, PartialOverlapMatchesTheLensShapedArea) {
  // Lens 3 with an opening of 4 (still wider than the axial beam there, 3.75): it projects to
  // a disc of radius 8.889 centred 5.556 off the axis, cutting into the entrance pupil
  // (radius 8.333, the smallest).
  LensSystem lens = TwoLensExample();
  lens.clrad[3] = 4;
  const Vignetting v = ComputeVignetting(ImageSystem(lens));
  ASSERT_EQ(v.stops.apertureStop, 2);
  const double r2 = 25.0 / 3, r3 = 20 * (400.0 / 3) / 300, d3 = 10 * (200 - 100.0 / 3) / 300;
  ASSERT_NEAR(v.projectedRadius[3], r3, 1e-9);
  const double expected = DiscOverlap(r2, r3, d3) / (kPi * r2 * r2);
  // The strip sum resolves the overlap's curved edges to about 0.2 % with 50 strips.
  EXPECT_NEAR(v.vignettingFactor, expected, 2e-3);
  EXPECT_LT(v.vignettingFactor, 0.9);
}

TEST(ComputeVignetting, OpeningThatMissesTheOthersPassesNothing) {
  // A tall object throws lens 3's small projection clear of the entrance pupil.
  LensSystem lens = TwoLensExample();
  lens.clrad[0] = 50;
  lens.clrad[3] = 4;
  const Vignetting v = ComputeVignetting(ImageSystem(lens));
  EXPECT_GT(v.projectedDisplacement[3] - v.projectedRadius[3], v.projectedRadius[2]);
  EXPECT_EQ(v.vignettingFactor, 0.0);
}

TEST(ComputeVignetting, InvertedStopImageEntersTheAreaByItsSize) {
  // An object on the axis at 300; the stop (radius 3) lies 80 behind a lens of focal length
  // 50, beyond its focus, so the entrance pupil is real and inverted: -5.
  LensSystem lens = MakeLens(300, 0, {{0.02, 80, 50}, {0, 0, 3}});
  const Vignetting v = ComputeVignetting(ImageSystem(lens));
  EXPECT_EQ(v.stops.apertureStop, 2);
  EXPECT_NEAR(v.projectedRadius[2], -5, kRounding);
  // Every displacement is 0 (object on the axis): the pupil itself is the common area.
  EXPECT_NEAR(v.vignettingFactor, kUnvignetted, kStripSumSpread);
}

TEST(ComputeVignetting, OpeningImagedOntoTheObjectPlaneHasNoFiniteProjection) {
  // The opening stands where lens 1 images the object: its image lies in the object plane,
  // where the projection starts.
  LensSystem lens = MakeLens(100, 1, {{0.02, 100, 50}, {0, 0, 20}});
  const Vignetting v = ComputeVignetting(ImageSystem(lens));
  EXPECT_EQ(v.stops.apertureStop, 1);
  EXPECT_TRUE(v.unbounded[2]);
  ASSERT_TRUE(v.factorDefined);
  EXPECT_NEAR(v.vignettingFactor, kUnvignetted, kStripSumSpread);
}

TEST(ComputeVignetting, OpeningImagedToInfinityProjectsFromItsAngularSize) {
  // An opening of radius 40 in the rear focal plane of lens 1 (focal length 50) is imaged to
  // infinity with an angular radius 40/50; from the object top, 100 before the pupil on lens
  // 1, that cone has radius 0.8 * 100 and is centred on the object height.
  LensSystem lens = MakeLens(100, 2, {{0.02, 50, 50}, {0, 0, 40}});
  const Vignetting v = ComputeVignetting(ImageSystem(lens));
  EXPECT_FALSE(v.unbounded[2]);
  EXPECT_NEAR(v.projectedRadius[2], 80, kRounding);
  EXPECT_NEAR(v.projectedDisplacement[2], 2, kRounding);
}

TEST(ComputeVignetting, PupilAtInfinityComparesTheAnglesTheOpeningsSubtend) {
  // The stop (radius 5) in the rear focal plane of lens 1 (focal length 50, opening 20): the
  // entrance pupil lies at infinity, and its size is the half-angle 5 / 50 of the cone that
  // leaves each object point.  Seen from the top of the object (height 20, 100 before lens 1),
  // lens 1 subtends an angular radius 20 / 100 about the direction -20 / 100; that disc cuts
  // the pupil's disc of 0.1 about 0.
  LensSystem lens = MakeLens(100, 20, {{0.02, 50, 20}, {0, 0, 5}});
  const Vignetting v = ComputeVignetting(ImageSystem(lens));
  ASSERT_EQ(v.stops.apertureStop, 2);
  ASSERT_EQ(v.stops.entrancePupilPos, kInfiniteDistance);
  EXPECT_NEAR(v.stops.entrancePupilRadius, 0.1, kRounding);
  EXPECT_NEAR(v.projectedRadius[1], 0.2, kRounding);
  EXPECT_NEAR(v.projectedDisplacement[1], -0.2, kRounding);
  EXPECT_NEAR(v.projectedRadius[2], 0.1, kRounding);
  const double expected = DiscOverlap(0.1, 0.2, 0.2) / (kPi * 0.1 * 0.1);
  // The strip sum resolves the curved edges to about 0.2 % with 50 strips, as above.
  EXPECT_NEAR(v.vignettingFactor, expected, 2e-3);
}

TEST(ComputeVignetting, ObjectAtInfinityProjectsAlongTheChiefRay) {
  // Worked example from infinity with a field angle of 0.05: surface 1 keeps its opening and
  // moves by LE * angle; the stop is the pupil on the axis.
  LensSystem lens = TwoLensExample();
  lens.separation[0] = 1e10;
  lens.clrad[0] = 0.05;
  const Vignetting v = ComputeVignetting(ImageSystem(lens));
  ASSERT_EQ(v.stops.check.status, ParaxialStatus::kOk);
  EXPECT_EQ(v.projectedRadius[1], 100.0);
  EXPECT_NEAR(v.projectedDisplacement[1], v.stops.chiefU[0] * v.stops.entrancePupilPos, kRounding);
  EXPECT_EQ(v.projectedDisplacement[2], 0.0);
}

TEST(ComputeVignetting, AClosedStopIsReportedAndNothingIsProjected) {
  LensSystem lens = TwoLensExample();
  lens.clrad[2] = 0;
  const Vignetting v = ComputeVignetting(ImageSystem(lens));
  EXPECT_EQ(v.stops.check.status, ParaxialStatus::kOk);
  EXPECT_EQ(v.check.status, ParaxialStatus::kClosedApertureStop);
  EXPECT_EQ(v.check.surface, 2);
  EXPECT_FALSE(v.factorDefined);
}

}  // namespace
}  // namespace lumivane
