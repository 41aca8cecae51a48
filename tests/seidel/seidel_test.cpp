#include "core/seidel/seidel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "paraxial/lens_samples.h"
#include "seidel/seidel_lenses.h"

namespace lumivane {
namespace {

using testing_lenses::ThickSinglet;

// A y-nu trace written out here, apart from the program's paraxial core, so that the
// coefficients can be checked against rays computed independently: starts at surface 0 with
// height y0 and slope u0 and refracts with phi = (n' - n) c (a real surface, never a thin lens).
void TraceRay(const LensSystem& lens, double y0, double u0, SurfaceArray& y, SurfaceArray& u) {
  y[0] = y0;
  u[0] = u0;
  for (int j = 1; j <= lens.lastSurface; ++j) {
    y[j] = y[j - 1] + lens.separation[j - 1] * u[j - 1];
    const double nu =
        lens.nd[j - 1] * u[j - 1] - y[j] * (lens.nd[j] - lens.nd[j - 1]) * lens.curv[j];
    u[j] = nu / lens.nd[j];
  }
}

// The coefficients of `lens` as it stands from rays given with it (the independent rays
// below, or the program's own with the image written into the lens).
SeidelCoefficients SeidelOf(const LensSystem& lens, const StopsAndPupils& rays) {
  ImagedSystem imaged;
  imaged.lens = lens;
  imaged.stops = rays;
  return ComputeSeidelCoefficients(imaged);
}

// Marginal ray from the axial object point to the rim of surface 1 and chief ray from the edge
// of the field through the centre of surface 1 (the stop).  For an object at infinity the
// marginal ray comes in parallel at the height of the stop rim and the chief ray at the field
// angle.
StopsAndPupils RaysWithStopOnSurfaceOne(const LensSystem& lens) {
  StopsAndPupils rays;
  const double stopRadius = lens.clrad[1];
  if (ObjectAtInfinityBySign(lens)) {
    TraceRay(lens, stopRadius, 0.0, rays.marginalY, rays.marginalU);
    TraceRay(lens, -lens.clrad[0] * lens.separation[0], lens.clrad[0], rays.chiefY, rays.chiefU);
  } else {
    TraceRay(lens, 0.0, stopRadius / lens.separation[0], rays.marginalY, rays.marginalU);
    TraceRay(lens, -lens.clrad[0], lens.clrad[0] / lens.separation[0], rays.chiefY, rays.chiefU);
  }
  return rays;
}

// The classical Seidel sums S_I..S_V and the colour sums C_I, C_II in their textbook form
// (Welford): with the refraction invariants A = n (u + y c), Abar = n (ubar + ybar c),
//   S_I = -sum A^2 y d(u/n),  S_II = -sum A Abar y d(u/n),  S_III = -sum Abar^2 y d(u/n),
//   S_IV = -sum H^2 c d(1/n),  S_V = sum (Abar / A)(S_III + S_IV) surface by surface,
//   C_I = sum A y d(dn/n),  C_II = sum Abar y d(dn/n),
// where d() is the change across the surface and dn the dispersion.  Returned in the order of
// the program's columns, with S_IV divided by H^2 (the program's P leaves the factor out).
SeidelRow ClassicalSums(const LensSystem& lens, const StopsAndPupils& rays) {
  const SurfaceArray &y = rays.marginalY, &u = rays.marginalU;
  const SurfaceArray &yBar = rays.chiefY, &uBar = rays.chiefU;
  SeidelRow sums{};
  for (int j = 1; j <= lens.lastSurface; ++j) {
    const double n = lens.nd[j - 1], nPrime = lens.nd[j], c = lens.curv[j];
    const double a = n * (u[j - 1] + y[j] * c);
    const double aBar = n * (uBar[j - 1] + yBar[j] * c);
    const double du = u[j] / nPrime - u[j - 1] / n;
    const double dColour = lens.dispersion[j] / nPrime - lens.dispersion[j - 1] / n;
    const double third = -aBar * aBar * y[j] * du;
    const double petzval = -c * (1 / nPrime - 1 / n);  // S_IV / H^2
    const double h = n * (uBar[j - 1] * y[j - 1] - u[j - 1] * yBar[j - 1]);
    sums[kSeidelSpherical] += -a * a * y[j] * du;
    sums[kSeidelComa] += -a * aBar * y[j] * du;
    sums[kSeidelAstigmatism] += third;
    sums[kSeidelPetzval] += petzval;
    sums[kSeidelDistortion] += aBar / a * (third + petzval * h * h);
    sums[kSeidelAxialColour] += a * y[j] * dColour;
    sums[kSeidelLateralColour] += aBar * y[j] * dColour;
  }
  return sums;
}

struct SingletCase {
  const char* name;
  double objectDistance;
  double objectSize;  // height, or field angle when the object is at infinity
};

class ThickSingletTest : public ::testing::TestWithParam<SingletCase> {};

TEST_P(ThickSingletTest, SumsAreTheClassicalSumsWithTheOppositeSign) {
  const LensSystem lens = ThickSinglet(GetParam().objectDistance, GetParam().objectSize);
  const StopsAndPupils rays = RaysWithStopOnSurfaceOne(lens);
  const SeidelCoefficients seidel = SeidelOf(lens, rays);
  const SeidelRow classical = ClassicalSums(lens, rays);
  // The two forms differ only in the order of the roundings: a few units of 1e-16 of the
  // largest term, far inside 1e-12.
  for (int k = 0; k < kSeidelColumns; ++k) {
    SCOPED_TRACE("column " + std::to_string(k));
    EXPECT_NE(classical[k], 0.0);  // every aberration is present in this lens
    EXPECT_NEAR(seidel.sums[k], -classical[k], 1e-12 * (1 + std::fabs(classical[k])));
  }
}

TEST_P(ThickSingletTest, TheOpticalInvariantIsTheLagrangeInvariantOfTheTwoRays) {
  const LensSystem lens = ThickSinglet(GetParam().objectDistance, GetParam().objectSize);
  const StopsAndPupils rays = RaysWithStopOnSurfaceOne(lens);
  const SeidelCoefficients seidel = SeidelOf(lens, rays);
  // n (u ybar - ubar y) is the same in every space; evaluate it in image space, after surface 2.
  const double imageSpace =
      lens.nd[2] * (rays.marginalU[2] * rays.chiefY[2] - rays.chiefU[2] * rays.marginalY[2]);
  EXPECT_NEAR(seidel.opticalInvariant, imageSpace, 1e-12);
  EXPECT_NE(seidel.opticalInvariant, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Objects, ThickSingletTest,
                         ::testing::Values(SingletCase{"Finite", 200.0, 10.0},
                                           SingletCase{"AtInfinity", 1.0E10, 0.1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SeidelCoefficients, ObjectAtInfinityTakesTheInvariantFromFieldAngleAndMarginalHeight) {
  const LensSystem lens = ThickSinglet(1.0E10, 0.1);
  const StopsAndPupils rays = RaysWithStopOnSurfaceOne(lens);
  const SeidelCoefficients seidel = SeidelOf(lens, rays);
  // A parallel marginal ray at the stop rim (8) and a chief ray at the field angle 0.1 in air:
  // H = -n * angle * height.
  EXPECT_NEAR(seidel.opticalInvariant, -1.0 * 0.1 * 8.0, 1e-12);
}

TEST(SeidelCoefficients, ObjectAtInfinityWithTheProgramsStopsAndRays) {
  LensSystem lens = ThickSinglet(1.0E10, 0.1);
  WriteImage(lens, LocateImage(lens));
  const StopsAndPupils rays = ComputeStopsAndPupils(lens);
  ASSERT_EQ(rays.check.status, ParaxialStatus::kOk);
  ASSERT_EQ(rays.apertureStop, 1);
  const SeidelCoefficients seidel = SeidelOf(lens, rays);
  // The marginal ray comes in parallel: the invariant is -n * chief angle * marginal height,
  // in size the field angle 0.1 times the stop radius 8.
  EXPECT_EQ(rays.marginalU[0], 0.0);
  EXPECT_DOUBLE_EQ(seidel.opticalInvariant, -lens.nd[0] * rays.chiefU[0] * rays.marginalY[0]);
  EXPECT_NEAR(std::fabs(seidel.opticalInvariant), 0.1 * 8.0, 1e-12);
  // The same sums as from the independent rays, whatever sign the program gives its chief
  // ray: S, A, P and the colour of the axis do not depend on it, C, D and LC change sign with it.
  // Rounding only separates the two: 1e-12 as above.
  const SeidelRow classical = ClassicalSums(lens, RaysWithStopOnSurfaceOne(lens));
  for (int k = 0; k < kSeidelColumns; ++k) {
    EXPECT_NEAR(std::fabs(seidel.sums[k]), std::fabs(classical[k]),
                1e-12 * (1 + std::fabs(classical[k])))
        << "column " << k;
  }
}

TEST(SeidelCoefficients, ThinLensSurfaceBetweenEqualMediaHasOnlyTheDistortionTerm) {
  // One surface in air holding a thin lens of power 0.1, with rays given directly.
  const LensSystem lens = MakeLens(0, 0, {{0.1, 0, 0}});
  StopsAndPupils rays;
  rays.marginalY = {0.0, 5.0};
  rays.marginalU = {0.05, 0.05 - 5.0 * 0.1};
  rays.chiefY = {-10.0, 2.0};
  rays.chiefU = {0.06, 0.06 - 2.0 * 0.1};
  const SeidelCoefficients seidel = SeidelOf(lens, rays);
  const SeidelRow& row = seidel.surface[1];
  EXPECT_EQ(row[kSeidelSpherical], 0.0);
  EXPECT_EQ(row[kSeidelComa], 0.0);
  EXPECT_EQ(row[kSeidelAstigmatism], 0.0);
  EXPECT_EQ(row[kSeidelPetzval], 0.0);
  EXPECT_EQ(row[kSeidelAxialColour], 0.0);  // the same medium, no change of dispersion
  EXPECT_EQ(row[kSeidelLateralColour], 0.0);
  const double h = 0.05 * -10.0 - 0.06 * 0.0;  // n u ybar - n ubar y with n = 1
  const double uBarAfter = 0.06 - 0.2;
  EXPECT_NEAR(row[kSeidelDistortion], h * (0.06 * 0.06 - uBarAfter * uBarAfter), 1e-15);
  EXPECT_NE(row[kSeidelDistortion], 0.0);
}

TEST(SeidelCoefficients, ThinLensBetweenDifferentDispersionsHasColour) {
  // Index 1.5 on both sides; the medium before it has the dispersion (1.5 - 1) / 50 = 0.01.
  const LensSystem lens = MakeLens(0, 0, {{0.1, 0, 0, 1.5}}, 1.5, 50.0);
  StopsAndPupils rays;
  rays.marginalY = {0.0, 5.0};
  rays.marginalU = {0.05, 0.05 - 5.0 * 0.1 / 1.5};
  const SeidelCoefficients seidel = SeidelOf(lens, rays);
  // AC = n y i (delta / n - delta' / n') with i = c y + u = 0.55.
  EXPECT_NEAR(seidel.surface[1][kSeidelAxialColour], 1.5 * 5.0 * 0.55 * (0.01 / 1.5), 1e-15);
  EXPECT_EQ(seidel.surface[1][kSeidelSpherical], 0.0);
}

TEST(SeidelCoefficients, NoDispersionMeansNoColour) {
  LensSystem lens = ThickSinglet(200.0, 10.0);
  for (int i = 0; i <= 3; ++i) SetGlass(lens, i, lens.nd[i], 0.0);
  const SeidelCoefficients seidel = SeidelOf(lens, RaysWithStopOnSurfaceOne(lens));
  for (int j = 1; j <= 2; ++j) {
    EXPECT_EQ(seidel.surface[j][kSeidelAxialColour], 0.0);
    EXPECT_EQ(seidel.surface[j][kSeidelLateralColour], 0.0);
  }
  EXPECT_EQ(seidel.sums[kSeidelAxialColour], 0.0);
  EXPECT_EQ(seidel.imageSpace[kSeidelLateralColour], 0.0);
  EXPECT_NE(seidel.sums[kSeidelSpherical], 0.0);
}

TEST(SeidelCoefficients, ImageSpaceAxialColourOfAThinSingletIsHeightOverAbbeValue) {
  // A singlet of zero thickness, power phi = (n - 1)(c1 - c2), with the object at infinity.
  // The F and C foci lie f / V apart; the marginal ray, of slope -y / f, meets the two focal
  // planes y / V apart in height, the F ray below the C ray because F focuses nearer.
  LensSystem lens = ThickSinglet(1.0E10, 0.0);
  lens.separation[1] = 0.0;
  lens.curv[1] = 0.01;
  lens.curv[2] = -0.01;
  lens.clrad[1] = 5.0;
  const SeidelCoefficients seidel = SeidelOf(lens, RaysWithStopOnSurfaceOne(lens));
  ASSERT_FALSE(seidel.imageAtInfinity);
  // Exact in paraxial optics; the tolerance covers rounding only.
  EXPECT_NEAR(seidel.imageSpace[kSeidelAxialColour], -5.0 / 64.17, 1e-12);
  EXPECT_NEAR(seidel.kColour, 1.0 / (5.0 * 0.5168 * 0.02), 1e-9);  // -1 / u' = f / y
  EXPECT_NEAR(seidel.kMono, seidel.kColour / 2, 1e-12);
}

TEST(SeidelCoefficients, ImageAtInfinityLeavesTheImageSpaceValuesUndefined) {
  const LensSystem lens = testing_lenses::PlateFromInfinity();
  const SeidelCoefficients seidel = SeidelOf(lens, RaysWithStopOnSurfaceOne(lens));
  EXPECT_TRUE(seidel.imageAtInfinity);
  for (int k = 0; k < kSeidelColumns; ++k) {
    EXPECT_TRUE(std::isfinite(seidel.sums[k]));
    EXPECT_EQ(seidel.imageSpace[k], 0.0);
  }
}

TEST(SeidelCoefficients, TheSameLensInAnotherUnitGivesTheSameAberrationsInThatUnit) {
  // Lengths times 10: H and the sums of S, C, A, D, AC and LC are lengths and grow 10 times,
  // P is a curvature and shrinks 10 times; the image-space factors are slopes and stay.
  LensSystem lens = testing_lenses::SmallStopSinglet();
  LensSystem scaled = testing_lenses::SmallStopSinglet(10);
  const SeidelCoefficients seidel = ComputeSeidelCoefficients(ImageSystem(lens));
  const SeidelCoefficients big = ComputeSeidelCoefficients(ImageSystem(scaled));
  // A parallel marginal ray at the stop rim 0.25 and a chief ray at the field angle 0.5.
  EXPECT_NEAR(seidel.opticalInvariant, -0.125, 1e-12);
  EXPECT_NEAR(big.opticalInvariant, -1.25, 1e-11);
  ASSERT_FALSE(seidel.imageAtInfinity);
  ASSERT_FALSE(big.imageAtInfinity);
  EXPECT_NEAR(big.kColour, seidel.kColour, 1e-9 * std::fabs(seidel.kColour));
  for (int k = 0; k < kSeidelColumns; ++k) {
    SCOPED_TRACE("column " + std::to_string(k));
    const double factor = k == kSeidelPetzval ? 0.1 : 10.0;
    EXPECT_NE(seidel.sums[k], 0.0);
    EXPECT_NEAR(big.sums[k], factor * seidel.sums[k], 1e-9 * std::fabs(factor * seidel.sums[k]));
    EXPECT_NEAR(big.imageSpace[k], factor * seidel.imageSpace[k],
                1e-9 * std::fabs(factor * seidel.imageSpace[k]));
  }
}

TEST(SeidelCoefficients, AnImageBeyondTheInfiniteDistanceIsAtInfinity) {
  // A stop in contact with a thin lens of focal length 100, the object 0.001 outside its
  // focus: the image lies 1.0E7 behind it, beyond 1.0E6, though the marginal ray still has a
  // slope.
  LensSystem lens = MakeLens(100.001, 1, {{0, 0, 5}, {0.01, 0, 50}});
  WriteImage(lens, LocateImage(lens));
  const StopsAndPupils rays = ComputeStopsAndPupils(lens);
  ASSERT_EQ(CheckAperture(lens, rays).status, ParaxialStatus::kOk);
  ASSERT_GT(lens.separation[2], kInfinity);
  ASSERT_NE(rays.marginalU[2], 0.0);
  const SeidelCoefficients seidel = SeidelOf(lens, rays);
  EXPECT_TRUE(seidel.imageAtInfinity);
  for (int k = 0; k < kSeidelColumns; ++k) EXPECT_EQ(seidel.imageSpace[k], 0.0);
}

TEST(SeidelCoefficients, AClosedStopDoesNotPutTheImageAtInfinity) {
  // With a stop of clear radius 0 the marginal ray is the axis and has no slope anywhere; the
  // image still lies at its finite distance.
  LensSystem lens = ThickSinglet(200.0, 10.0);
  lens.clrad[1] = 0;
  WriteImage(lens, LocateImage(lens));
  const StopsAndPupils rays = ComputeStopsAndPupils(lens);
  ASSERT_EQ(CheckAperture(lens, rays).status, ParaxialStatus::kClosedApertureStop);
  ASSERT_LT(std::fabs(lens.separation[2]), kInfinity);
  const SeidelCoefficients seidel = SeidelOf(lens, rays);
  EXPECT_FALSE(seidel.imageAtInfinity);
  for (int k = 0; k < kSeidelColumns; ++k) EXPECT_TRUE(std::isfinite(seidel.imageSpace[k]));
}

}  // namespace
}  // namespace lumivane
