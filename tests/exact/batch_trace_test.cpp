#include "core/exact/batch_trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <numeric>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/exact/exact_analyses.h"
#include "core/exact/exact_trace.h"
#include "core/files/system_file.h"
#include "core/lens/surface_shape.h"
#include "core/paraxial/paraxial_core.h"
#include "exact/exact_lenses.h"
#include "hwy/targets.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using exact_testing::MakeLens;

// The batched trace repeats the single-ray arithmetic operation for operation; 1e-12
// relative (with the same as an absolute floor for values near 0) is the agreement asked of
// it, far above the round-off of either trace.
constexpr double kRelative = 1e-12;

bool Agree(double batched, double single) {
  if (batched == single) return true;  // also the same infinity
  if (std::isnan(batched) || std::isnan(single)) return std::isnan(batched) && std::isnan(single);
  return std::fabs(batched - single) <= kRelative * std::max(1.0, std::fabs(single));
}

bool SameBits(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

struct NamedLens {
  std::string name;
  LensSystem lens;
};

std::vector<NamedLens> TestLenses() {
  std::vector<NamedLens> lenses;
  const char* source = std::getenv("LUMIVANE_SOURCE_DIR");
  const fs::path folder = fs::path(source && *source ? source : ".") / "examples";
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".lens") continue;
    LensSystem lens;
    std::string error;
    if (LoadSystemFile(entry.path().string(), lens, error) == LoadResult::kLoaded)
      lenses.push_back({entry.path().filename().string(), lens});
    else
      ADD_FAILURE() << entry.path() << ": " << error;
  }
  EXPECT_GE(lenses.size(), 5u) << "the sample lenses of examples/";
  // Lenses where rays fail: the outer zones of a parallel beam pass beside a strong front
  // surface; the outer chief rays miss a ball before its stop; rays in glass reflect.
  lenses.push_back({"overfilled ball", exact_testing::OverfilledBall()});
  lenses.push_back({"stop behind a ball", exact_testing::StopBehindABall()});
  lenses.push_back({"glass block", exact_testing::GlassBlock()});
  lenses.push_back({"beyond the hemisphere", exact_testing::BeyondTheHemisphere()});
  // A medium of index 0 behind surface 1 (the refraction has no meaning there) and a lens with
  // no surface at all (the ray goes straight to the image surface 1).
  lenses.push_back({"zero index", MakeLens(100, 2, {{0.02, 5, 10, 0.0}, {-0.02, 0, 10}})});
  lenses.push_back({"no surface", MakeLens(100, 2, {})});
  lenses.back().lens.lastSurface = 0;
  lenses.back().lens.separation[0] = 100;
  // Conics and an asphere, whose rays go the single-ray way: an ellipsoid the outer rays pass
  // beside, a hyperboloid and polynomial terms.
  LensSystem aspheric = lenses.front().lens;
  SetSurfaceShape(aspheric, 1, 3.0, {});
  SetSurfaceShape(aspheric, 2, -4.0, {0, 1e-5, -1e-8});
  lenses.push_back({"aspheric", aspheric});
  return lenses;
}

// Start rays over fields -1..1.5 of the object and pupil points out to twice the pupil radius,
// so that every lens sends some rays past its surfaces; and a few rays of no use: no
// direction at all, and numbers that are not finite.
std::vector<ExactRay> StartRays(LensSystem& lens) {
  WriteImage(lens, LocateImage(lens));
  const StopsAndPupils stops = ComputeStopsAndPupils(lens);
  const double radius = stops.check.status == ParaxialStatus::kOk && stops.entrancePupilRadius != 0
                            ? std::fabs(stops.entrancePupilRadius)
                            : 5.0;
  const double pupilPos = stops.check.status == ParaxialStatus::kOk ? stops.entrancePupilPos : 0;
  const bool atInfinity = ObjectAtInfinityByMagnitude(lens);
  std::vector<ExactRay> rays;
  for (double f : {-1.0, 0.0, 0.3, 0.7, 1.0, 1.5}) {
    for (int i = -6; i <= 6; ++i) {
      for (int j = -6; j <= 6; ++j) {
        ExactRay ray;
        SetUpStartRay(lens, atInfinity, pupilPos, f, radius * i / 3.0, radius * j / 3.0, ray);
        rays.push_back(ray);
      }
    }
  }
  ExactRay still;  // all cosines 0: misses surface 1
  rays.push_back(still);
  ExactRay wild;
  wild.exactY[0] = std::numeric_limits<double>::infinity();
  wild.exactN[0] = 1;
  rays.push_back(wild);
  wild.exactY[0] = std::numeric_limits<double>::quiet_NaN();
  rays.push_back(wild);
  return rays;
}

// What a batch is asked for: each request has a kernel of its own.
struct Requests {
  bool opticalPath;
  bool surfacePoints;
  BatchOutputs outputs;
};

