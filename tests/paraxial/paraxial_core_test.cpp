#include "core/paraxial/paraxial_core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "core/paraxial/imaged_system.h"
#include "paraxial/lens_samples.h"

namespace lumivane {
namespace {

using testing_lenses::MakeLens;
using testing_lenses::TwoLensExample;

// The worked example's figures are given to six decimals: half a unit of the last place.
constexpr double kSixDecimals = 5e-7;
// Closed-form references are evaluated in double precision like the trace; only rounding of a
// few operations separates them.
constexpr double kRounding = 1e-9;

// ---- The worked example: two thin lenses with a stop between them ----

struct ExampleFigure {
  const char* name;
  double expected;
  double (*actual)(const LensSystem&, const StopsAndPupils&);
};
void PrintTo(const ExampleFigure& c, std::ostream* os) { *os << c.name; }

class WorkedExample : public ::testing::TestWithParam<ExampleFigure> {};

TEST_P(WorkedExample, Figure) {
  const ImagedSystem imaged = ImageSystem(TwoLensExample());
  ASSERT_EQ(imaged.stops.check.status, ParaxialStatus::kOk);
  EXPECT_NEAR(GetParam().actual(imaged.lens, imaged.stops), GetParam().expected, kSixDecimals)
      << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    AllTwelve, WorkedExample,
    ::testing::Values(
        ExampleFigure{"separation[3]", 27.272727,
                      [](const LensSystem& l, const StopsAndPupils&) { return l.separation[3]; }},
        ExampleFigure{"clrad[4]", -4.545455,
                      [](const LensSystem& l, const StopsAndPupils&) { return l.clrad[4]; }},
        ExampleFigure{
            "apertureStop", 2,
            [](const LensSystem&, const StopsAndPupils& s) { return double(s.apertureStop); }},
        ExampleFigure{
            "fieldStop", 0,
            [](const LensSystem&, const StopsAndPupils& s) { return double(s.fieldStop); }},
        ExampleFigure{
            "entrancePupilPos", 33.333333,
            [](const LensSystem&, const StopsAndPupils& s) { return s.entrancePupilPos; }},
        ExampleFigure{
            "entrancePupilRadius", 8.333333,
            [](const LensSystem&, const StopsAndPupils& s) { return s.entrancePupilRadius; }},
        ExampleFigure{"exitPupilPos", -33.333333,
                      [](const LensSystem&, const StopsAndPupils& s) { return s.exitPupilPos; }},
        ExampleFigure{"exitPupilRadius", 8.333333,
                      [](const LensSystem&, const StopsAndPupils& s) { return s.exitPupilRadius; }},
        ExampleFigure{
            "entranceWindowPos", -100,
            [](const LensSystem&, const StopsAndPupils& s) { return s.entranceWindowPos; }},
        ExampleFigure{
            "entranceWindowRadius", 10,
            [](const LensSystem&, const StopsAndPupils& s) { return s.entranceWindowRadius; }},
        ExampleFigure{"exitWindowPos", 27.272727,
                      [](const LensSystem&, const StopsAndPupils& s) { return s.exitWindowPos; }},
        ExampleFigure{
            "exitWindowRadius", -4.545455,
            [](const LensSystem&, const StopsAndPupils& s) { return s.exitWindowRadius; }}));

TEST(WorkedExampleRays, MarginalRayFillsTheStopAndChiefRayCrossesItsCentre) {
  const ImagedSystem imaged = ImageSystem(TwoLensExample());
  const LensSystem& lens = imaged.lens;
  const StopsAndPupils& stops = imaged.stops;
  // The marginal ray grazes the rim of the stop (radius 5) and starts on the axis.
  EXPECT_NEAR(std::fabs(stops.marginalY[2]), 5.0, kRounding);
  EXPECT_EQ(stops.marginalY[0], 0.0);
  // The chief ray passes the stop centre, leaves the top of the object and lands on the top of
  // the image.
  EXPECT_NEAR(stops.chiefY[2], 0.0, kRounding);
  EXPECT_NEAR(std::fabs(stops.chiefY[0]), 10.0, kRounding);
  EXPECT_NEAR(stops.chiefY[4] / stops.chiefY[0], lens.clrad[4] / lens.clrad[0], kRounding);
}

// ---- Reduced data and the two traces ----

TEST(SetUpReducedData, ThinLensBetweenEqualMediaTakesCurvAsPower) {
  LensSystem lens = MakeLens(30, 1, {{0.1, 5, 10, 1.0}, {0.2, 0, 10, 1.5}});
  ParaxialWork work;
  SetUpReducedData(lens, work);
  EXPECT_EQ(work.phi[1], 0.1);                     // equal media: the power itself
  EXPECT_NEAR(work.phi[2], 0.5 * 0.2, kRounding);  // (n' - n) c
  EXPECT_EQ(work.tau[0], 30.0);
  EXPECT_EQ(work.tau[1], 5.0);
}

TEST(Traces, BackwardUndoesForward) {
  LensSystem lens = MakeLens(50, 1, {{0.02, 4, 10, 1.6}, {-0.01, 30, 10, 1.0}, {0.05, 0, 10}});
  ParaxialWork work;
  SetUpReducedData(lens, work);
  work.rayY[0] = 0.3;
  work.rayNu[0] = 0.07;
  TraceForward(lens, work, 0, 2);
  const ParaxialWork forward = work;
  work.rayY[0] = work.rayNu[0] = 99;  // must be rewritten by the backward trace
  TraceBackward(lens, work, 3, 1);
  EXPECT_NEAR(work.rayY[0], 0.3, kRounding);
  EXPECT_NEAR(work.rayNu[0], 0.07, kRounding);
  EXPECT_NEAR(work.rayY[2], forward.rayY[2], kRounding);
  EXPECT_NEAR(work.rayU[1], forward.rayNu[1] / 1.6, kRounding);
}

TEST(Traces, EmptyRangesTakeNoStep) {
  LensSystem lens = MakeLens(50, 1, {{0.02, 4, 10}});
  ParaxialWork work;
  SetUpReducedData(lens, work);
  const ParaxialWork before = work;
  TraceForward(lens, work, 1, 0);
  TraceBackward(lens, work, 0, 1);
  EXPECT_EQ(work.rayY, before.rayY);
  EXPECT_EQ(work.rayNu, before.rayNu);
}

// ---- LocateImage ----

struct ImageCase {
  const char* name;
  LensSystem lens;
  double imageDistance;  // closed form
  double imageSize;      // closed form
};
void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }

class LocateImageCases : public ::testing::TestWithParam<ImageCase> {};

// The image is found from the lens without changing it, whatever its last separation and
// image size held before, and WriteImage puts exactly that image into the lens data.
TEST_P(LocateImageCases, FindsTheImageOfAnUnchangedLensAndWriteImageRecordsIt) {
  LensSystem stale = GetParam().lens;
  const int n = stale.lastSurface;
  stale.separation[n] = 123.456;  // left from some earlier state of the lens
  stale.clrad[n + 1] = -7.5;
  const LensSystem given = stale;
  const ImagePlane image = LocateImage(given);
  ASSERT_EQ(image.check.status, ParaxialStatus::kOk);
  EXPECT_EQ(given, stale) << GetParam().name;
  EXPECT_NEAR(image.distance, GetParam().imageDistance, 1e-6) << GetParam().name;
  EXPECT_NEAR(image.size, GetParam().imageSize, 1e-9) << GetParam().name;
  LensSystem written = given;
  WriteImage(written, image);
  EXPECT_NEAR(written.separation[n], GetParam().imageDistance, 1e-6) << GetParam().name;
  EXPECT_NEAR(written.clrad[n + 1], GetParam().imageSize, 1e-9) << GetParam().name;
  // Nothing else of the lens is touched.
  written.separation[n] = stale.separation[n];
  written.clrad[n + 1] = stale.clrad[n + 1];
  EXPECT_EQ(written, stale) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Systems, LocateImageCases,
    ::testing::Values(
        // Power 0.1 in air, object at infinity: image at the focal length 10, and a field
        // angle of 0.05 gives a height f * angle.
        ImageCase{"thin lens, object at infinity", MakeLens(1e10, 0.05, {{0.1, 0, 10}}), 10, 0.5},
        // Object of height 2 at 30 before a lens of focal length 10: 1/s' = 0.1 - 1/30 gives
        // s' = 15, magnification -15/30.
        ImageCase{"thin lens, finite object", MakeLens(30, 2, {{0.1, 0, 10}}), 15, -1.0},
        // Object in the front focal plane: the image is at infinity, and the ray from the top
        // of the object entering parallel leaves with slope -h * power.
        ImageCase{"object in the focal plane", MakeLens(10, 2, {{0.1, 0, 10}}), kInfiniteDistance,
                  -0.2},
        // A plane-parallel plate seen from infinity is afocal: the field angle leaves
        // unchanged in air.
        ImageCase{"plate, object at infinity",
                  MakeLens(1e10, 0.05, {{0, 5, 10, 1.5}, {0, 0, 10, 1.0}}), kInfiniteDistance,
                  0.05},
        // One plane surface into glass, object at infinity: afocal, and the field angle is
        // refracted to angle / n.  With a single surface no forward step sets this slope.
        ImageCase{"one plane surface, object at infinity", MakeLens(1e10, 0.06, {{0, 0, 10, 1.5}}),
                  kInfiniteDistance, 0.04},
        // A single refracting surface: n'/s' = (n' - n) c + n/s with s = -40 gives s' = 60 for
        // n' = 1.5, c = 0.1; magnification (n s') / (n' s) = -1.
        ImageCase{"single refracting surface", MakeLens(40, 3, {{0.1, 0, 10, 1.5}}), 60, -3.0}));

TEST(LocateImage, ObjectAtExactlyOneMillionIsAtInfinity) {
  LensSystem lens = MakeLens(1.0E6, 0.05, {{0.1, 0, 10}});
  WriteImage(lens, LocateImage(lens));
  EXPECT_NEAR(lens.separation[1], 10, kRounding);  // the focal point, not 10.0001
  EXPECT_NEAR(lens.clrad[2], 0.5, kRounding);
}

// ---- FindLimitingSurface ----

TEST(FindLimitingSurface, RatiosTiesSkipsAndNoCandidate) {
  LensSystem lens = MakeLens(100, 1, {{0, 1, 5}, {0, 1, 10}, {0, 1, 3}, {0, 2e6, 0.1}});
  ParaxialWork work;
  work.rayY = {0, 1, 2, 0, 1};
  work.rayU = {0, 0, 0, 0.5, 0};
  // Surfaces 1 and 2 tie at 5; surface 3 has no height and is judged by its slope (3/0.5 = 6);
  // surface 4 would be the smallest but an infinite gap follows it.
  LimitingSurface found = FindLimitingSurface(lens, work, 1, 4);
  EXPECT_TRUE(found.found);
  EXPECT_EQ(found.surface, 2);
  EXPECT_DOUBLE_EQ(found.ratio, 5.0);
  // A negative separation of the same size does not skip.
  lens.separation[4] = -2e6;
  EXPECT_EQ(FindLimitingSurface(lens, work, 1, 4).surface, 4);
  // Neither height nor slope: nothing qualifies; the first surface and the huge ratio remain.
  work.rayY.fill(0);
  work.rayU.fill(0);
  found = FindLimitingSurface(lens, work, 1, 4);
  EXPECT_FALSE(found.found);
  EXPECT_EQ(found.surface, 1);
  EXPECT_EQ(found.ratio, 9.99999E37);
}

// ---- Stops, pupils and windows of other systems ----

TEST(ComputeStopsAndPupils, StopOnTheLensWithObjectAtInfinity) {
  // Power 0.1, opening 5, field angle 0.05.  The entrance pupil is the lens itself; the image
  // (height f * angle = 0.5 at 10) limits the field, which names the object surface.
  const ImagedSystem imaged = ImageSystem(MakeLens(1e10, 0.05, {{0.1, 0, 5}}));
  const LensSystem& lens = imaged.lens;
  const StopsAndPupils& stops = imaged.stops;
  ASSERT_EQ(stops.check.status, ParaxialStatus::kOk);
  EXPECT_EQ(stops.apertureStop, 1);
  EXPECT_EQ(stops.fieldStop, 0);
  EXPECT_NEAR(stops.entrancePupilPos, 0, kRounding);
  EXPECT_NEAR(stops.entrancePupilRadius, 5, kRounding);
  EXPECT_NEAR(stops.exitPupilPos, 0, kRounding);
  EXPECT_NEAR(stops.exitPupilRadius, 5, kRounding);
  EXPECT_NEAR(stops.chiefU[0], 0.05, kRounding);
  // The entrance window is the object field at infinity: its size is the field angle.
  EXPECT_EQ(stops.entranceWindowPos, kInfiniteDistance);
  EXPECT_NEAR(stops.entranceWindowRadius, 0.05, kRounding);
  // The exit window is the image itself, of the image's size (not 0).
  EXPECT_NEAR(stops.exitWindowPos, 10, kRounding);
  EXPECT_NEAR(stops.exitWindowRadius, lens.clrad[2], kRounding);
  EXPECT_NEAR(stops.exitWindowRadius, 0.5, kRounding);
}

TEST(ComputeStopsAndPupils, FieldStopOnALensSurface) {
  // Lens of power 0.05 (opening 8) with an object of height 20 at 60, so the image lies 30
  // behind it; a plane opening of radius 1 stands 28 behind the lens, close to the image, where
  // it cuts the field but hardly the axial beam.
  LensSystem lens = MakeLens(60, 20, {{0.05, 28, 8}, {0, 0, 1}});
  const StopsAndPupils stops = ComputeStopsAndPupils(lens);
  ASSERT_EQ(stops.check.status, ParaxialStatus::kOk);
  EXPECT_EQ(stops.apertureStop, 1);
  EXPECT_EQ(stops.fieldStop, 2);
  // The opening imaged back through the lens: 1/v = 1/20 - 1/28 puts a real, inverted image
  // 70 before the lens, 70/28 = 2.5 times the opening.
  EXPECT_NEAR(stops.entranceWindowPos, -70, 1e-9);
  EXPECT_NEAR(stops.entranceWindowRadius, -2.5, 1e-9);
  // The opening is the last surface: the exit window is the opening itself.
  EXPECT_NEAR(stops.exitWindowPos, 0, 1e-9);
  EXPECT_NEAR(stops.exitWindowRadius, 1, 1e-9);
}

TEST(ComputeStopsAndPupils, ZeroObjectHeightKeepsPupilsDefined) {
  // An object of height 0 makes the chief ray vanish; the pupils are properties of the stop
  // and must not change with the object height.
  LensSystem flat = TwoLensExample();
  flat.clrad[0] = 0;
  const StopsAndPupils stops = ComputeStopsAndPupils(flat);
  ASSERT_EQ(stops.check.status, ParaxialStatus::kOk);
  EXPECT_NEAR(stops.entrancePupilPos, 33.333333, kSixDecimals);
  EXPECT_NEAR(stops.entrancePupilRadius, 8.333333, kSixDecimals);
  EXPECT_NEAR(stops.exitPupilRadius, 8.333333, kSixDecimals);
}

TEST(ComputeStopsAndPupils, TheApertureStopIsNeverTheFieldStopInAnyUnit) {
  // The chief ray crosses the stop at its centre, so the stop cannot limit the field.  Here the
  // stop is small against the field: judged by its clear radius over the chief ray's slope (a
  // length over an angle) it would be named field stop in one unit and not in another.  The
  // image (the field from infinity) limits it in every unit, and every length scales with it.
  const ImagedSystem imaged = ImageSystem(testing_lenses::SmallStopSinglet());
  const ImagedSystem scaledImaged = ImageSystem(testing_lenses::SmallStopSinglet(10));
  const LensSystem& lens = imaged.lens;
  const StopsAndPupils& stops = imaged.stops;
  const StopsAndPupils& scaledStops = scaledImaged.stops;
  ASSERT_EQ(stops.check.status, ParaxialStatus::kOk);
  ASSERT_EQ(scaledStops.check.status, ParaxialStatus::kOk);
  EXPECT_EQ(stops.apertureStop, 1);
  EXPECT_EQ(scaledStops.apertureStop, 1);
  EXPECT_EQ(stops.fieldStop, 0);
  EXPECT_EQ(scaledStops.fieldStop, 0);
  // The chief ray enters at the field angle in both units.
  EXPECT_NEAR(stops.chiefU[0], 0.5, kRounding);
  EXPECT_NEAR(scaledStops.chiefU[0], 0.5, kRounding);
  for (int i = 0; i <= 2; ++i) {
    EXPECT_NEAR(scaledStops.chiefY[i + 1], 10 * stops.chiefY[i + 1], 1e-9) << i;
    EXPECT_NEAR(scaledStops.marginalY[i], 10 * stops.marginalY[i], 1e-9) << i;
  }
  EXPECT_NEAR(scaledStops.exitWindowPos, 10 * stops.exitWindowPos, 1e-8);
  EXPECT_NEAR(scaledStops.exitWindowRadius, 10 * stops.exitWindowRadius, 1e-9);
  EXPECT_NEAR(stops.exitWindowRadius, lens.clrad[3], kRounding);  // the image itself
}

TEST(ComputeStopsAndPupils, ImageConjugateToTheStopCannotLimitTheField) {
  // Lens 1 (power 0.02) images the object (height 0.5) at 100 onto the plane opening 2 (radius 0.5)
  // at 100, which is the stop; lens 3 relays both to the image 100 behind it.  The chief ray
  // through the stop centre then meets the axis on the image plane, so the image size says nothing
  // about the field.  The result must not depend on what the work arrays held before.
  const LensSystem lens = MakeLens(100, 0.5, {{0.02, 100, 100}, {0, 100, 0.5}, {0.02, 0, 100}});
  LensSystem fresh = lens;
  const StopsAndPupils expected = ComputeStopsAndPupils(fresh);
  ASSERT_EQ(expected.check.status, ParaxialStatus::kOk);
  ASSERT_EQ(expected.apertureStop, 2);
  // Ratios: object 0.5 / 0.1, lens 1 100 / 10, lens 3 100 / 10; the stop, crossed at its
  // centre, takes no part.
  EXPECT_EQ(expected.fieldStop, 0);
  LensSystem reused = lens;
  ParaxialWork work;
  work.rayU.fill(1000);  // left over from some other trace
  const StopsAndPupils again = ComputeStopsAndPupils(reused, work);
  EXPECT_EQ(again.fieldStop, expected.fieldStop);
  EXPECT_EQ(again.chiefU, expected.chiefU);
}

// ---- Cardinal points ----

struct CardinalCase {
  const char* name;
  LensSystem lens;
  CardinalPoints expected;  // closed form
};
void PrintTo(const CardinalCase& c, std::ostream* os) { *os << c.name; }

CardinalPoints Expected(double power, double rearF, double lfPrime, double lhPrime, double lnPrime,
                        double frontF, double lf, double lh, double ln) {
  CardinalPoints c;
  c.lensPower = power;
  c.rearFocalLength = rearF;
  c.backFocalDistance = lfPrime;
  c.rearPrincipalPos = lhPrime;
  c.rearNodalPos = lnPrime;
  c.frontFocalLength = frontF;
  c.frontFocalDistance = lf;
  c.frontPrincipalPos = lh;
  c.frontNodalPos = ln;
  return c;
}

// A thick lens from glass n1 between media n0 and n2: surface powers P1 = (n1-n0)c1 and
// P2 = (n2-n1)c2, thickness t.  Gullstrand: P = P1 + P2 - (t/n1) P1 P2; F' = n2/P, F = -n0/P;
// back focal distance n2 (1 - t P1/n1) / P, front focal distance -n0 (1 - t P2/n1) / P.
CardinalCase ThickLensCase() {
  const double n0 = 1.0, n1 = 1.5, n2 = 1.33, c1 = 0.02, c2 = -0.02, t = 5;
  const double p1 = (n1 - n0) * c1, p2 = (n2 - n1) * c2;
  const double p = p1 + p2 - t / n1 * p1 * p2;
  const double rearF = n2 / p, frontF = -n0 / p;
  const double bfd = n2 * (1 - t * p1 / n1) / p;
  const double ffd = -n0 * (1 - t * p2 / n1) / p;
  return {
      "thick lens into water", MakeLens(100, 1, {{c1, t, 10, n1}, {c2, 0, 10, n2}}),
      Expected(p, rearF, bfd, bfd - rearF, bfd + frontF, frontF, ffd, ffd - frontF, ffd + rearF)};
}

class CardinalPointCases : public ::testing::TestWithParam<CardinalCase> {};

TEST_P(CardinalPointCases, MatchClosedForm) {
  const LensSystem lens = GetParam().lens;
  LensSystem copy = lens;
  const CardinalPoints c = ComputeCardinalPoints(copy);
  const CardinalPoints& e = GetParam().expected;
  ASSERT_EQ(c.check.status, ParaxialStatus::kOk);
  EXPECT_FALSE(c.afocal);
  const char* name = GetParam().name;
  EXPECT_NEAR(c.lensPower, e.lensPower, 1e-12) << name;
  EXPECT_NEAR(c.rearFocalLength, e.rearFocalLength, kRounding) << name;
  EXPECT_NEAR(c.backFocalDistance, e.backFocalDistance, kRounding) << name;
  EXPECT_NEAR(c.rearPrincipalPos, e.rearPrincipalPos, kRounding) << name;
  EXPECT_NEAR(c.rearNodalPos, e.rearNodalPos, kRounding) << name;
  EXPECT_NEAR(c.frontFocalLength, e.frontFocalLength, kRounding) << name;
  EXPECT_NEAR(c.frontFocalDistance, e.frontFocalDistance, kRounding) << name;
  EXPECT_NEAR(c.frontPrincipalPos, e.frontPrincipalPos, kRounding) << name;
  EXPECT_NEAR(c.frontNodalPos, e.frontNodalPos, kRounding) << name;
  EXPECT_EQ(copy, lens);  // the lens data are not touched
}

INSTANTIATE_TEST_SUITE_P(
    Systems, CardinalPointCases,
    ::testing::Values(
        // Thin lens of power p in air: f' = 1/p, -f in front, principal and nodal points on
        // the lens.
        CardinalCase{"thin lens", MakeLens(100, 1, {{0.05, 0, 10}}),
                     Expected(0.05, 20, 20, 0, 0, -20, -20, 0, 0)},
        // One refracting surface (n 1 -> 1.5, radius 10): power 0.05, F' = 30, F = -20,
        // principal points on the vertex, nodal points at the centre of curvature (10).  With
        // a single surface the slope after it must come from the refraction itself.
        CardinalCase{"single surface", MakeLens(100, 1, {{0.1, 0, 10, 1.5}}),
                     Expected(0.05, 30, 30, 0, 10, -20, -20, 0, 10)},
        ThickLensCase()));

TEST(ComputeCardinalPoints, FirstAndLastMediaDifferSoFocalLengthsDiffer) {
  const CardinalPoints c = ComputeCardinalPoints(ThickLensCase().lens);
  EXPECT_GT(std::fabs(c.rearFocalLength + c.frontFocalLength), 1.0);
  EXPECT_GT(std::fabs(c.rearNodalPos - c.rearPrincipalPos), 1.0);
}

TEST(ComputeCardinalPoints, PlateIsAfocal) {
  LensSystem plate = MakeLens(100, 1, {{0, 5, 10, 1.5}, {0, 0, 10, 1.0}});
  const CardinalPoints c = ComputeCardinalPoints(plate);
  EXPECT_EQ(c.check.status, ParaxialStatus::kOk);
  EXPECT_TRUE(c.afocal);
  EXPECT_EQ(c.lensPower, 0.0);
  for (double v : {c.rearFocalLength, c.backFocalDistance, c.rearPrincipalPos, c.rearNodalPos,
                   c.frontFocalLength, c.frontFocalDistance, c.frontPrincipalPos, c.frontNodalPos})
    EXPECT_EQ(v, kInfiniteDistance);
}

// ---- Degenerate systems: a status, untouched lens data, no value that is not finite ----

struct DegenerateCase {
  const char* name;
  LensSystem lens;
  ParaxialStatus locate;  // what LocateImage reports
  ParaxialStatus stops;   // what ComputeStopsAndPupils reports
};
void PrintTo(const DegenerateCase& c, std::ostream* os) { *os << c.name; }

LensSystem WithZeroIndex() {
  LensSystem lens = TwoLensExample();
  SetGlass(lens, 2, 0, lens.abbe[2]);
  return lens;
}

LensSystem NoLensSurface() { return MakeLens(50, 1, {}); }

class DegenerateSystems : public ::testing::TestWithParam<DegenerateCase> {};

bool AllFinite(const StopsAndPupils& s) {
  std::vector<double> values = {s.entrancePupilPos, s.entrancePupilRadius, s.exitPupilPos,
                                s.exitPupilRadius,  s.entranceWindowPos,   s.entranceWindowRadius,
                                s.exitWindowPos,    s.exitWindowRadius};
  for (const SurfaceArray* a : {&s.marginalY, &s.marginalU, &s.chiefY, &s.chiefU})
    values.insert(values.end(), a->begin(), a->end());
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

TEST_P(DegenerateSystems, ReportAStatusInsteadOfNonsense) {
  const DegenerateCase& c = GetParam();
  LensSystem lens = c.lens;
  const ImagePlane located = LocateImage(lens);
  WriteImage(lens, located);
  EXPECT_EQ(located.check.status, c.locate) << c.name;
  if (located.check.status != ParaxialStatus::kOk) {
    EXPECT_EQ(lens, c.lens) << c.name << ": refused, so the lens must not change";
    EXPECT_FALSE(ParaxialProblemText(located.check).empty());
  }
  const int n = std::max<int>(lens.lastSurface, 0);
  EXPECT_TRUE(std::isfinite(lens.separation[n]) && std::isfinite(lens.clrad[n + 1]));
  const StopsAndPupils stops = ComputeStopsAndPupils(lens);
  EXPECT_EQ(stops.check.status, c.stops) << c.name;
  EXPECT_TRUE(AllFinite(stops)) << c.name;
  const CardinalPoints cardinal = ComputeCardinalPoints(lens);
  for (double v : {cardinal.lensPower, cardinal.rearFocalLength, cardinal.frontNodalPos})
    EXPECT_TRUE(std::isfinite(v)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DegenerateSystems,
    ::testing::Values(
        DegenerateCase{"zero index", WithZeroIndex(), ParaxialStatus::kZeroIndex,
                       ParaxialStatus::kZeroIndex},
        DegenerateCase{"no lens surface", NoLensSurface(), ParaxialStatus::kNoLensSurface,
                       ParaxialStatus::kNoLensSurface},
        // A window of no power seen from infinity: the image lies at infinity, so the only lens
        // surface is followed by an infinite gap and cannot be the stop.
        DegenerateCase{"plain window, object at infinity", MakeLens(1e10, 0.05, {{0, 0, 10}}),
                       ParaxialStatus::kOk, ParaxialStatus::kNoApertureStop},
        // Afocal plate from infinity: the last surface is skipped, the first one is the stop.
        DegenerateCase{"plate, object at infinity",
                       MakeLens(1e10, 0.05, {{0, 5, 10, 1.5}, {0, 0, 10, 1.0}}),
                       ParaxialStatus::kOk, ParaxialStatus::kOk},
        DegenerateCase{"zero openings", MakeLens(30, 2, {{0.1, 0, 0}}), ParaxialStatus::kOk,
                       ParaxialStatus::kOk}));

// ---- A closed aperture stop ----

TEST(CheckAperture, AStopOfClearRadiusZeroIsNamed) {
  // A new surface starts with a clear radius of 0: the smallest opening, so it is the stop.
  LensSystem lens = TwoLensExample();
  lens.clrad[3] = 0;
  const StopsAndPupils stops = ComputeStopsAndPupils(lens);
  ASSERT_EQ(stops.check.status, ParaxialStatus::kOk);  // the stops themselves are found
  ASSERT_EQ(stops.apertureStop, 3);
  const ParaxialCheck check = CheckAperture(lens, stops);
  EXPECT_EQ(check.status, ParaxialStatus::kClosedApertureStop);
  EXPECT_EQ(check.surface, 3);
  EXPECT_EQ(ParaxialProblemText(check), "THE APERTURE STOP, SURFACE 3, HAS A CLEAR RADIUS OF 0");
}

TEST(CheckAperture, AnOpenStopPassesAndAFailedSearchIsPassedOn) {
  LensSystem lens = TwoLensExample();
  EXPECT_EQ(CheckAperture(lens, ComputeStopsAndPupils(lens)).status, ParaxialStatus::kOk);
  LensSystem window = MakeLens(1e10, 0.05, {{0, 0, 10}});
  EXPECT_EQ(CheckAperture(window, ComputeStopsAndPupils(window)).status,
            ParaxialStatus::kNoApertureStop);
  LensSystem zero = WithZeroIndex();
  const ParaxialCheck check = CheckAperture(zero, ComputeStopsAndPupils(zero));
  EXPECT_EQ(check.status, ParaxialStatus::kZeroIndex);
  EXPECT_EQ(check.surface, 2);
}

TEST(ParaxialProblemText, NamesTheMediumWithZeroIndex) {
  EXPECT_EQ(ParaxialProblemText(CheckParaxialSystem(WithZeroIndex())),
            "THE INDEX AFTER SURFACE 2 IS ZERO");
}

}  // namespace
}  // namespace lumivane
