#include "core/optimize/aberration_vector.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/lens/lens_builder.h"
#include "core/optimize/damped_least_squares.h"
#include "core/paraxial/paraxial_core.h"
#include "core/seidel/seidel.h"
#include "optimize/optimizer_fixtures.h"

namespace lumivane {
namespace {

struct Measured {
  bool ok;
  Vector30 v;
  int16_t count;
};

Measured MeasureLens(LensSystem& lens, const OptimizationSettings& settings) {
  Measured m{false, {}, 0};
  m.ok = ComputeAberrationVector(lens, settings, m.v, m.count);
  return m;
}

TEST(ComputeAberrationVector, NoWeightsGiveAnEmptyVector) {
  LensSystem lens = Singlet(0.02, -0.01, 5);
  const Measured m = MeasureLens(lens, OptimizationSettings{});
  ASSERT_TRUE(m.ok);
  EXPECT_EQ(m.count, 0);
  EXPECT_EQ(ErrorFunction(m.v, m.count), 0.0);
}

// A stop without an opening lets no ray through: the system cannot be measured, rather than
// measured as a perfect lens of zero aberrations.
TEST(ComputeAberrationVector, ClosedApertureStopCannotBeMeasured) {
  LensSystem lens = Singlet(0.02, -0.01, 5);
  OptimizationSettings settings;
  settings.aberrationWeight[1] = 1.0;
  ASSERT_TRUE(MeasureLens(lens, settings).ok);
  const StopsAndPupils stops = ComputeStopsAndPupils(lens);
  lens.clrad[stops.apertureStop] = 0;
  EXPECT_FALSE(MeasureLens(lens, settings).ok);
}

TEST(ComputeAberrationVector, FocalLengthEntryIsTheMissOnTheTarget) {
  // A thin lens of power 1/98 has F' = 98; aiming at 100 with weight 1 leaves -2.
  LensSystem lens = ThinLens(1.0 / 98.0, 5);
  OptimizationSettings settings;
  settings.focalLengthWeight = 1.0;
  settings.targetFocalLength = 100.0;
  const Measured m = MeasureLens(lens, settings);
  ASSERT_TRUE(m.ok);
  ASSERT_EQ(m.count, 1);
  EXPECT_NEAR(m.v[1], -2.0, 1e-10);  // 1/(1/98) in doubles: within a few ulps of 98
}

TEST(ComputeAberrationVector, SphericalAberrationOfOneSphereMatchesTheClosedForm) {
  // A ray at height R parallel to the axis meets the sphere at sag z = (1 - cos I) / c with
  // sin I = cR, leaves at the angle I - I' (sin I' = sin I / n) towards the axis, and crosses
  // the paraxial image plane f' = n / ((n - 1) c) behind the vertex at R - (f' - z) tan(I - I').
  const double c = 0.02, n = 1.5, radius = 8.0;
  LensSystem lens = SingleSurface(c, n, radius);
  OptimizationSettings settings;
  settings.aberrationWeight[kSphericalAberration] = 3.0;
  const Measured m = MeasureLens(lens, settings);
  ASSERT_TRUE(m.ok);
  ASSERT_EQ(m.count, 1);
  const double sinI = c * radius;
  const double angleI = std::asin(sinI);
  const double angleRefracted = std::asin(sinI / n);
  const double sag = (1 - std::cos(angleI)) / c;
  const double focus = n / ((n - 1) * c);
  const double height = radius - (focus - sag) * std::tan(angleI - angleRefracted);
  EXPECT_LT(height, 0.0);  // an undercorrected surface: the rim ray crosses the axis early
  // Different but equivalent rounding paths: agreement to 1e-12 of a height near 0.1.
  EXPECT_NEAR(m.v[1], 3.0 * height, 1e-12);
}

TEST(ComputeAberrationVector, RaysOfAFiniteObjectRunFromTheObjectPoint) {
  // A flat face from air into n = 1.5, object of height h at distance d, stop on the face: the
  // paraxial image is virtual at -n d with height h.  A ray from the object at angle a to the
  // axis refracts to a' (sin a' = sin a / n) and meets the image plane n d tan a' from where it
  // crossed the face.  Marginal ray: from the axis to the rim, tan a = R / d, crossing at R.
  // Chief ray: from the object point to the face's centre, tan a = h / d, crossing at 0.
  const double d = 50.0, h = 5.0, radius = 10.0, n = 1.5;
  LensSystem lens = MakeLens(d, h, {{0, 0, radius, n, 64.17}});
  OptimizationSettings settings;
  settings.aberrationWeight[kSphericalAberration] = 1.0;
  settings.aberrationWeight[kDistortion] = 1.0;
  const Measured m = MeasureLens(lens, settings);
  ASSERT_TRUE(m.ok);
  ASSERT_EQ(m.count, 2);
  auto imageSideTan = [n](double tanA) {
    return std::tan(std::asin(std::sin(std::atan(tanA)) / n));
  };
  const double yM = radius - n * d * imageSideTan(radius / d);
  const double yC = n * d * imageSideTan(h / d);
  // Differences of numbers near 10 and 5: agreement to 1e-12 allows a few roundings.
  EXPECT_NEAR(m.v[1], yM, 1e-12);
  EXPECT_NEAR(m.v[2], yC - h, 1e-12);
  EXPECT_EQ(lens.separation[0], d);
}

TEST(ComputeAberrationVector, EntriesComeInKindOrderAndScaleWithTheirWeights) {
  LensSystem base = Singlet(0.03, -0.005, 4);
  const int kinds[] = {kSphericalAberration,   kTangentialComa,   kSagittalAstigmatism,
                       kTangentialAstigmatism, kDistortion,       kAxialColor,
                       kLateralColor,          kMarginalChromatic};
  // Each kind alone, weight 1.
  double alone[kAberrationKinds + 2] = {};
  for (int kind : kinds) {
    LensSystem lens = base;
    OptimizationSettings settings;
    settings.aberrationWeight[kind] = 1.0;
    const Measured m = MeasureLens(lens, settings);
    ASSERT_TRUE(m.ok);
    ASSERT_EQ(m.count, 1) << kind;
    alone[kind] = m.v[1];
    EXPECT_NE(alone[kind], 0.0) << "kind " << kind << " measures nothing on this singlet";
  }
  // All together, with the focal entry last and one weight doubled.
  LensSystem lens = base;
  OptimizationSettings settings;
  for (int kind : kinds) settings.aberrationWeight[kind] = 1.0;
  settings.aberrationWeight[kDistortion] = 2.0;
  settings.focalLengthWeight = 0.5;
  settings.targetFocalLength = 50.0;
  const Measured m = MeasureLens(lens, settings);
  ASSERT_TRUE(m.ok);
  ASSERT_EQ(m.count, 9);
  for (int kind : kinds) {
    const double expected = kind == kDistortion ? 2.0 * alone[kind] : alone[kind];
    EXPECT_DOUBLE_EQ(m.v[kind], expected) << "entry " << kind;
  }
  // Doubling a weight quadruples its share of the error function.
  double others = 0;
  for (int k = 1; k <= 9; ++k)
    if (k != kDistortion) others += m.v[k] * m.v[k];
  EXPECT_NEAR(ErrorFunction(m.v, m.count) - others, 4 * alone[kDistortion] * alone[kDistortion],
              1e-12 * ErrorFunction(m.v, m.count));
}

TEST(ComputeAberrationVector, KeepsTheObjectDistanceAndRewritesTheImageDistance) {
  LensSystem lens = Singlet(0.03, -0.005, 4);
  lens.separation[2] = 12345.0;  // whatever the last separation held
  OptimizationSettings settings;
  for (int kind = 1; kind <= kAberrationKinds; ++kind) settings.aberrationWeight[kind] = 1.0;
  const Measured first = MeasureLens(lens, settings);
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(lens.separation[0], kFarObject);
  EXPECT_NE(lens.separation[2], 12345.0);
  // A second measure from another last separation gives the same vector.
  lens.separation[2] = 1.0;
  const Measured second = MeasureLens(lens, settings);
  for (int k = 1; k <= first.count; ++k) EXPECT_EQ(first.v[k], second.v[k]) << k;
}

TEST(ComputeAberrationVector, AMissedRayCountsWithTheMissMarker) {
  // The pupil radius 20 lies beyond the sphere's own radius 1/c = 10: the rim ray misses it.
  LensSystem lens = SingleSurface(0.1, 1.5, 20.0);
  OptimizationSettings settings;
  settings.aberrationWeight[kSphericalAberration] = 0.5;
  const Measured m = MeasureLens(lens, settings);
  ASSERT_TRUE(m.ok);
  ASSERT_EQ(m.count, 1);
  EXPECT_EQ(m.v[1], 0.5 * 1024.0);
}

TEST(ComputeAberrationVector, ColourEntriesOfAnImageAtInfinityAreZero) {
  // A plane-parallel plate keeps the axial ray parallel: the image is at infinity, and the
  // conversion -1 / (n' u') would turn the zero sums into not-a-number.
  LensSystem lens = Singlet(0.0, 0.0, 5.0);
  OptimizationSettings settings;
  settings.aberrationWeight[kAxialColor] = 1.0;
  settings.aberrationWeight[kLateralColor] = 1.0;
  const Measured m = MeasureLens(lens, settings);
  ASSERT_TRUE(m.ok);
  ASSERT_EQ(m.count, 2);
  EXPECT_EQ(m.v[1], 0.0);
  EXPECT_EQ(m.v[2], 0.0);
}

// The optimizer corrects the colour the third-order table shows: its entries are the weighted
// image-space axial and lateral colour of the Seidel table of the same lens.
TEST(ComputeAberrationVector, ColourEntriesAreTheSeidelImageSpaceColour) {
  for (double objectDistance : {kFarObject, 300.0}) {
    LensSystem lens =
        MakeLens(objectDistance, objectDistance == kFarObject ? 0.05 : 10.0,
                 {{0.025, 3, 8, 1.5168, 64.17}, {-0.03, 1.5, 8, 1.62, 36.4}, {-0.005, 0, 8}});
    OptimizationSettings settings;
    settings.aberrationWeight[kAxialColor] = 2.0;
    settings.aberrationWeight[kLateralColor] = -3.0;
    const Measured m = MeasureLens(lens, settings);
    ASSERT_TRUE(m.ok);
    ASSERT_EQ(m.count, 2);
    const SeidelCoefficients seidel = ComputeSeidelCoefficients(ImageSystem(lens));
    ASSERT_FALSE(seidel.imageAtInfinity);
    const double axial = seidel.imageSpace[kSeidelAxialColour];
    const double lateral = seidel.imageSpace[kSeidelLateralColour];
    ASSERT_NE(axial, 0.0);
    ASSERT_NE(lateral, 0.0);
    EXPECT_NEAR(m.v[1], 2.0 * axial, 1e-12 * std::fabs(axial)) << objectDistance;
    EXPECT_NEAR(m.v[2], -3.0 * lateral, 1e-12 * std::fabs(lateral)) << objectDistance;
  }
}

TEST(ComputeAberrationVector, ASystemWithoutLensSurfacesCannotBeMeasured) {
  LensSystem lens;
  OptimizationSettings settings;
  settings.aberrationWeight[kSphericalAberration] = 1.0;
  EXPECT_FALSE(MeasureLens(lens, settings).ok);
}

}  // namespace
}  // namespace lumivane