std::string Describe(const Requests& r) {
  return std::string(r.opticalPath ? "path" : "no path") +
         (r.surfacePoints ? ", surface points" : ", no surface points") +
         (r.outputs == BatchOutputs::kAll ? ", every output" : ", image points only");
}

void CompareWithTheSingleRayTrace(const Requests& requests);

// Every ray of every lens at the three wavelengths gives the verdict of the single-ray trace,
// the same last point and direction and the same point on every surface it reached, to the
// last bit, and an optical path equal to the sum of index times the distances between its
// single-ray points; on each instruction set the processor has, chosen by its name, and for
// every combination of requests (each a kernel of its own).  A batch of about a thousand rays
// fills whole steps of several vectors, single vectors and single lanes.
TEST(TraceExactBatch, AgreesWithTheSingleRayTraceRayByRay) {
  const std::vector<std::string> sets = BatchTraceInstructionSets();
  ASSERT_FALSE(sets.empty());
  for (const std::string& set : sets) {
    ASSERT_TRUE(SelectBatchTraceInstructionSet(set)) << set;
    EXPECT_EQ(BatchTraceInstructionSet(), set);
    // Running on one set hides none of the others.
    EXPECT_EQ(BatchTraceInstructionSets(), sets);
    for (bool path : {true, false}) {
      for (bool points : {true, false}) {
        for (BatchOutputs outputs : {BatchOutputs::kAll, BatchOutputs::kImagePoints}) {
          const Requests requests{path, points, outputs};
          SCOPED_TRACE(set + ", " + Describe(requests));
          CompareWithTheSingleRayTrace(requests);
        }
      }
    }
  }
  ASSERT_TRUE(SelectBatchTraceInstructionSet(""));
  EXPECT_EQ(BatchTraceInstructionSet(), sets.front());
}

// The program's own processor check finds the instruction sets Highway's own check finds,
// among those the batched trace is compiled for.
TEST(TraceExactBatch, FindsTheInstructionSetsHighwayFinds) {
  std::vector<std::string> highway;
  for (int64_t target : hwy::SupportedAndGeneratedTargets())
    highway.push_back(hwy::TargetName(target));
  EXPECT_EQ(BatchTraceInstructionSets(), highway);
}

// A name the processor or the build has not is refused, and the trace stays on the set it
// was on; "" goes back to the best.
TEST(TraceExactBatch, RefusesAnUnknownInstructionSet) {
  const std::vector<std::string> sets = BatchTraceInstructionSets();
  ASSERT_FALSE(sets.empty());
  for (const std::string& set : {sets.back(), sets.front()}) {
    ASSERT_TRUE(SelectBatchTraceInstructionSet(set));
    for (const char* unknown : {"no such set", "avx2", "AVX2 ", "EMU128x"}) {
      EXPECT_FALSE(SelectBatchTraceInstructionSet(unknown)) << unknown;
      EXPECT_EQ(BatchTraceInstructionSet(), set) << unknown;
    }
  }
  ASSERT_TRUE(SelectBatchTraceInstructionSet(""));
  EXPECT_EQ(BatchTraceInstructionSet(), sets.front());
}

