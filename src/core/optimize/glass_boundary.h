#pragma once
// The region of the glass map (Abbe value V across, index nd up) inside which the optimizer may
// move a glass: a fixed convex hexagon spanning the usual optical glasses.

#include <array>

namespace lumivane {

struct GlassPoint {
  double abbe;  // V
  double nd;
};

// The vertices P1..P6, clockwise with V to the right and nd upwards.  Edge e runs from vertex e
// to the next (edge 6 back to P1); edges 1 to 3 are the lower boundary, 4 to 6 the upper.
inline constexpr int kBoundaryEdges = 6;
inline constexpr std::array<GlassPoint, kBoundaryEdges> glassBoundary{{
    {70.41, 1.48749},
    {48.76, 1.53172},
    {30.07, 1.69895},
    {25.43, 1.80518},
    {46.38, 1.80318},
    {63.48, 1.62014},
}};

// The first and the second vertex of edge e (1..6).
constexpr GlassPoint EdgeStart(int e) { return glassBoundary[e - 1]; }
constexpr GlassPoint EdgeEnd(int e) { return glassBoundary[e % kBoundaryEdges]; }
// Edges 1 to 3 have the inside above them, edges 4 to 6 below.
constexpr bool LowerEdge(int e) { return e <= 3; }

// The value at x of the straight line through (x1, y1) and (x2, y2), formed as slope times x
// plus intercept; y2 when the two x are equal.
double LineValue(double x1, double y1, double x2, double y2, double x);

// True when the glass lies on or inside every edge line of the hexagon.
bool GlassInsideBoundary(double nd, double abbe);

// x / |x|; 0 for 0, so that a test that needs a side of a vertical line takes neither side.
double SignOf(double x);

// Moves the glass (abbe, nd) to where the straight path from it to the candidate
// (candidateAbbe, candidateNd) crosses the line of the edge (Va, na)-(Vb, nb).  A path parallel
// to the edge, or an edge with no slope, leaves the glass where it is.
void ClampGlassToEdge(double va, double na, double vb, double nb, double candidateAbbe,
                      double candidateNd, double& abbe, double& nd);

// Moves the glass (abbe, nd) towards the candidate, stopping on the boundary where the path
// leaves it.  The result is always inside: a glass that starts outside (edited after its flag
// was set) is brought in along the line to the middle of the region.  A glass on the boundary
// pushed outwards stays where it is.
void MoveGlassWithinBoundary(double candidateAbbe, double candidateNd, double& abbe, double& nd);

}  // namespace lumivane
