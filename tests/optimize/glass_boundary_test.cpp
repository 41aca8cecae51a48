#include "core/optimize/glass_boundary.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lumivane {
namespace {

TEST(LineValue, EvaluatesTheLineThroughTwoPoints) {
  // The line through (1, 2) and (3, 6) is y = 2x: exact in binary at these points.
  EXPECT_DOUBLE_EQ(LineValue(1, 2, 3, 6, 5), 10.0);
  EXPECT_DOUBLE_EQ(LineValue(3, 6, 1, 2, -1), -2.0);
  // Equal x: the second y.
  EXPECT_EQ(LineValue(2, 1, 2, 7, 9), 7.0);
}

struct GlassCase {
  double nd;
  double abbe;
  bool inside;
  const char* what;
};

const GlassCase kGlasses[] = {
    {1.0, 0.0, false, "air: at V = 0 edge 1 lies above nd = 1.6"},
    {1.5168, 64.17, true, "a crown"},
    {1.6200, 36.37, false, "below edge 2"},
    {1.9, 30.0, false, "above edge 4"},
    {1.7, 56.0, true, "a dense crown"},
    // Near P1, edge 1 lies at nd 1.48833 and edge 6 at 1.49534 for V = 70.
    {1.49, 70.0, true, "in the corner at P1"},
    {1.487, 70.0, false, "under the corner at P1"},
    {1.50, 70.0, false, "over the corner at P1"},
    {1.60, 80.0, false, "right of edge 6"},
    {1.62, 20.0, false, "left of edge 3"},
};

TEST(GlassInsideBoundary, SortsGlassesOfTheMap) {
  for (const GlassCase& c : kGlasses)
    EXPECT_EQ(GlassInsideBoundary(c.nd, c.abbe), c.inside) << c.what;
}

TEST(GlassInsideBoundary, PointsOnEveryEdgeLineCountAsInside) {
  // The vertices are catalogue glasses (P1 is nd 1.48749, V 70.41) and lie on two edge lines.
  for (const GlassPoint& p : glassBoundary)
    EXPECT_TRUE(GlassInsideBoundary(p.nd, p.abbe)) << "vertex (" << p.abbe << ", " << p.nd << ")";
  for (int e = 1; e <= kBoundaryEdges; ++e) {
    const GlassPoint p = EdgeStart(e);
    const GlassPoint q = EdgeEnd(e);
    // A point a third of the way along the edge, on its line by LineValue's own arithmetic.
    const double v = p.abbe + (q.abbe - p.abbe) / 3;
    const double n = LineValue(p.abbe, p.nd, q.abbe, q.nd, v);
    EXPECT_TRUE(GlassInsideBoundary(n, v)) << "edge " << e;
    // 1e-6 in nd across the edge is far beyond rounding (1e-15) and leaves the region.
    const double outward = LowerEdge(e) ? -1e-6 : 1e-6;
    EXPECT_FALSE(GlassInsideBoundary(n + outward, v)) << "edge " << e;
  }
}

TEST(SignOf, GivesTheSignAndZeroForZero) {
  EXPECT_EQ(SignOf(3.5), 1.0);
  EXPECT_EQ(SignOf(-1e-30), -1.0);
  EXPECT_EQ(SignOf(0.0), 0.0);
}

TEST(ClampGlassToEdge, StopsWhereThePathCrossesTheEdgeLine) {
  // Edge y = x through (0, 0) and (2, 2); path from (1, 3) to (1, -1)... vertical: n = V.
  double v = 1, n = 3;
  ClampGlassToEdge(0, 0, 2, 2, 1, -1, v, n);
  EXPECT_DOUBLE_EQ(v, 1.0);
  EXPECT_DOUBLE_EQ(n, 1.0);
  // Path from (0, 2) to (2, 0), the line n = 2 - V: crosses n = V at (1, 1).
  v = 0, n = 2;
  ClampGlassToEdge(0, 0, 2, 2, 2, 0, v, n);
  EXPECT_DOUBLE_EQ(v, 1.0);
  EXPECT_DOUBLE_EQ(n, 1.0);
}

TEST(ClampGlassToEdge, ParallelPathLeavesTheGlassWhereItIs) {
  double v = 0, n = 1;
  ClampGlassToEdge(0, 0, 2, 2, 3, 4, v, n);  // path slope 1, like the edge
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(n, 1.0);
}

// Edge 1 as the line n = m V + b, computed independently of the code under test.
double EdgeOneAt(double v) {
  const GlassPoint p = glassBoundary[0], q = glassBoundary[1];
  return p.nd + (q.nd - p.nd) * (v - p.abbe) / (q.abbe - p.abbe);
}

TEST(MoveGlassWithinBoundary, AcceptsACandidateInside) {
  double v = 64.17, n = 1.5168;
  MoveGlassWithinBoundary(60.0, 1.55, v, n);
  EXPECT_EQ(v, 60.0);
  EXPECT_EQ(n, 1.55);
}

TEST(MoveGlassWithinBoundary, IndexAloneLeavingThroughEdgeOneStopsOnTheEdge) {
  // The Abbe value stays and the index becomes the edge's value there.
  double v = 60.0, n = 1.56;
  MoveGlassWithinBoundary(60.0, 1.40, v, n);
  EXPECT_EQ(v, 60.0);
  EXPECT_NEAR(n, EdgeOneAt(60.0), 1e-12);  // a few roundings of values near 1.5
  EXPECT_TRUE(GlassInsideBoundary(n, v));
}

TEST(MoveGlassWithinBoundary, BothValuesLeavingThroughEdgeOneFollowTheStraightPath) {
  const double v0 = 60.0, n0 = 1.56, vc = 66.0, nc = 1.40;
  double v = v0, n = n0;
  MoveGlassWithinBoundary(vc, nc, v, n);
  // On edge 1 between P1 and P2 ...
  EXPECT_NEAR(n, EdgeOneAt(v), 1e-12);
  EXPECT_GT(v, glassBoundary[1].abbe);
  EXPECT_LT(v, glassBoundary[0].abbe);
  // ... and on the path from the old glass to the candidate: the cross product vanishes.
  EXPECT_NEAR((v - v0) * (nc - n0) - (n - n0) * (vc - v0), 0.0, 1e-10);
  EXPECT_TRUE(GlassInsideBoundary(n, v));
}

TEST(MoveGlassWithinBoundary, NeverLeavesAGlassOutside) {
  // Candidates all round the region, from glasses inside, on an edge and outside.
  const GlassPoint starts[] = {{64.17, 1.5168},
                               {47.4, 1.66},
                               {EdgeStart(2).abbe, 1.6},
                               {60.0, EdgeOneAt(60.0)},
                               {40.0, 1.9}};
  for (const GlassPoint& start : starts) {
    for (int k = 0; k < 72; ++k) {
      const double angle = k * 5.0 * M_PI / 180.0;
      const double vc = start.abbe + 40.0 * std::cos(angle);
      const double nc = start.nd + 0.4 * std::sin(angle);
      double v = start.abbe, n = start.nd;
      MoveGlassWithinBoundary(vc, nc, v, n);
      EXPECT_TRUE(GlassInsideBoundary(n, v))
          << "from (" << start.abbe << ", " << start.nd << ") towards " << k * 5 << " degrees";
    }
  }
}

TEST(MoveGlassWithinBoundary, AnIndexAloneMovesAtAVertexAbbeValue) {
  // The glass stands right above P2, so every index-only candidate lies on the vertical ray to
  // P2, where the wedge tests of edges 1 and 2 take no side.  It must still move: to a candidate
  // inside, and to P2 itself (where the vertical path leaves the region) for one below it.
  struct Case {
    double candidateNd, expectedNd;
    const char* what;
  };
  const GlassPoint p2 = glassBoundary[1];
  const Case cases[] = {
      {1.58, 1.58, "down, staying inside"},
      {1.62, 1.62, "up, staying inside"},
      {1.0, p2.nd, "down through the vertex"},
  };
  for (const Case& c : cases) {
    double v = p2.abbe, n = 1.60;
    MoveGlassWithinBoundary(p2.abbe, c.candidateNd, v, n);
    EXPECT_EQ(v, p2.abbe) << c.what;
    // The bisection along the path ends within rounding of the vertex (1e-12 is generous).
    EXPECT_NEAR(n, c.expectedNd, 1e-12) << c.what;
    EXPECT_TRUE(GlassInsideBoundary(n, v)) << c.what;
  }
}

TEST(MoveGlassWithinBoundary, AGlassAtAVertexPushedOutwardsStays) {
  // From P1 every outward path leaves the region at once.
  for (const GlassPoint candidate : {GlassPoint{80.0, 1.48749}, GlassPoint{70.41, 1.3}}) {
    double v = glassBoundary[0].abbe, n = glassBoundary[0].nd;
    MoveGlassWithinBoundary(candidate.abbe, candidate.nd, v, n);
    // No further than the width the edge test allows a point on its line (1e-12).
    EXPECT_NEAR(v, glassBoundary[0].abbe, 1e-9);
    EXPECT_NEAR(n, glassBoundary[0].nd, 1e-9);
    EXPECT_TRUE(GlassInsideBoundary(n, v));
  }
}

}  // namespace
}  // namespace lumivane
