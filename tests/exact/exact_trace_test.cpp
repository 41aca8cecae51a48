#include "core/exact/exact_trace.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/lens/lens_builder.h"

namespace lumivane {
namespace {

// Round-off of a dozen double operations per surface on values of order 1..100.
constexpr double kTight = 1e-12;

// A sentinel that no trace writes: entries that must stay unwritten keep it.
constexpr double kUnwritten = 777.0;

ExactRay StartRay(double x, double y, double l, double m) {
  ExactRay ray;
  for (auto* a : {&ray.exactX, &ray.exactY, &ray.exactZ, &ray.exactL, &ray.exactM, &ray.exactN})
    a->fill(kUnwritten);
  ray.exactX[0] = x;
  ray.exactY[0] = y;
  ray.exactZ[0] = 0;
  ray.exactL[0] = l;
  ray.exactM[0] = m;
  ray.exactN[0] = std::sqrt(1 - l * l - m * m);
  return ray;
}

// A Cooke triplet (f about 50), finite object 200 in front.  The trace reads no clear radius.
LensSystem Triplet() {
  return MakeLens(200, 0,
                  {{1 / 21.48, 2.0, 0, 1.6201},
                   {-1 / 124.1, 5.26, 0},
                   {-1 / 19.1, 1.25, 0, 1.6034},
                   {1 / 22.0, 4.69, 0},
                   {1 / 328.9, 2.25, 0, 1.6201},
                   {-1 / 16.7, 43.0, 0}});
}

TEST(TraceExactRay, AxialRayStaysOnTheAxis) {
  const LensSystem lens = Triplet();
  ExactRay ray = StartRay(0, 0, 0, 0);
  TraceExactRay(lens, lens.nd, ray);
  ASSERT_EQ(ray.traceResult, 0);
  for (int i = 1; i <= lens.lastSurface + 1; ++i) {
    EXPECT_EQ(ray.exactX[i], 0) << i;
    EXPECT_EQ(ray.exactY[i], 0) << i;
    EXPECT_EQ(ray.exactZ[i], 0) << i;
  }
  for (int i = 1; i <= lens.lastSurface; ++i) {
    EXPECT_EQ(ray.exactL[i], 0) << i;
    EXPECT_EQ(ray.exactM[i], 0) << i;
    EXPECT_DOUBLE_EQ(ray.exactN[i], 1) << i;
  }
  // The image surface gets a point but no direction.
  EXPECT_EQ(ray.exactL[lens.lastSurface + 1], kUnwritten);
}

// A plane surface refracts by Snell's law about the axis: the tangential components scale by
// n/n' and the new z cosine is cos of the refracted angle, sqrt(1 - (n/n')^2 sin^2).
TEST(TraceExactRay, PlaneSurfaceObeysSnell) {
  struct Case {
    double n, nPrime, l, m;
  };
  const Case cases[] = {
      {1.0, 1.5, 0.1, 0.2}, {1.5, 1.0, -0.3, 0.25}, {1.0, 1.7, 0.0, -0.6}, {1.33, 1.0, 0.4, 0.0}};
  for (const Case& c : cases) {
    const LensSystem lens = MakeLens(10, 0, {{0, 5, 0, c.nPrime}}, c.n);
    ExactRay ray = StartRay(1.0, -2.0, c.l, c.m);
    TraceExactRay(lens, lens.nd, ray);
    ASSERT_EQ(ray.traceResult, 0);
    const double n0 = ray.exactN[0];
    const double mu = c.n / c.nPrime;
    EXPECT_NEAR(ray.exactX[1], 1.0 + c.l * 10 / n0, kTight);
    EXPECT_NEAR(ray.exactY[1], -2.0 + c.m * 10 / n0, kTight);
    EXPECT_EQ(ray.exactZ[1], 0);
    EXPECT_NEAR(ray.exactL[1], mu * c.l, kTight);
    EXPECT_NEAR(ray.exactM[1], mu * c.m, kTight);
    const double sinSquared = 1 - n0 * n0;
    EXPECT_NEAR(ray.exactN[1], std::sqrt(1 - mu * mu * sinSquared), kTight);
    // The image plane lies 5 behind: a straight transfer.
    EXPECT_NEAR(ray.exactY[2], ray.exactY[1] + 5 * ray.exactM[1] / ray.exactN[1], kTight);
    EXPECT_EQ(ray.exactZ[2], 0);
  }
}

TEST(TraceExactRay, EqualIndicesDoNotDeviate) {
  for (double curv : {0.2, -0.05, 0.0, 1.0 / 3}) {
    const LensSystem lens = MakeLens(4, 0, {{curv, 7, 0, 1.5}}, 1.5);
    ExactRay ray = StartRay(0.3, 0.5, 0.05, -0.1);
    TraceExactRay(lens, lens.nd, ray);
    ASSERT_EQ(ray.traceResult, 0) << curv;
    EXPECT_NEAR(ray.exactL[1], ray.exactL[0], kTight) << curv;
    EXPECT_NEAR(ray.exactM[1], ray.exactM[0], kTight) << curv;
    EXPECT_NEAR(ray.exactN[1], ray.exactN[0], kTight) << curv;
  }
}

// A sphere of radius 10 reaches no higher than 10 from the axis: a ray parallel to the axis at
// height 12 misses it, one at height 5 meets it although the clear radius is only 1.
TEST(TraceExactRay, MissOnlyBeyondTheSphereNotBeyondTheClearRadius) {
  const LensSystem lens = MakeLens(10, 0, {{0, 10, 0}, {0.1, 30, 1.0, 1.5}});

  ExactRay miss = StartRay(0, 12, 0, 0);
  TraceExactRay(lens, lens.nd, miss);
  EXPECT_EQ(miss.traceResult, 2);
  EXPECT_DOUBLE_EQ(miss.exactY[1], 12);  // surface 1 was traced
  EXPECT_EQ(miss.exactY[2], kUnwritten);
  EXPECT_EQ(miss.exactZ[2], kUnwritten);

  ExactRay hit = StartRay(0, 5, 0, 0);
  TraceExactRay(lens, lens.nd, hit);
  EXPECT_EQ(hit.traceResult, 0);
  // The sag of a sphere of radius 10 at height 5: 10 - sqrt(100 - 25).
  EXPECT_NEAR(hit.exactZ[2], 10 - std::sqrt(75.0), kTight);
}

// A lens surface reaches at most the hemisphere about its vertex, so a ray that meets the
// sphere only on its far half misses the surface, however large the clear radius (here 40,
// four times the radius 10).  Each case is a ray towards a chosen point Q of the sphere of
// radius 10, from a start point from which Q is the first point of the sphere along the ray
// (the exit from the ball for the concave surface): Q at 95 degrees from the vertex seen from
// the centre, or 80 degrees for its near-half twin.  The far-half rays miss, with nothing of
// surface 1 written; the near-half twins meet it at Q.
TEST(TraceExactRay, ASphereMetOnlyBeyondItsHemisphereIsMissed) {
  struct Case {
    const char* name;
    double curv;
    double objectDistance;  // the start point lies this far before the vertex plane
    double startY;
    double angle;  // of Q from the vertex, seen from the centre of curvature, degrees
    bool misses;
  };
  const Case cases[] = {
      // From beside the rim (12 > 10 from the axis) on the vertex plane, down onto the ball.
      {"convex, far half", 0.1, 0, 12, 95, true},
      {"convex, near half", 0.1, 0, 12, 80, false},
      // From inside the ball behind its centre (the object 15 before the concave vertex),
      // steeply out through its side.
      {"concave, far half", -0.1, 15, 0, 95, true},
      {"concave, near half", -0.1, 15, 0, 80, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LensSystem lens = MakeLens(c.objectDistance, 0, {{c.curv, 30, 40, 1.5}});
    const double R = 1 / c.curv, angle = c.angle * std::acos(-1.0) / 180;
    // Q in the frame of surface 1: the centre is at z = R.
    const double qy = std::fabs(R) * std::sin(angle), qz = R - R * std::cos(angle);
    const double dy = qy - c.startY, dz = qz + c.objectDistance, length = std::hypot(dy, dz);
    ExactRay ray = StartRay(0, c.startY, 0, dy / length);
    TraceExactRay(lens, lens.nd, ray);
    if (c.misses) {
      EXPECT_GT(c.curv * qz, 1) << "Q lies on the far half";
      EXPECT_EQ(ray.traceResult, 1);
      EXPECT_EQ(ray.exactZ[1], kUnwritten);
      EXPECT_EQ(ray.exactY[2], kUnwritten);
    } else {
      EXPECT_EQ(ray.traceResult, 0);
      EXPECT_NEAR(ray.exactY[1], qy, 1e-9);
      EXPECT_NEAR(ray.exactZ[1], qz, 1e-9);
    }
  }
}

// From glass of index 1.5 into air the critical angle has sine 1/1.5; a ray at sine 0.8 is
// reflected at surface 2, and the point where it met surface 2 is still written.
TEST(TraceExactRay, TotalInternalReflectionWritesThePoint) {
  const LensSystem lens = MakeLens(1, 0, {{0, 2, 0, 1.5}, {0, 3, 0, 1.0}, {0, 3, 0, 1.5}}, 1.5);
  ExactRay ray = StartRay(0, 0, 0, 0.8);
  TraceExactRay(lens, lens.nd, ray);
  EXPECT_EQ(ray.traceResult, -2);
  const double slope = 0.8 / 0.6;
  EXPECT_NEAR(ray.exactY[2], 3 * slope, kTight);
  EXPECT_EQ(ray.exactZ[2], 0);
  EXPECT_EQ(ray.exactM[2], kUnwritten);
  EXPECT_EQ(ray.exactY[3], kUnwritten);

  // Just inside the critical angle the ray passes, grazing.
  ExactRay passes = StartRay(0, 0, 0, 0.66);
  TraceExactRay(lens, lens.nd, passes);
  EXPECT_EQ(passes.traceResult, 0);
}

TEST(TraceExactRay, SingleSurfaceThenImage) {
  const LensSystem lens = MakeLens(20, 0, {{0.05, 60, 0, 1.5}});
  ExactRay ray = StartRay(0, 1, 0, 0);
  TraceExactRay(lens, lens.nd, ray);
  ASSERT_EQ(ray.traceResult, 0);
  // The image point is the straight transfer from surface 1 to the plane 60 - Z1 further on.
  const double t = (60 - ray.exactZ[1]) / ray.exactN[1];
  EXPECT_NEAR(ray.exactY[2], ray.exactY[1] + ray.exactM[1] * t, kTight);
  EXPECT_EQ(ray.exactZ[2], 0);
  EXPECT_EQ(ray.exactY[3], kUnwritten);
}

// The skew ray against a solution from first principles: the intersection with the sphere of
// centre (0, 0, R) as the root of |P + t d - C|^2 = R^2 nearest the vertex, then Snell's law
// n' d' = n d + (n' cos I' - n cos I) u with u the unit normal pointing along the light.
TEST(TraceExactRay, SkewRayMatchesRaySphereIntersection) {
  struct Case {
    double curv, n, nPrime;
  };
  const Case cases[] = {{0.04, 1.0, 1.62}, {-0.06, 1.0, 1.5}, {0.08, 1.7, 1.0}, {-0.03, 1.5, 1.0}};
  for (const Case& c : cases) {
    const LensSystem lens = MakeLens(15, 0, {{c.curv, 40, 0, c.nPrime}}, c.n);
    ExactRay ray = StartRay(2.0, -3.0, 0.07, 0.12);
    TraceExactRay(lens, lens.nd, ray);
    ASSERT_EQ(ray.traceResult, 0) << c.curv;

    const double R = 1 / c.curv;
    // Start point in the frame of surface 1: z = -15.
    const double p[3] = {2.0, -3.0, -15.0};
    const double d[3] = {ray.exactL[0], ray.exactM[0], ray.exactN[0]};
    const double w[3] = {p[0], p[1], p[2] - R};  // P - C
    const double b = d[0] * w[0] + d[1] * w[1] + d[2] * w[2];
    const double cc = w[0] * w[0] + w[1] * w[1] + w[2] * w[2] - R * R;
    const double root = std::sqrt(b * b - cc);
    const double t1 = -b - root, t2 = -b + root;
    // The intersection on the cap through the vertex has |z| < |R|.
    const double tHit = std::fabs(p[2] + t1 * d[2]) < std::fabs(R) ? t1 : t2;
    const double hit[3] = {p[0] + tHit * d[0], p[1] + tHit * d[1], p[2] + tHit * d[2]};
    EXPECT_NEAR(ray.exactX[1], hit[0], 1e-11) << c.curv;
    EXPECT_NEAR(ray.exactY[1], hit[1], 1e-11) << c.curv;
    EXPECT_NEAR(ray.exactZ[1], hit[2], 1e-11) << c.curv;

    double u[3] = {hit[0] / R * -1, hit[1] / R * -1, (R - hit[2]) / R};  // (C - P)/R
    double cosI = u[0] * d[0] + u[1] * d[1] + u[2] * d[2];
    if (cosI < 0) {
      for (double& x : u) x = -x;
      cosI = -cosI;
    }
    const double mu = c.n / c.nPrime;
    const double cosIPrime = std::sqrt(1 - mu * mu * (1 - cosI * cosI));
    const double g = cosIPrime - mu * cosI;
    EXPECT_NEAR(ray.exactL[1], mu * d[0] + g * u[0], kTight) << c.curv;
    EXPECT_NEAR(ray.exactM[1], mu * d[1] + g * u[1], kTight) << c.curv;
    EXPECT_NEAR(ray.exactN[1], mu * d[2] + g * u[2], kTight) << c.curv;
    const double norm = ray.exactL[1] * ray.exactL[1] + ray.exactM[1] * ray.exactM[1] +
                        ray.exactN[1] * ray.exactN[1];
    EXPECT_NEAR(norm, 1.0, kTight) << c.curv;
  }
}

TEST(TraceExactRay, DegenerateStartsReportAMissWithoutStopping) {
  LensSystem lens = Triplet();
  // No z component: the ray never reaches surface 1.
  ExactRay sideways = StartRay(0, 0, 0, 0);
  sideways.exactM[0] = 1;
  sideways.exactN[0] = 0;
  TraceExactRay(lens, lens.nd, sideways);
  EXPECT_EQ(sideways.traceResult, 1);
  EXPECT_EQ(sideways.exactY[1], kUnwritten);

  // The object surface alone: the ray is carried to the image surface 1 and nothing refracts.
  const LensSystem bare = MakeLens(10, 0, {});
  ExactRay ray = StartRay(0, 1, 0, 0.6);
  TraceExactRay(bare, bare.nd, ray);
  EXPECT_EQ(ray.traceResult, 0);
  EXPECT_NEAR(ray.exactY[1], 1 + 10 * 0.6 / 0.8, kTight);
  EXPECT_EQ(ray.exactL[1], kUnwritten);

  // An index of 0 cannot pass the ray: reported at that surface, not traced on with nonsense.
  SetGlass(lens, 3, 0, lens.abbe[3]);
  ExactRay off = StartRay(0, 1, 0, 0.01);
  TraceExactRay(lens, lens.nd, off);
  EXPECT_EQ(off.traceResult, -3);
}

}  // namespace
}  // namespace lumivane