// Traces `start` through `lens` at its three index sets in one batch for the requests and
// compares each ray with its single-ray trace, to the last bit; returns how many rays failed.
int CompareBatch(const std::string& name, const LensSystem& lens,
                 const std::vector<ExactRay>& start, const Requests& requests) {
  const int image = std::clamp<int>(lens.lastSurface, 0, kMaxLastSurface) + 1;
  int failed = 0;
  for (WavelengthBand band :
       {WavelengthBand::kShort, WavelengthBand::kMiddle, WavelengthBand::kLong}) {
    const SurfaceArray& index = IndexArray(lens, band);
    RayBatch batch(start.size());
    for (size_t i = 0; i < start.size(); ++i) {
      batch.x[i] = start[i].exactX[0];
      batch.y[i] = start[i].exactY[0];
      batch.z[i] = start[i].exactZ[0];
      batch.l[i] = start[i].exactL[0];
      batch.m[i] = start[i].exactM[0];
      batch.n[i] = start[i].exactN[0];
    }
    SurfacePoints points;
    TraceExactBatch(lens, index, batch,
                    {.opticalPath = requests.opticalPath,
                     .surfacePoints = requests.surfacePoints ? &points : nullptr,
                     .outputs = requests.outputs});
    if (requests.surfacePoints) {
      EXPECT_EQ(points.surfaceCount, image + 1);
      if (points.surfaceCount != image + 1) return failed;
    }
    if (!requests.opticalPath) {
      EXPECT_TRUE(batch.opticalPath.empty());
    }
    const bool everything = requests.outputs == BatchOutputs::kAll;
    for (size_t i = 0; i < start.size(); ++i) {
      ExactRay ray = start[i];
      TraceExactRay(lens, index, ray);
      const int result = ray.traceResult;
      const std::string where = name + " ray " + std::to_string(i);
      EXPECT_EQ(batch.traceResult[i], result) << where;
      if (batch.traceResult[i] != result) return failed;
      if (result != 0) ++failed;
      // The last point reached and the last direction.
      const int lastPoint = result == 0 ? image : result > 0 ? result - 1 : -result;
      const int lastDirection = result == 0 ? image - 1 : std::abs(result) - 1;
      EXPECT_TRUE(SameBits(batch.x[i], ray.exactX[lastPoint])) << where;
      EXPECT_TRUE(SameBits(batch.y[i], ray.exactY[lastPoint])) << where;
      // A trace asked for the image points alone leaves the rest as it found it.
      const int zAt = everything ? lastPoint : 0;
      const int directionAt = everything ? lastDirection : 0;
      EXPECT_TRUE(SameBits(batch.z[i], ray.exactZ[zAt])) << where;
      EXPECT_TRUE(SameBits(batch.l[i], ray.exactL[directionAt])) << where;
      EXPECT_TRUE(SameBits(batch.m[i], ray.exactM[directionAt])) << where;
      EXPECT_TRUE(SameBits(batch.n[i], ray.exactN[directionAt])) << where;
      for (int k = 0; requests.surfacePoints && k <= lastPoint; ++k) {
        EXPECT_TRUE(SameBits(points.x[points.Index(k, i)], ray.exactX[k])) << where << " at " << k;
        EXPECT_TRUE(SameBits(points.y[points.Index(k, i)], ray.exactY[k])) << where << " at " << k;
        EXPECT_TRUE(SameBits(points.z[points.Index(k, i)], ray.exactZ[k])) << where << " at " << k;
      }
      if (result != 0 || !requests.opticalPath) continue;
      // The path from the surface points, each segment taken in the frame of the surface it
      // starts from (the next vertex lies separation[k-1] along the axis).
      double path = 0;
      for (int k = 1; k <= image; ++k) {
        const double dx = ray.exactX[k] - ray.exactX[k - 1];
        const double dy = ray.exactY[k] - ray.exactY[k - 1];
        const double dz = lens.separation[k - 1] + ray.exactZ[k] - ray.exactZ[k - 1];
        const double forward =
            dx * ray.exactL[k - 1] + dy * ray.exactM[k - 1] + dz * ray.exactN[k - 1];
        path += index[k - 1] * std::copysign(std::sqrt(dx * dx + dy * dy + dz * dz), forward);
      }
      // Differences of coordinates of up to 1e6 (an object far away) leave some 1e-10.
      EXPECT_NEAR(batch.opticalPath[i], path, 1e-9 * std::max(1.0, std::fabs(path))) << where;
    }
  }
  return failed;
}

void CompareWithTheSingleRayTrace(const Requests& requests) {
  for (NamedLens& named : TestLenses()) {
    LensSystem& lens = named.lens;
    const std::vector<ExactRay> start = StartRays(lens);
    const bool atInfinity = ObjectAtInfinityByMagnitude(lens);
    WriteImage(lens, LocateImage(lens));
    const StopsAndPupils stops = ComputeStopsAndPupils(lens);
    lens = LensForTrace(lens, atInfinity && stops.check.status == ParaxialStatus::kOk,
                        stops.entrancePupilPos);
    const int failed = CompareBatch(named.name, lens, start, requests);
    if (named.name == "overfilled ball" || named.name == "stop behind a ball" ||
        named.name == "glass block" || named.name == "zero index" ||
        named.name == "beyond the hemisphere") {
      EXPECT_GT(failed, 0) << named.name << ": the lens is there for its failed rays";
    }
  }
}

// Systems with conics and aspheres, each with start rays on the vertex plane of surface 1 (or
// before it) chosen for what the surfaces do with them, in an order that mixes their kinds in
// the lanes of every vector.
struct ShapedCase {
  std::string name;
  LensSystem lens;
  std::vector<ExactRay> rays;
};

ExactRay StartAt(double x, double y, double L, double M) {
  ExactRay ray;
  ray.exactX[0] = x;
  ray.exactY[0] = y;
  ray.exactL[0] = L;
  ray.exactM[0] = M;
  ray.exactN[0] = std::sqrt(1 - L * L - M * M);
  return ray;
}

// The rays of the list in steps of a stride prime to their count, so that neighbours, the
// lanes of one vector, come from different heights and directions.
std::vector<ExactRay> Interleaved(const std::vector<ExactRay>& rays) {
  const size_t n = rays.size();
  size_t stride = 37;
  while (std::gcd(stride, n) != 1) stride += 2;
  std::vector<ExactRay> mixed;
  for (size_t i = 0; i < n; ++i) mixed.push_back(rays[i * stride % n]);
  return mixed;
}

