// The pictures built from a lens and its analyses: the surface profiles, the layout's rays in
// the lens frame, the failed rays left out and counted, and the ray-fan errors.

#include "core/plot/lens_pictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/exact/exact_trace.h"
#include "core/files/system_file.h"
#include "core/paraxial/paraxial_core.h"
#include "paraxial/lens_samples.h"
#include "sample_lenses.h"

namespace lumivane {
namespace {

using testing_samples::LoadSample;

using testing_lenses::MakeLens;

LensSystem LoadExample(const std::string& name) { return LoadSample(name); }

// Every point of every series and polygon of a picture.
template <typename Visit>
void ForEachPoint(const Picture& picture, Visit visit) {
  for (const Series& series : picture.series)
    for (PlotPoint p : series.points) visit(p);
  for (const FilledPolygon& polygon : picture.polygons)
    for (PlotPoint p : polygon.vertices) visit(p);
}

// No failure marker and nothing that is not finite reaches a picture.
void ExpectOnlyDrawableValues(const Picture& picture) {
  ForEachPoint(picture, [](PlotPoint p) {
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_NE(std::fabs(p.x), missMarker);
    EXPECT_NE(std::fabs(p.y), missMarker);
  });
}

TEST(Sagitta, MatchesTheSphereItLiesOn) {
  // z = R - sqrt(R^2 - r^2) for a sphere of radius R = 1/c through the vertex (R < 0: the
  // centre to the left, z negative); the rationalised form must agree to rounding.
  for (const double radius : {20.0, -20.0, 7.5, -1000.0}) {
    const double c = 1 / radius;
    for (const double r : {0.0, 1.0, 5.0, -5.0, 7.0}) {
      if (std::fabs(r) > std::fabs(radius)) continue;
      const double R = radius;
      const double closed = R - (R > 0 ? 1 : -1) * std::sqrt(R * R - r * r);
      EXPECT_NEAR(Sagitta(c, r), closed, 1e-12 * std::fabs(R)) << radius << " " << r;
    }
  }
  EXPECT_EQ(Sagitta(0, 12), 0);
  // Beyond the rim of the hemisphere the sag stays at the rim's, R.
  EXPECT_DOUBLE_EQ(Sagitta(0.1, 15), 10);
}

TEST(SurfaceProfile, RunsFromRimToRimThroughTheVertex) {
  const std::vector<PlotPoint> profile = SurfaceProfile(30, 1 / 25.0, 10, 20);
  ASSERT_EQ(profile.size(), 21u);
  EXPECT_DOUBLE_EQ(profile.front().y, -10);
  EXPECT_DOUBLE_EQ(profile.back().y, 10);
  EXPECT_DOUBLE_EQ(profile[10].x, 30);  // the vertex
  for (PlotPoint p : profile) EXPECT_NEAR(p.x, 30 + 25 - std::sqrt(625 - p.y * p.y), 1e-12) << p.y;
}

// The layout's rays: from the start, one point on each surface (on its profile, at its vertex
// position) to the image plane.
TEST(LayoutPicture, RayPointsLieOnTheSurfacesWhereTheyStand) {
  LensSystem lens = LoadExample("cooke-triplet.lens");
  const Picture picture = BuildLayoutPicture(lens, {"cooke"});
  // The picture found the paraxial image on its own copy; the rays end there.
  const LensSystem file = lens;
  WriteImage(lens, LocateImage(lens));
  const int N = lens.lastSurface;
  double vertex[kEntries] = {};
  for (int i = 1; i <= N; ++i) vertex[i + 1] = vertex[i] + lens.separation[i];
  int rays = 0;
  for (const Series& series : picture.series) {
    if (series.role != ColourRole::kRay && series.role != ColourRole::kFieldRay) continue;
    ++rays;
    ASSERT_EQ(series.points.size(), static_cast<size_t>(N + 2));
    EXPECT_LT(series.points[0].x, Sagitta(lens.curv[1], lens.clrad[1]));
    for (int i = 1; i <= N; ++i) {
      const PlotPoint p = series.points[i];
      EXPECT_NEAR(p.x, vertex[i] + Sagitta(lens.curv[i], p.y), 1e-9) << "surface " << i;
      EXPECT_LE(std::fabs(p.y), lens.clrad[i] * 1.05) << "surface " << i;
    }
    EXPECT_NEAR(series.points[N + 1].x, vertex[N + 1], 1e-9);
  }
  EXPECT_EQ(rays, 6);
  EXPECT_EQ(picture.failedRays, 0);
  EXPECT_TRUE(picture.equalScale);
  // The triplet's three glasses.
  EXPECT_EQ(picture.polygons.size(), 3u);
  EXPECT_EQ(picture.caption.find("failed"), std::string::npos);
  // The lens itself is not changed.
  EXPECT_EQ(LoadExample("cooke-triplet.lens"), file);
}

TEST(LayoutPicture, GlassFacesOfDifferentClearRadiiAreJoinedByAFlatEdge) {
  // Front face clear radius 10, back face 8: the back face gets a flat rim from 8 out to 10.
  LensSystem lens = MakeLens(kInfiniteDistance, 0.05,
                             {{1 / 40.0, 6, 10, 1.5168, 64.17}, {-1 / 60.0, 50, 8}, {0, 0, 30}});
  const Picture picture = BuildLayoutPicture(lens, {});
  ASSERT_EQ(picture.polygons.size(), 1u);
  const std::vector<PlotPoint>& glass = picture.polygons[0].vertices;
  const double backRim = 6 + Sagitta(-1 / 60.0, 8);
  auto has = [&](double z, double y) {
    for (PlotPoint p : glass)
      if (std::fabs(p.x - z) < 1e-9 && std::fabs(p.y - y) < 1e-9) return true;
    return false;
  };
  EXPECT_TRUE(has(backRim, 10));
  EXPECT_TRUE(has(backRim, 8));
  EXPECT_TRUE(has(backRim, -10));
  EXPECT_TRUE(has(Sagitta(1 / 40.0, 10), 10));  // the front rim, where the edge starts
  for (PlotPoint p : glass) EXPECT_LE(std::fabs(p.y), 10 + 1e-12);
}

// A strong front surface of radius 10 with a clear radius (and entrance pupil) of 12: the rim
// rays of both beams pass beyond the sphere and miss surface 1; only the two chief rays arrive.
LensSystem OverfilledBall() {
  return MakeLens(kInfiniteDistance, 0.02, {{0.1, 4, 12, 1.5168, 64.17}, {-0.02, 0, 20}});
}

TEST(LayoutPicture, RaysThatMissAreLeftOutAndCounted) {
  LensSystem lens = OverfilledBall();
  const Picture picture = BuildLayoutPicture(lens, {"ball"});
  int rays = 0;
  for (const Series& series : picture.series)
    if (series.role == ColourRole::kRay || series.role == ColourRole::kFieldRay) ++rays;
  EXPECT_EQ(rays, 2);
  EXPECT_EQ(picture.failedRays, 4);
  EXPECT_NE(picture.caption.find("4 rays failed"), std::string::npos) << picture.caption;
  ExpectOnlyDrawableValues(picture);
}

// The ray-fan picture gives for each height the image point minus the d chief ray's, here
// checked against rays traced one by one.
TEST(RayFanPicture, ErrorsAreImagePointsLessTheReferenceRay) {
  LensSystem lens = LoadExample("cooke-triplet.lens");
  WriteImage(lens, LocateImage(lens));
  const ImagedSystem imaged = ImageSystem(lens);
  const EntrancePupil& pupil = imaged.pupil;
  const double f = 0.7;
  for (const char direction : {'t', 's'}) {
    const Picture picture = BuildRayFanPicture(imaged, f, direction, {});
    const bool tangential = direction == 't';
    // Our own trace of one ray at one line: its image-plane coordinate across the fan.
    auto imageCoordinate = [&](double h, WavelengthBand band) {
      const LensSystem traced =
          LensForTrace(lens, ObjectAtInfinityByMagnitude(lens), pupil.entrancePupilPos);
      ExactRay ray;
      const double p = h * pupil.entrancePupilRadius;
      SetUpStartRay(traced, true, pupil.entrancePupilPos, f, tangential ? 0 : p, tangential ? p : 0,
                    ray);
      TraceExactRay(traced, IndexArray(traced, band), ray);
      EXPECT_EQ(ray.traceResult, 0);
      const int image = traced.lastSurface + 1;
      return tangential ? ray.exactY[image] : ray.exactX[image];
    };
    const double reference = imageCoordinate(0, WavelengthBand::kMiddle);
    const std::pair<ColourRole, WavelengthBand> bands[] = {
        {ColourRole::kShort, WavelengthBand::kShort},
        {ColourRole::kMiddle, WavelengthBand::kMiddle},
        {ColourRole::kLong, WavelengthBand::kLong}};
    for (auto [role, band] : bands) {
      const Series* series = nullptr;
      for (const Series& s : picture.series)
        if (s.role == role) series = &s;
      ASSERT_NE(series, nullptr);
      ASSERT_EQ(series->points.size(), tangential ? 21u : 11u);
      for (PlotPoint p : series->points) {
        // Both sides come from the same trace of the same ray: only rounding differs.
        EXPECT_NEAR(p.y, imageCoordinate(p.x, band) - reference, 1e-12)
            << direction << " h=" << p.x;
      }
    }
    EXPECT_EQ(picture.failedRays, 0);
  }
}

TEST(RayFanPicture, FailedSlotsAreLeftOutAndCounted) {
  // A fan filled by hand: every ray 0.01 * h above a reference at 5, but the F ray at h = 1
  // missed and the C ray at h = -1 was totally reflected.
  RayFan fan;
  fan.tangential = true;
  for (int line = 0; line < kTableLines; ++line)
    for (int k = 0; k < kFanRays; ++k)
      fan.hits[line][k] = {RayOutcome::kReached, 7, 0, 5 + 0.01 * (k - kFanCentre) / 10.0};
  fan.hits[kLineF][kFanRays - 1] = {RayOutcome::kMissed, 3, 0, 0};
  fan.hits[kLineC][0] = {RayOutcome::kReflected, 4, 0, 0};
  const Picture picture = RayFanPicture(fan, 0.5, {"hand"});
  EXPECT_EQ(picture.failedRays, 2);
  EXPECT_NE(picture.caption.find("2 rays failed"), std::string::npos) << picture.caption;
  for (const Series& series : picture.series) {
    if (series.role == ColourRole::kAxis) continue;
    EXPECT_EQ(series.points.size(), series.role == ColourRole::kMiddle ? 21u : 20u);
    for (PlotPoint p : series.points) EXPECT_NEAR(p.y, 0.01 * p.x, 1e-12);
  }
  ExpectOnlyDrawableValues(picture);
  // The axes show the errors, not the coordinates near 5 nor the markers.
  EXPECT_LE(picture.y.hi, 0.05);
  EXPECT_GE(picture.y.lo, -0.05);
}

TEST(ZonePictures, MarkersInfiniteDistancesAndNaNAreNotDrawn) {
  LsaTable lsa;
  for (int line = 0; line < kTableLines; ++line)
    for (int k = 0; k <= 10; ++k) lsa.lsa[line][k].value = -0.001 * k * k;
  lsa.lsa[kLineD][10] = {RayOutcome::kMissed, 2, 0};
  lsa.lsa[kLineC][9].value = kInfiniteDistance;  // leaving parallel to the axis: no crossing
  lsa.lsa[kLineF][3].value = std::nan("");
  const Picture picture = LsaPicture(lsa, {});
  EXPECT_EQ(picture.failedRays, 1);
  ExpectOnlyDrawableValues(picture);
  EXPECT_GT(picture.x.lo, -1.0);  // the axis spans the aberrations only
  ZoneTable distortion{};
  distortion[4].value = std::nan("");
  distortion[10] = {RayOutcome::kReflected, 5, 0};
  const Picture distortionPicture = DistortionPicture(distortion, {});
  EXPECT_EQ(distortionPicture.failedRays, 1);
  ExpectOnlyDrawableValues(distortionPicture);
}

TEST(SpotPicture, ShowsTheArrivedRaysMirroredWithCentreAndRmsCircle) {
  const ImagedSystem imaged = ImageSystem(OverfilledBall());
  const SpotDiagram spot = ComputeSpotDiagram(imaged, 0, 5, WavelengthBand::kMiddle);
  int failed = 0, arrived = 0, onMeridian = 0;
  for (int n = 0; n < spot.rayCount; ++n) {
    if (spot.hits[n].outcome != RayOutcome::kReached)
      ++failed;
    else
      ++arrived, onMeridian += spot.hits[n].x == 0;
  }
  ASSERT_GT(failed, 0);  // the outer ring lies beyond the sphere
  const Picture picture = SpotPicture(spot, 0, 5, WavelengthBand::kMiddle, {"ball"});
  EXPECT_EQ(picture.failedRays, failed);
  EXPECT_NE(picture.caption.find(std::to_string(failed) + " rays failed"), std::string::npos);
  ASSERT_FALSE(picture.series.empty());
  EXPECT_EQ(picture.series[0].points.size(), static_cast<size_t>(2 * arrived - onMeridian));
  ASSERT_EQ(picture.circles.size(), 1u);
  EXPECT_DOUBLE_EQ(picture.circles[0].radius, spot.spotRms);
  EXPECT_DOUBLE_EQ(picture.circles[0].centre.y, spot.spotCentreY);
  EXPECT_TRUE(picture.equalScale);
  ExpectOnlyDrawableValues(picture);
}

// Systems a student can type that give no usable image: each picture is still made, draws
// only finite values and keeps its axes finite.
struct OddSystem {
  const char* name;
  LensSystem lens;
};

class OddSystemTest : public testing::TestWithParam<OddSystem> {};

TEST_P(OddSystemTest, EveryPictureDrawsOnlyFiniteValues) {
  LensSystem lens = GetParam().lens;
  const Picture layout = BuildLayoutPicture(lens, {});
  const ImagedSystem imaged = ImageSystem(lens);
  const Picture pictures[] = {layout,
                              BuildSpotPicture(imaged, 1, 3, WavelengthBand::kLong, {}),
                              BuildRayFanPicture(imaged, 1, 't', {}),
                              BuildLsaPicture(imaged, {}),
                              BuildFieldCurvesPicture(imaged, {}),
                              BuildDistortionPicture(imaged, {})};
  for (const Picture& picture : pictures) {
    ExpectOnlyDrawableValues(picture);
    EXPECT_TRUE(std::isfinite(picture.x.lo) && std::isfinite(picture.x.hi)) << picture.title;
    EXPECT_TRUE(std::isfinite(picture.y.lo) && std::isfinite(picture.y.hi)) << picture.title;
    EXPECT_LT(picture.x.lo, picture.x.hi) << picture.title;
    EXPECT_LT(picture.y.lo, picture.y.hi) << picture.title;
  }
}

LensSystem NoLensSurface() {
  LensSystem lens;
  lens.separation[0] = 50;
  lens.clrad[0] = 2;
  return lens;
}

INSTANTIATE_TEST_SUITE_P(
    Systems, OddSystemTest,
    testing::Values(
        OddSystem{"NoLensSurface", NoLensSurface()},
        // A plane-parallel plate: afocal, the image at infinity.
        OddSystem{"AfocalPlate",
                  MakeLens(kInfiniteDistance, 0.1, {{0, 5, 10, 1.5168, 64.17}, {0, 0, 10}})},
        // A diverging lens: a virtual image before the last surface.
        OddSystem{"VirtualImage",
                  MakeLens(kInfiniteDistance, 0.1, {{-0.05, 2, 5, 1.5168, 64.17}, {0.05, 0, 5}})},
        // No clear radii at all.
        OddSystem{"NoOpenings", MakeLens(100, 1, {{0.02, 3, 0, 1.5168, 64.17}, {-0.02, 0, 0}})},
        // The overfilled ball at a 60 degree field: most rays fail.
        OddSystem{"MostRaysFail",
                  MakeLens(kInfiniteDistance, 1.7, {{0.1, 4, 12, 1.5168, 64.17}, {-0.02, 0, 20}})}),
    [](const testing::TestParamInfo<OddSystem>& info) { return info.param.name; });

}  // namespace
}  // namespace lumivane
