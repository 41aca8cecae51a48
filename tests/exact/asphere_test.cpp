// Conic and aspheric surfaces: the sag and its slope against the closed form and finite
// differences, the exact trace's points against an independent bisection onto the surface,
// the Cartesian ellipsoid that focuses a parallel beam without aberration, the batched trace of
// an aspheric system against the single-ray trace, and a scaled lens keeping its shape.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/exact/batch_trace.h"
#include "core/exact/exact_trace.h"
#include "core/lens/lens_builder.h"
#include "core/lens/lens_edits.h"
#include "core/lens/surface_shape.h"
#include "core/paraxial/imaged_system.h"
#include "core/seidel/seidel.h"

namespace lumivane {
namespace {

struct Shape {
  double curv;
  double conic;
  AsphericTerms terms;
};

// The sag written out from its definition, apart from the program's evaluation.
double SagOf(const Shape& shape, double r) {
  const double c = shape.curv, k1 = 1 + shape.conic;
  double z = c * r * r / (1 + std::sqrt(1 - k1 * c * c * r * r));
  for (int j = 0; j < kAsphericTerms; ++j) z += shape.terms[j] * std::pow(r, 2 * j + 2);
  return z;
}

// A lens of one shaped surface from air into glass of index n, then a plane, for the sag.
LensSystem OneSurface(const Shape& shape, double n = 1.5) {
  LensSystem lens = MakeLens(kInfiniteDistance, 0.05, {{shape.curv, 5, 10, n, 60}, {0, 50, 10}});
  SetSurfaceShape(lens, 1, shape.conic, shape.terms);
  return lens;
}

const Shape kShapes[] = {
    {0.02, 0, {}},                                 // a sphere through the same code
    {0.02, -1, {}},                                // a paraboloid
    {-0.03, -2.5, {}},                             // a hyperboloid
    {0.04, 0.8, {}},                               // an oblate ellipsoid
    {0.02, -0.6, {0, 1e-5, -2e-8, 3e-11}},         // a conic with r^4, r^6, r^8 terms
    {0.0, 0, {1e-3, 2e-6, 0, 0, 0, 0, 0, 1e-22}},  // a plane with an r^2, r^4 and r^16 term
};

TEST(SurfaceSag, IsTheDefinitionWithItsSlope) {
  for (const Shape& shape : kShapes) {
    const LensSystem lens = OneSurface(shape);
    EXPECT_EQ(IsAspheric(lens, 1), shape.conic != 0 || shape.terms != AsphericTerms{});
    for (const double r : {0.0, 0.5, 3.0, 7.5}) {
      SCOPED_TRACE(testing::Message() << "c " << shape.curv << " k " << shape.conic << " r " << r);
      const SagValue sag = SurfaceSag(lens, 1, r * r);
      ASSERT_TRUE(sag.valid);
      EXPECT_NEAR(sag.z, SagOf(shape, r), 1e-14 * (1 + std::fabs(sag.z)));
      // dz/d(r^2) by central differences in r^2.
      const double h = 1e-4, rho = r * r + 2 * h;
      const double numeric =
          (SagOf(shape, std::sqrt(rho + h)) - SagOf(shape, std::sqrt(rho - h))) / (2 * h);
      EXPECT_NEAR(SurfaceSag(lens, 1, rho).slope, numeric, 1e-8);
    }
  }
  // An ellipsoid ends at 1 / sqrt((1 + k) c^2): beyond it there is no surface.
  const LensSystem oblate = OneSurface(kShapes[3]);
  const double reach = ConicReach(0.04, 0.8);
  EXPECT_NEAR(reach, 1 / std::sqrt(1.8 * 0.04 * 0.04), 1e-12);
  EXPECT_TRUE(SurfaceSag(oblate, 1, 0.99 * reach * reach).valid);
  EXPECT_FALSE(SurfaceSag(oblate, 1, 1.01 * reach * reach).valid);
  EXPECT_EQ(ConicReach(0.02, -1), INFINITY);
}

// Where a ray from the vertex plane meets the surface, by bisection on its path: the first
// change of sign of z(s) - sag(r(s)) in steps of `step`, then halving to the last bit.
bool BisectOntoSurface(const Shape& shape, double x0, double y0, double L, double M, double N,
                       double& x, double& y, double& z) {
  auto f = [&](double s) -> double {
    const double px = x0 + L * s, py = y0 + M * s;
    const double r = std::hypot(px, py);
    const double root = 1 - (1 + shape.conic) * shape.curv * shape.curv * r * r;
    if (root < 0) return NAN;
    return N * s - SagOf(shape, r);
  };
  const double step = 0.01;
  double a = -20, fa = f(a);
  for (double b = a + step; b <= 20; b += step) {
    const double fb = f(b);
    if (std::isfinite(fa) && std::isfinite(fb) && (fa <= 0) != (fb <= 0)) {
      for (int i = 0; i < 200; ++i) {
        const double m = 0.5 * (a + b), fm = f(m);
        if ((fm <= 0) == (fa <= 0)) {
          a = m, fa = fm;
        } else {
          b = m;
        }
      }
      x = x0 + L * a, y = y0 + M * a, z = N * a;
      return true;
    }
    a = b, fa = fb;
  }
  return false;
}

TEST(IntersectAsphere, MeetsTheSurfaceWhereABisectionDoes) {
  struct RayCase {
    double x0, y0, L, M;
  };
  const RayCase rays[] = {{0, 0, 0, 0},       {0, 4, 0, 0},     {2, -3, 0.1, 0.05},
                          {-6, 1, 0.2, -0.3}, {0, 8, 0, -0.12}, {5, 5, -0.05, 0.05}};
  for (const Shape& shape : kShapes) {
    const LensSystem lens = OneSurface(shape);
    for (const RayCase& r : rays) {
      SCOPED_TRACE(testing::Message() << "k " << shape.conic << " ray " << r.x0 << "," << r.y0);
      const double N = std::sqrt(1 - r.L * r.L - r.M * r.M);
      double x, y, z;
      const bool found = BisectOntoSurface(shape, r.x0, r.y0, r.L, r.M, N, x, y, z);
      SurfaceHit hit;
      const bool met = IntersectAsphere(lens, 1, r.x0, r.y0, r.L, r.M, N, hit);
      ASSERT_EQ(met, found);
      if (!met) continue;
      EXPECT_NEAR(hit.x, x, 1e-10);
      EXPECT_NEAR(hit.y, y, 1e-10);
      EXPECT_NEAR(hit.z, z, 1e-10);
      // The normal is the sag's: perpendicular to the surface's slope in r.
      const double rr = std::hypot(hit.x, hit.y);
      if (rr > 0) {
        const double h = 1e-6;
        const double dzdr = (SagOf(shape, rr + h) - SagOf(shape, rr - h)) / (2 * h);
        const double radial = (hit.nx * hit.x + hit.ny * hit.y) / rr;
        EXPECT_NEAR(radial / hit.nz, -dzdr, 1e-7);
      }
      EXPECT_NEAR(hit.nx * hit.nx + hit.ny * hit.ny + hit.nz * hit.nz, 1, 1e-15);
    }
  }
}

// A ray beyond an ellipsoid's reach, or past a conic's rim without a polynomial to catch it,
// misses the surface: the trace says so at that surface.
TEST(IntersectAsphere, ARayBeyondTheSurfacesZoneMissesIt) {
  const Shape prolate{0.1, 0.5, {}};  // reach 1 / sqrt(1.5 * 0.01) = 8.16
  LensSystem lens = OneSurface(prolate);
  ExactRay ray;
  ray.exactY[0] = 9;
  ray.exactN[0] = 1;
  TraceExactRay(lens, lens.nMiddle, ray);
  EXPECT_EQ(ray.traceResult, 1);
  ray = {};
  ray.exactY[0] = 8;
  ray.exactN[0] = 1;
  TraceExactRay(lens, lens.nMiddle, ray);
  EXPECT_EQ(ray.traceResult, 0);
}

// An ellipsoid of eccentricity 1/n from air into glass of index n (k = -1/n^2) brings a
// parallel beam to one point, its far focus at n R / (n - 1) from the vertex: every ray, at
// every height, meets the axis there; and its Seidel spherical aberration is 0, where the
// sphere's is not.
TEST(ConicSurface, TheCartesianEllipsoidFocusesAParallelBeamPerfectly) {
  const double n = 1.6, R = 20;
  LensSystem lens = MakeLens(kInfiniteDistance, 0.01, {{1 / R, n * R / (n - 1), 8, n, 0}});
  lens.clrad[0] = 0.01;
  SetSurfaceShape(lens, 1, -1 / (n * n), {});
  for (const double h : {0.5, 2.0, 5.0, 7.5}) {
    ExactRay ray;
    ray.exactY[0] = h;
    ray.exactN[0] = 1;
    TraceExactRay(lens, lens.nMiddle, ray);
    ASSERT_EQ(ray.traceResult, 0);
    EXPECT_NEAR(ray.exactY[2], 0, 1e-12 * R) << h;
  }
  const ImagedSystem imaged = ImageSystem(lens);
  ASSERT_EQ(imaged.stops.check.status, ParaxialStatus::kOk);
  EXPECT_NEAR(imaged.lens.separation[1], n * R / (n - 1), 1e-9);
  const SeidelCoefficients seidel = ComputeSeidelCoefficients(imaged);
  LensSystem sphere = lens;
  SetSurfaceShape(sphere, 1, 0, {});
  const SeidelCoefficients spherical = ComputeSeidelCoefficients(ImageSystem(sphere));
  EXPECT_GT(std::fabs(spherical.sums[kSeidelSpherical]), 1e-4);
  EXPECT_NEAR(seidel.sums[kSeidelSpherical], 0,
              1e-12 * std::fabs(spherical.sums[kSeidelSpherical]));
  // The shape changes the spherical aberration and its stop-shifted terms, not the Petzval sum.
  EXPECT_EQ(seidel.sums[kSeidelPetzval], spherical.sums[kSeidelPetzval]);
}

// With an r^2 term the paraxial optics sees the vertex sphere of curvature c + 2 a2.
TEST(ConicSurface, AnRSquaredTermIsPartOfTheVertexCurvature) {
  LensSystem withTerm = MakeLens(kInfiniteDistance, 0.01, {{0.01, 3, 8, 1.5, 60}, {-0.01, 90, 8}});
  SetSurfaceShape(withTerm, 1, 0, {0.002});
  const LensSystem vertex =
      MakeLens(kInfiniteDistance, 0.01, {{0.014, 3, 8, 1.5, 60}, {-0.01, 90, 8}});
  EXPECT_NEAR(ImageSystem(withTerm).lens.separation[2], ImageSystem(vertex).lens.separation[2],
              1e-9);
}

// The batched trace of a system with aspheres gives the single-ray trace's points and
// directions, and optical paths that are the sums of index times the distance between the
// points, on one thread and on several.
TEST(BatchTrace, AnAsphericSystemTracesAsTheSingleRayTrace) {
  LensSystem lens = MakeLens(
      kInfiniteDistance, 0.1,
      {{1 / 30.0, 5, 12, 1.6, 50}, {-1 / 80.0, 2, 12}, {1 / 40.0, 4, 10, 1.5, 60}, {0, 40, 10}});
  SetSurfaceShape(lens, 1, -0.7, {0, -2e-6, 1e-9});
  SetSurfaceShape(lens, 3, 0.3, {});
  lens.separation[0] = 5;  // the rays start on a plane 5 before surface 1
  const int count = 6000;
  RayBatch rays(count);
  std::vector<ExactRay> singles(count);
  for (int i = 0; i < count; ++i) {
    ExactRay& ray = singles[i];
    // Within the clear radii, where the surfaces do not cross.
    ray.exactX[0] = 6 * std::sin(0.37 * i);
    ray.exactY[0] = 6 * std::cos(0.91 * i);
    ray.exactL[0] = 0.02 * std::sin(1.3 * i);
    ray.exactM[0] = 0.1 * std::cos(0.2 * i);
    ray.exactN[0] = std::sqrt(1 - ray.exactL[0] * ray.exactL[0] - ray.exactM[0] * ray.exactM[0]);
    rays.x[i] = ray.exactX[0], rays.y[i] = ray.exactY[0], rays.z[i] = 0;
    rays.l[i] = ray.exactL[0], rays.m[i] = ray.exactM[0], rays.n[i] = ray.exactN[0];
    TraceExactRay(lens, lens.nMiddle, ray);
  }
  for (const int threads : {1, 4}) {
    RayBatch batch = rays;
    TraceExactBatch(lens, lens.nMiddle, batch, {.opticalPath = true, .threads = threads});
    int arrived = 0, failed = 0;
    for (int i = 0; i < count; ++i) {
      const ExactRay& one = singles[i];
      ASSERT_EQ(batch.traceResult[i], one.traceResult) << i;
      const RayHit hit = ImagePlaneHit(
          RayArrays{batch.x.data(), batch.y.data(), batch.z.data(), batch.l.data(), batch.m.data(),
                    batch.n.data(), batch.traceResult.data(), nullptr, batch.size()},
          i, lens.lastSurface);
      const RayHit expected = ImagePlaneHit(one, lens.lastSurface);
      EXPECT_EQ(hit.outcome, expected.outcome);
      EXPECT_EQ(hit.x, expected.x);
      EXPECT_EQ(hit.y, expected.y);
      if (one.traceResult != 0) {
        ++failed;
        continue;
      }
      ++arrived;
      const int image = lens.lastSurface + 1;
      EXPECT_EQ(batch.l[i], one.exactL[image - 1]);
      EXPECT_EQ(batch.n[i], one.exactN[image - 1]);
      double path = 0, z = 0;
      for (int k = 1; k <= image; ++k) {
        const double zk = z + lens.separation[k - 1] - one.exactZ[k - 1] + one.exactZ[k];
        const double dx = one.exactX[k] - one.exactX[k - 1], dy = one.exactY[k] - one.exactY[k - 1];
        const double dz = lens.separation[k - 1] + one.exactZ[k] - one.exactZ[k - 1];
        path += lens.nMiddle[k - 1] * std::sqrt(dx * dx + dy * dy + dz * dz);
        z = zk;
      }
      EXPECT_NEAR(batch.opticalPath[i], path, 1e-9 * path) << i;
    }
    EXPECT_GT(arrived, count / 2);
    EXPECT_EQ(arrived + failed, count);
  }
}

// Scaling a lens scales its surfaces: the sag of the scaled surface at k r is k times the sag
// at r.
TEST(ScaleLens, KeepsTheShapeOfEachSurface) {
  LensSystem lens = OneSurface({0.02, -0.6, {1e-4, 1e-5, -2e-8, 3e-11}});
  LensSystem scaled = lens;
  ASSERT_TRUE(ScaleLens(scaled, 2.5));
  for (const double r : {1.0, 4.0, 7.0}) {
    EXPECT_NEAR(SurfaceSag(scaled, 1, 2.5 * r * 2.5 * r).z, 2.5 * SurfaceSag(lens, 1, r * r).z,
                1e-12);
  }
  EXPECT_EQ(scaled.conic[1], -0.6);
  EXPECT_TRUE(IsAspheric(scaled, 1));
}

}  // namespace
}  // namespace lumivane