// An oblate ellipsoid (k = 2) as a concave mirror of vertex radius 200: it ends 115.5 from the
// axis, so a parallel beam of heights up to 150 has rays that meet it, rays that pass beside
// it and, tilted, rays that meet the quadric only on its far half.
ShapedCase ConicMirror() {
  LensSystem lens = MakeLens(kInfiniteDistance, 0.01, {{-1.0 / 200, -100, 150}});
  SetMirror(lens, 1);
  SetSurfaceShape(lens, 1, 2.0, {});
  lens.separation[0] = 50;
  std::vector<ExactRay> rays;
  for (double h : {0.0, 1.0, 20.0, 60.0, 100.0, 114.0, 116.0, 130.0, 150.0})
    for (double tilt : {0.0, 0.05, -0.2, 0.6})
      for (double azimuth : {0.0, 1.1, 2.5}) {
        rays.push_back(StartAt(h * std::sin(azimuth), h * std::cos(azimuth), 0.3 * tilt, tilt));
      }
  return {"conic mirror", lens, Interleaved(rays)};
}

// An even asphere lens: a prolate ellipsoid front (k = 0.5, which ends 24.5 from the axis) with
// r^4 and r^6 terms that carry its sag about 1 off the conic's at a height of 20, a sphere, a
// hyperboloid into dense glass, a plane with an r^4 term back into air and a paraboloid image
// surface; steep rays are totally reflected at the back of the first lens.  The rays start on the
// vertex plane of the asphere: on the axis, where the conic's point is the surface's and the first
// step settles; far out, where the steps start well off the surface; beyond the conic, where there
// is no surface.
ShapedCase EvenAsphereLens() {
  LensSystem lens = MakeLens(kInfiniteDistance, 0.1,
                             {{1 / 30.0, 6, 30, 1.6, 50},
                              {-1 / 60.0, 3, 30},
                              {1 / 50.0, 5, 30, 1.7, 30},
                              {0, 40, 30},
                              {-1 / 80.0, 0, 40}});
  lens.lastSurface = 4;
  lens.separation[0] = 0;
  SetSurfaceShape(lens, 1, 0.5, {0, 1e-5, -1e-8});
  SetSurfaceShape(lens, 3, -2.0, {});
  SetSurfaceShape(lens, 4, 0, {0, 2e-5});
  SetSurfaceShape(lens, 5, -1.0, {});
  std::vector<ExactRay> rays;
  for (double h : {0.0, 0.5, 3.0, 8.0, 14.0, 20.0, 23.0, 24.0, 26.0, 30.0})
    for (double azimuth : {0.0, 0.8, 2.9})
      for (const auto& [L, M] : {std::pair{0.0, 0.0}, {0.1, -0.05}, {-0.3, 0.2}, {0.5, 0.5}})
        rays.push_back(StartAt(h * std::sin(azimuth), h * std::cos(azimuth), L, M));
  return {"even asphere lens", lens, Interleaved(rays)};
}

// A plane with a steep r^4 term, sag a r^4 with a = 0.01: a ray parallel to the axis meets it
// where N s = a h^4, which is linear in s, so the first step lands on it; a skew ray whose
// closest approach to the axis is d, on the vertex plane, across it at T = sqrt(L^2 + M^2),
// has N s - a (d^2 + T^2 s^2)^2 < N s - a d^4 - 2 a d^2 T^2 s^2 < 0 at every s when
// N^2 < 8 a^2 d^6 T^2: there is no point to settle on.
constexpr double kSteepTerm = 0.01;
ShapedCase SteepPolynomialPlane() {
  LensSystem lens = MakeLens(kInfiniteDistance, 0.1, {{0, 10, 30, 1.5, 60}, {0, 20, 30}});
  lens.separation[0] = 0;
  SetSurfaceShape(lens, 1, 0, {0, kSteepTerm});
  std::vector<ExactRay> rays;
  for (double d : {0.0, 1.0, 2.0, 3.0, 5.0, 7.0, 10.0})
    for (double across : {0.0, 0.05, 0.3, 0.6})
      for (double azimuth : {0.0, 2.0}) {
        // The start point at distance d from the axis, the direction across the line to it.
        const double ux = std::sin(azimuth), uy = std::cos(azimuth);
        rays.push_back(StartAt(d * ux, d * uy, across * uy, -across * ux));
      }
  // Rays across at 0.3 from those that cross the surface to those that pass by it; the last
  // that meets it starts 4.69159424 from the axis (by bisection), and those just inside graze
  // it near a double root, where the steps close in slowly: up to 17 of them.
  for (int i = 0; i < 40; ++i) rays.push_back(StartAt(0, 3 + i / 20.0, 0.3, 0));
  for (double e = 1e-2; e > 1e-10; e /= 10) rays.push_back(StartAt(0, 4.69159424 - e, 0.3, 0));
  return {"steep polynomial plane", lens, Interleaved(rays)};
}

