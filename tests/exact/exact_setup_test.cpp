#include <gtest/gtest.h>

#include <cmath>

#include "core/exact/exact_trace.h"
#include "exact/exact_lenses.h"

namespace lumivane {
namespace {

using exact_testing::MakeLens;
using exact_testing::Singlet;
using exact_testing::SingletAtInfinity;

constexpr double kTight = 1e-12;  // a handful of double operations on values of order 1..100

TEST(SetUpStartRay, FiniteObjectAimsAtThePupilPoint) {
  const LensSystem lens = MakeLens(80, 10, {});
  struct Case {
    double f, px, py;
  };
  const Case cases[] = {{0, 0, 0}, {0.5, 0, 3}, {1, 2, -4}, {-0.7, -1, 0.5}};
  const double LE = 12;  // pupil 12 behind surface 1: 92 from the object
  for (const Case& c : cases) {
    ExactRay ray;
    SetUpStartRay(lens, false, LE, c.f, c.px, c.py, ray);
    EXPECT_EQ(ray.exactX[0], 0);
    EXPECT_DOUBLE_EQ(ray.exactY[0], c.f * 10);
    EXPECT_EQ(ray.exactZ[0], 0);
    // Following the direction for the axial distance 92 lands on the pupil point.
    const double t = 92 / ray.exactN[0];
    EXPECT_NEAR(ray.exactL[0] * t, c.px, kTight);
    EXPECT_NEAR(ray.exactY[0] + ray.exactM[0] * t, c.py, kTight);
    EXPECT_NEAR(std::hypot(ray.exactL[0], ray.exactM[0], ray.exactN[0]), 1, kTight);
  }
}

// Light runs towards +z.  With the pupil to the left of the object point (a virtual object at
// -60, or a virtual pupil 150 before an object at 40) the ray comes from the pupil point through
// the object point: N > 0, and going back along it by the axial distance Dp < 0 from the
// object surface reaches the pupil point.
TEST(SetUpStartRay, PupilLeftOfTheObjectStillSendsTheRayTowardsTheImage) {
  struct Case {
    double objectDistance, LE;
  };
  const Case cases[] = {{-60, 0}, {-60, 20}, {40, -150}};
  for (const Case& c : cases) {
    const LensSystem lens = MakeLens(c.objectDistance, 4, {});
    const double Dp = c.objectDistance + c.LE;
    ExactRay ray;
    SetUpStartRay(lens, false, c.LE, 0.5, 1.5, -3, ray);
    EXPECT_GT(ray.exactN[0], 0) << c.objectDistance;
    const double t = Dp / ray.exactN[0];
    EXPECT_NEAR(ray.exactL[0] * t, 1.5, kTight) << c.objectDistance;
    EXPECT_NEAR(2 + ray.exactM[0] * t, -3, kTight) << c.objectDistance;
    EXPECT_NEAR(std::hypot(ray.exactL[0], ray.exactM[0], ray.exactN[0]), 1, kTight);
  }
}

TEST(SetUpStartRay, InfiniteObjectGivesParallelRaysAtTheFieldAngle) {
  const LensSystem lens = MakeLens(kInfiniteDistance, 0.2, {});  // tangent of the full field
  for (double f : {0.0, 0.5, 1.0}) {
    for (double py : {-3.0, 0.0, 2.5}) {
      ExactRay ray;
      SetUpStartRay(lens, true, 5, f, 1.5, py, ray);
      EXPECT_EQ(ray.exactX[0], 1.5);
      EXPECT_EQ(ray.exactY[0], py);
      EXPECT_EQ(ray.exactL[0], 0);
      // Slope M/N is the tangent f*clrad[0] whatever the pupil point.
      EXPECT_NEAR(ray.exactM[0] / ray.exactN[0], f * 0.2, kTight);
      EXPECT_GT(ray.exactN[0], 0);
    }
  }
}

TEST(SetUpStartRay, ObjectInThePupilPlaneGivesARayTheTraceRefuses) {
  const LensSystem lens = MakeLens(10, 0, {{0.01, 20, 0, 1.5}});
  ExactRay ray;
  SetUpStartRay(lens, false, -10, 0, 0, 0, ray);  // Dp = 0, pupil point = object point
  TraceExactRay(lens, lens.nd, ray);
  EXPECT_EQ(ray.traceResult, 1);
  SetUpStartRay(lens, false, -10, 0, 0, 2, ray);  // Dp = 0: the ray runs in the object plane
  TraceExactRay(lens, lens.nd, ray);
  EXPECT_EQ(ray.traceResult, 1);
}

TEST(LensForTrace, MovesOnlyAnInfiniteObjectOntoThePupilPlaneOfACopy) {
  const LensSystem lens = SingletAtInfinity();
  const LensSystem moved = LensForTrace(lens, true, 7.5);
  EXPECT_EQ(moved.separation[0], -7.5);
  LensSystem expected = lens;  // nothing else of the copy differs
  expected.separation[0] = -7.5;
  EXPECT_EQ(moved, expected);
  EXPECT_EQ(lens.separation[0], kInfiniteDistance);
  EXPECT_EQ(LensForTrace(Singlet(), false, 7.5), Singlet());
}

// The screens and the optimizer read a traced ray only through its image-plane hit; the markers
// stand in for a failed ray's coordinates only where a table or the measure shows them.
TEST(ImagePlaneHit, GivesThePointOrTheFailingSurface) {
  ExactRay ray;
  ray.exactX[3] = 0.25;
  ray.exactY[3] = -1.5;
  struct Case {
    int16_t traceResult;
    RayOutcome outcome;
    int surface;
    double x, y;              // the hit
    double markedX, markedY;  // as shown
  };
  const Case cases[] = {
      {0, RayOutcome::kReached, 3, 0.25, -1.5, 0.25, -1.5},
      {2, RayOutcome::kMissed, 2, 0, 0, 1024.0, 1024.0},
      {-1, RayOutcome::kReflected, 1, 0, 0, -1024.0, -1024.0},
  };
  for (const Case& c : cases) {
    ray.traceResult = c.traceResult;
    const RayHit hit = ImagePlaneHit(ray, 2);
    EXPECT_EQ(hit.outcome, c.outcome) << c.traceResult;
    EXPECT_EQ(hit.surface, c.surface) << c.traceResult;
    EXPECT_EQ(hit.x, c.x) << c.traceResult;
    EXPECT_EQ(hit.y, c.y) << c.traceResult;
    EXPECT_EQ(MarkedX(hit), c.markedX) << c.traceResult;
    EXPECT_EQ(MarkedY(hit), c.markedY) << c.traceResult;
  }
}

TEST(AxialCrossing, ParallelRaysGiveTheInfiniteDistance) {
  // A ray at height 1 falling with slope -0.1 crosses the axis 10 to the right.
  const double m = -0.1 / std::sqrt(1.01), n = 1 / std::sqrt(1.01);
  EXPECT_NEAR(AxialCrossing(1, m, n), 10, kTight);
  EXPECT_EQ(AxialCrossing(1, 0, 1), kInfiniteDistance);
  EXPECT_EQ(AxialCrossing(0, 0, 1), 0);
  EXPECT_EQ(DistanceQuotient(-3, 0), kInfiniteDistance);
  EXPECT_EQ(DistanceQuotient(6, -2), -3);
}

TEST(ObjectAtInfinity, TheTwoTestsDifferOnlyFarToTheRight) {
  LensSystem lens;
  struct Case {
    double separation;
    bool signedTest, magnitudeTest;
  };
  const Case cases[] = {
      {1.0E6, true, true}, {999999, false, false}, {-1.0E6, false, true}, {-50, false, false}};
  for (const Case& c : cases) {
    lens.separation[0] = c.separation;
    EXPECT_EQ(ObjectAtInfinityBySign(lens), c.signedTest) << c.separation;
    EXPECT_EQ(ObjectAtInfinityByMagnitude(lens), c.magnitudeTest) << c.separation;
  }
}

}  // namespace
}  // namespace lumivane