std::vector<ShapedCase> ShapedCases() {
  std::vector<ShapedCase> cases{ConicMirror(), EvenAsphereLens(), SteepPolynomialPlane()};
  // A few rays of no use with each: no direction, numbers that are not finite.
  for (ShapedCase& c : cases) {
    c.rays.push_back(ExactRay{});
    ExactRay wild = StartAt(0, std::numeric_limits<double>::infinity(), 0, 0);
    c.rays.push_back(wild);
    wild.exactY[0] = std::numeric_limits<double>::quiet_NaN();
    c.rays.push_back(wild);
  }
  return cases;
}

// Whether some aligned group of eight rays (the widest vector's lanes) holds both a ray that
// arrives and one that fails at surface `k` (a miss, or a reflection when `reflection`).
bool MixedLanes(const std::vector<int>& results, int k, bool reflection) {
  for (size_t g = 0; g + 8 <= results.size(); g += 8) {
    bool arrived = false, failed = false;
    for (size_t i = g; i < g + 8; ++i) {
      arrived |= results[i] == 0;
      failed |= results[i] == (reflection ? -k : k);
    }
    if (arrived && failed) return true;
  }
  return false;
}

// The fixtures hold the rays they are there for, by the single-ray trace and the geometry.
TEST(TraceExactBatch, ShapedSurfaceFixturesHoldEachKindOfRay) {
  for (const ShapedCase& c : ShapedCases()) {
    SCOPED_TRACE(c.name);
    std::vector<int> results;
    for (ExactRay ray : c.rays) {
      TraceExactRay(c.lens, c.lens.nMiddle, ray);
      results.push_back(ray.traceResult);
    }
    EXPECT_TRUE(MixedLanes(results, 1, false));
    if (c.name == "conic mirror") {
      // Beyond the ellipsoid's reach 1 / sqrt(3 c^2) a ray parallel to the axis misses it.
      const double reach = 200 / std::sqrt(3.0);
      for (size_t i = 0; i < c.rays.size(); ++i) {
        const ExactRay& r = c.rays[i];
        if (r.exactL[0] != 0 || r.exactM[0] != 0 || r.exactN[0] == 0 || !std::isfinite(r.exactY[0]))
          continue;
        const double h = std::hypot(r.exactX[0], r.exactY[0]);
        EXPECT_EQ(results[i], h > reach ? 1 : 0) << i << " at " << h;
      }
    }
    if (c.name == "even asphere lens") {
      // Rays arrive whose point on the asphere lies far off its conic, rays parallel to the
      // axis beyond the conic's reach miss it, and steep rays are totally reflected at the back
      // of the first lens beside rays that pass.
      bool farOff = false, beyond = false;
      const double reach = ConicReach(1 / 30.0, 0.5);
      for (size_t i = 0; i < c.rays.size(); ++i) {
        ExactRay ray = c.rays[i];
        TraceExactRay(c.lens, c.lens.nMiddle, ray);
        const double r2 = ray.exactX[1] * ray.exactX[1] + ray.exactY[1] * ray.exactY[1];
        farOff |= ray.traceResult == 0 && std::fabs(1e-5 * r2 * r2 - 1e-8 * r2 * r2 * r2) > 0.1;
        const double h = std::hypot(c.rays[i].exactX[0], c.rays[i].exactY[0]);
        if (h > reach && c.rays[i].exactL[0] == 0 && c.rays[i].exactM[0] == 0) {
          beyond = true;
          EXPECT_EQ(ray.traceResult, 1) << i;
        }
      }
      EXPECT_TRUE(farOff);
      EXPECT_TRUE(beyond);
      EXPECT_TRUE(MixedLanes(results, 2, true));
    }
    if (c.name == "steep polynomial plane") {
      int noPoint = 0;
      for (size_t i = 0; i < c.rays.size(); ++i) {
        const ExactRay& r = c.rays[i];
        const double d = std::hypot(r.exactX[0], r.exactY[0]);
        const double T2 = r.exactL[0] * r.exactL[0] + r.exactM[0] * r.exactM[0];
        const double N = r.exactN[0];
        if (!std::isfinite(d) || N == 0) continue;
        if (T2 == 0) {
          EXPECT_NE(results[i], 1) << i;  // parallel to the axis: it always meets the plane
        } else if (N * N < 8 * kSteepTerm * kSteepTerm * std::pow(d, 6) * T2) {
          EXPECT_EQ(results[i], 1) << i;
          ++noPoint;
        }
      }
      EXPECT_GT(noPoint, 4);
    }
  }
}

// The batched trace of systems with conics and aspheres gives every ray what the single-ray
// trace gives it, to the last bit, on every instruction set and for every request; a whole
// batch and each count up to two vectors' lanes and a few more, so that single vectors and
// single lanes take the rays too.
TEST(TraceExactBatch, ShapedSurfacesAgreeWithTheSingleRayTrace) {
  const std::vector<std::string> sets = BatchTraceInstructionSets();
  ASSERT_FALSE(sets.empty());
  for (const std::string& set : sets) {
    ASSERT_TRUE(SelectBatchTraceInstructionSet(set)) << set;
    for (const ShapedCase& c : ShapedCases()) {
      for (bool path : {true, false}) {
        for (bool points : {true, false}) {
          for (BatchOutputs outputs : {BatchOutputs::kAll, BatchOutputs::kImagePoints}) {
            const Requests requests{path, points, outputs};
            SCOPED_TRACE(set + ", " + Describe(requests));
            EXPECT_GT(CompareBatch(c.name, c.lens, c.rays, requests), 0);
          }
        }
      }
      for (size_t count = 1; count <= 19; ++count) {
        const std::vector<ExactRay> part(c.rays.begin() + 5, c.rays.begin() + 5 + count);
        SCOPED_TRACE(set + ", " + std::to_string(count) + " rays");
        CompareBatch(c.name, c.lens, part, {true, true, BatchOutputs::kAll});
      }
    }
  }
  ASSERT_TRUE(SelectBatchTraceInstructionSet(""));
}

// The failed rays of the lenses built for them carry both verdicts, so the check above has
// compared misses and reflections, not only arrivals.
TEST(TraceExactBatch, ReportsMissesAndReflections) {
  struct Case {
    LensSystem lens;
    bool misses;
    bool reflects;
  };
  for (Case& c : std::vector<Case>{{exact_testing::OverfilledBall(), true, false},
                                   {exact_testing::GlassBlock(), false, true}}) {
    std::vector<ExactRay> start = StartRays(c.lens);
    start.resize(start.size() - 3);  // only the rays of the lens, not those of no use
    WriteImage(c.lens, LocateImage(c.lens));
    const StopsAndPupils stops = ComputeStopsAndPupils(c.lens);
    c.lens = LensForTrace(c.lens, ObjectAtInfinityByMagnitude(c.lens), stops.entrancePupilPos);
    RayBatch batch(start.size());
    for (size_t i = 0; i < start.size(); ++i) {
      batch.y[i] = start[i].exactY[0];
      batch.x[i] = start[i].exactX[0];
      batch.l[i] = start[i].exactL[0];
      batch.m[i] = start[i].exactM[0];
      batch.n[i] = start[i].exactN[0];
    }
    TraceExactBatch(c.lens, c.lens.nd, batch);
    bool missed = false, reflected = false;
    for (int16_t result : batch.traceResult) {
      missed |= result > 0 && result <= c.lens.lastSurface + 1;
      reflected |= result < 0;
    }
    EXPECT_EQ(missed, c.misses);
    EXPECT_EQ(reflected, c.reflects);
  }
}

// A batch large enough to be spread over the threads gives exactly what one thread gives, and
// what the single-ray trace gives, whatever the split (ray counts not a multiple of anything).
TEST(TraceExactBatch, ThreadsChangeNothing) {
  LensSystem lens = MakeLens(kInfiniteDistance, 0.3,
                             {{1 / 21.48, 2.0, 6.5, 1.6201, 60.3},
                              {-1 / 124.1, 5.26, 6.5},
                              {-1 / 19.1, 1.25, 4.5, 1.6034, 38.0},
                              {1 / 22.0, 4.69, 4.5},
                              {1 / 328.9, 2.25, 6.0, 1.6201, 60.3},
                              {-1 / 16.7, 43.0, 6.0}});
  WriteImage(lens, LocateImage(lens));
  const StopsAndPupils stops = ComputeStopsAndPupils(lens);
  lens = LensForTrace(lens, true, stops.entrancePupilPos);
  const size_t count = 20 * kRaysPerThread + 37;
  RayBatch start(count);
  for (size_t i = 0; i < count; ++i) {
    ExactRay ray;
    // Pupil points over a square 3 times the pupil: the corners miss surface 1 or later.
    const double px = (static_cast<double>(i % 211) / 105 - 1) * 3 * stops.entrancePupilRadius;
    const double py = (static_cast<double>(i / 211) / 105 - 1) * 3 * stops.entrancePupilRadius;
    SetUpStartRay(lens, true, stops.entrancePupilPos, 0.8, px, py, ray);
    start.x[i] = ray.exactX[0];
    start.y[i] = ray.exactY[0];
    start.l[i] = ray.exactL[0];
    start.m[i] = ray.exactM[0];
    start.n[i] = ray.exactN[0];
  }
  RayBatch one = start;
  RayBatch all = start;
  TraceExactBatch(lens, lens.nd, one, {.opticalPath = true, .threads = 1});
  TraceExactBatch(lens, lens.nd, all, {.opticalPath = true});
  EXPECT_EQ(all.x, one.x);
  EXPECT_EQ(all.y, one.y);
  EXPECT_EQ(all.m, one.m);
  EXPECT_EQ(all.opticalPath, one.opticalPath);
  EXPECT_EQ(all.traceResult, one.traceResult);
  // Asked for the image points alone, on all threads: the same numbers in what it gives, and
  // the rest as it was.
  RayBatch image = start;
  TraceExactBatch(lens, lens.nd, image,
                  {.opticalPath = true, .outputs = BatchOutputs::kImagePoints});
  EXPECT_EQ(image.x, one.x);
  EXPECT_EQ(image.y, one.y);
  EXPECT_EQ(image.opticalPath, one.opticalPath);
  EXPECT_EQ(image.traceResult, one.traceResult);
  EXPECT_EQ(image.z, start.z);
  EXPECT_EQ(image.l, start.l);
  EXPECT_EQ(image.m, start.m);
  EXPECT_EQ(image.n, start.n);
  EXPECT_NE(one.n, start.n);
  int failed = 0;
  for (size_t i = 0; i < count; i += 97) {
    ExactRay ray;
    ray.exactX[0] = start.x[i];
    ray.exactY[0] = start.y[i];
    ray.exactL[0] = start.l[i];
    ray.exactM[0] = start.m[i];
    ray.exactN[0] = start.n[i];
    TraceExactRay(lens, lens.nd, ray);
    ASSERT_EQ(all.traceResult[i], ray.traceResult) << i;
    if (ray.traceResult != 0) {
      ++failed;
      continue;
    }
    EXPECT_TRUE(Agree(all.x[i], ray.exactX[7])) << i;
    EXPECT_TRUE(Agree(all.y[i], ray.exactY[7])) << i;
  }
  EXPECT_GT(failed, 0);
}

// The analyses that trace their rays in batches: for each ray, what the single-ray trace of its
// start ray gives, to the last bit (the tables print these numbers, and a -0 or the last digit
// of a sum would show).  Lenses where every ray arrives, where rays miss or are totally
// reflected beside rays that arrive (the vector lanes of one batch then part ways), and where
// every ray misses; ray counts that leave part of a vector over; on every instruction set.
struct BatchedAnalysisCase {
  std::string name;
  LensSystem lens;
  double field;
  bool misses;    // some ray misses a surface
  bool reflects;  // some ray is totally reflected
};

std::vector<BatchedAnalysisCase> BatchedAnalysisCases() {
  return {
      {"seven surfaces", exact_testing::SevenSurfaces(), 0.7, false, false},
      {"singlet at infinity", exact_testing::SingletAtInfinity(), -1.0, false, false},
      // The outer zones pass beside the ball; rays that graze it are reflected at surface 2.
      {"overfilled ball", exact_testing::OverfilledBall(), 1.0, true, true},
      {"stop behind a ball", exact_testing::StopBehindABall(), 0.7, true, false},
      // An object point 5 off the axis in glass: its outer rays meet the exit into air beyond
      // the critical angle.
      {"glass block", exact_testing::GlassBlock(), 5.0, false, true},
  };
}

// The single-ray trace of the pupil point (px, py), as the analyses traced it one ray at a time.
RayHit SingleRayHit(const LensSystem& traced, bool atInfinity, const EntrancePupil& pupil, double f,
                    double px, double py, WavelengthBand band) {
  ExactRay ray;
  SetUpStartRay(traced, atInfinity, pupil.entrancePupilPos, f, px, py, ray);
  TraceExactRay(traced, IndexArray(traced, band), ray);
  return ImagePlaneHit(ray, traced.lastSurface);
}

// Compares one ray and notes its outcome in `seen`.
void ExpectSameHit(const RayHit& batched, const RayHit& single, const std::string& where,
                   std::set<RayOutcome>& seen) {
  EXPECT_EQ(batched.outcome, single.outcome) << where;
  EXPECT_EQ(batched.surface, single.surface) << where;
  EXPECT_TRUE(SameBits(batched.x, single.x)) << where << ": " << batched.x << " " << single.x;
  EXPECT_TRUE(SameBits(batched.y, single.y)) << where << ": " << batched.y << " " << single.y;
  seen.insert(single.outcome);
}

constexpr WavelengthBand kBands[] = {WavelengthBand::kMiddle, WavelengthBand::kLong,
                                     WavelengthBand::kShort};

// The spot diagram's rays in ring order, and its sums, centre and rms from those rays summed in
// that order.
void CompareSpotDiagrams(const BatchedAnalysisCase& c, const ImagedSystem& imaged,
                         std::set<RayOutcome>& seen) {
  const EntrancePupil& pupil = imaged.pupil;
  const bool atInfinity = ObjectAtInfinityByMagnitude(c.lens);
  const LensSystem traced = LensForTrace(c.lens, atInfinity, pupil.entrancePupilPos);
  for (int rings : {1, 4, kMaxRings}) {
    for (WavelengthBand band : kBands) {
      const SpotDiagram spot = ComputeSpotDiagram(imaged, c.field, rings, band);
      ASSERT_EQ(spot.rayCount, rings * rings);
      double sumY = 0, sumY2 = 0, sumX2 = 0;
      int n = 0;
      for (int i = 1; i <= rings; ++i) {
        for (int j = 1; j <= 2 * i - 1; ++j, ++n) {
          const PupilPoint point = SpotPupilPoint(pupil.entrancePupilRadius, rings, i, j);
          const RayHit single =
              SingleRayHit(traced, atInfinity, pupil, c.field, point.px, point.py, band);
          ExpectSameHit(spot.hits[n], single,
                        c.name + " spot of " + std::to_string(rings) + " rings, ray " +
                            std::to_string(n) + " at line " + std::to_string(int(band)),
                        seen);
          if (single.outcome != RayOutcome::kReached) continue;
          sumY += single.y;
          sumY2 += single.y * single.y;
          sumX2 += single.x * single.x;
        }
      }
      EXPECT_TRUE(SameBits(spot.spotSumY, sumY)) << c.name;
      EXPECT_TRUE(SameBits(spot.spotSumY2, sumY2)) << c.name;
      EXPECT_TRUE(SameBits(spot.spotSumX2, sumX2)) << c.name;
      const double launched = static_cast<double>(rings) * rings;
      EXPECT_TRUE(SameBits(spot.spotCentreY, sumY / launched)) << c.name;
      const double meanSquare = (sumX2 + sumY2) / launched - sumY / launched * (sumY / launched);
      EXPECT_TRUE(SameBits(spot.spotRms, std::sqrt(std::max(0.0, meanSquare)))) << c.name;
    }
  }
}

// Both fans at their three lines, ray by ray; the sagittal fan leaves the lower half unset.
void CompareRayFans(const BatchedAnalysisCase& c, const ImagedSystem& imaged,
                    std::set<RayOutcome>& seen) {
  const EntrancePupil& pupil = imaged.pupil;
  const bool atInfinity = ObjectAtInfinityByMagnitude(c.lens);
  const LensSystem traced = LensForTrace(c.lens, atInfinity, pupil.entrancePupilPos);
  for (bool tangential : {true, false}) {
    const RayFan fan = ComputeRayFan(imaged, c.field, tangential);
    EXPECT_EQ(fan.tangential, tangential);
    for (int line = 0; line < kTableLines; ++line) {
      for (int k = 0; k < kFanRays; ++k) {
        const std::string where = c.name + (tangential ? " tangential" : " sagittal") +
                                  " fan, line " + std::to_string(line) + " ray " +
                                  std::to_string(k);
        const RayHit& batched = fan.hits[line][k];
        if (!tangential && k < kFanCentre) {
          const RayHit unset;
          ExpectSameHit(batched, unset, where, seen);
          continue;
        }
        const double h = pupil.entrancePupilRadius * (k - kFanCentre) / 10.0;
        const RayHit single = SingleRayHit(traced, atInfinity, pupil, c.field, tangential ? 0.0 : h,
                                           tangential ? h : 0.0, kBands[line]);
        ExpectSameHit(batched, single, where, seen);
      }
    }
  }
}

TEST(BatchedAnalyses, SpotDiagramAndFansHoldTheSingleRayTracesHits) {
  const std::vector<std::string> sets = BatchTraceInstructionSets();
  for (const std::string& set : sets) {
    ASSERT_TRUE(SelectBatchTraceInstructionSet(set)) << set;
    SCOPED_TRACE(set);
    for (BatchedAnalysisCase& c : BatchedAnalysisCases()) {
      WriteImage(c.lens, LocateImage(c.lens));
      const ImagedSystem imaged = ImageSystem(c.lens);
      ASSERT_EQ(imaged.stops.check.status, ParaxialStatus::kOk) << c.name;
      std::set<RayOutcome> seen;
      CompareSpotDiagrams(c, imaged, seen);
      CompareRayFans(c, imaged, seen);
      // The lens does what it is here for.
      EXPECT_EQ(seen.count(RayOutcome::kMissed) > 0, c.misses) << c.name;
      EXPECT_EQ(seen.count(RayOutcome::kReflected) > 0, c.reflects) << c.name;
    }
  }
  ASSERT_TRUE(SelectBatchTraceInstructionSet(""));
}

TEST(TraceExactBatch, NamesItsInstructionSet) { EXPECT_STRNE(BatchTraceInstructionSet(), ""); }

}  // namespace
}  // namespace lumivane
