#include "core/optimize/glass_boundary.h"

#include <cmath>

namespace lumivane {
namespace {

// The mean of the vertices: inside, as the hexagon is convex.
constexpr GlassPoint BoundaryCentre() {
  GlassPoint sum{0.0, 0.0};
  for (const GlassPoint& p : glassBoundary) {
    sum.abbe += p.abbe;
    sum.nd += p.nd;
  }
  return {sum.abbe / kBoundaryEdges, sum.nd / kBoundaryEdges};
}

// An edge line formed as slope times V plus intercept misses even its own vertices' indices by a
// few roundings (about 1e-16), which would put four of the six vertex glasses outside.  A glass
// this close to a line is on it.
constexpr double kOnEdgeLine = 1.0E-12;

// Halving the step 60 times brings the last inside point on the segment to within rounding.
constexpr int kBisections = 60;

// The inside point of the segment from `inside` to `outside` nearest to `outside`.
GlassPoint LastInsidePoint(GlassPoint inside, GlassPoint outside) {
  for (int step = 0; step < kBisections; ++step) {
    const GlassPoint middle{(inside.abbe + outside.abbe) / 2, (inside.nd + outside.nd) / 2};
    if (GlassInsideBoundary(middle.nd, middle.abbe))
      inside = middle;
    else
      outside = middle;
  }
  return inside;
}

}  // namespace

double LineValue(double x1, double y1, double x2, double y2, double x) {
  const double d = x2 - x1;
  if (d == 0) return y2;
  return ((y2 - y1) / d) * x + (y1 * x2 - y2 * x1) / d;
}

bool GlassInsideBoundary(double nd, double abbe) {
  for (int e = 1; e <= kBoundaryEdges; ++e) {
    const GlassPoint p = EdgeStart(e);
    const GlassPoint q = EdgeEnd(e);
    const double d = nd - LineValue(p.abbe, p.nd, q.abbe, q.nd, abbe);
    if (LowerEdge(e) ? d < -kOnEdgeLine : d > kOnEdgeLine) return false;
  }
  // A value that is not a number fails no comparison: it is no glass.
  return std::isfinite(nd) && std::isfinite(abbe);
}

double SignOf(double x) {
  if (x == 0 || std::isnan(x)) return 0.0;
  return x / std::fabs(x);
}

void ClampGlassToEdge(double va, double na, double vb, double nb, double candidateAbbe,
                      double candidateNd, double& abbe, double& nd) {
  if (vb - va == 0) return;
  const double m1 = (nb - na) / (vb - va);  // the edge line n = m1 V + b1
  const double b1 = (na * vb - nb * va) / (vb - va);
  if (abbe - candidateAbbe == 0) {
    nd = m1 * abbe + b1;
    return;
  }
  // The path line n = m2 V + b2 through the glass and the candidate.
  const double m2 = (nd - candidateNd) / (abbe - candidateAbbe);
  const double b2 = (candidateNd * abbe - nd * candidateAbbe) / (abbe - candidateAbbe);
  if (m1 - m2 == 0) return;
  abbe = (b2 - b1) / (m1 - m2);
  nd = (m1 * b2 - m2 * b1) / (m1 - m2);
}

void MoveGlassWithinBoundary(double candidateAbbe, double candidateNd, double& abbe, double& nd) {
  const GlassPoint old{abbe, nd};
  bool selected = false;
  for (int e = 1; e <= kBoundaryEdges; ++e) {
    const GlassPoint p = EdgeStart(e);
    const GlassPoint q = EdgeEnd(e);
    // The candidate must lie in the wedge seen from the glass between the rays to the edge's
    // two vertices: clockwise of the first, counter-clockwise of the second.
    const double s1 =
        SignOf(p.abbe - abbe) * (candidateNd - LineValue(p.abbe, p.nd, abbe, nd, candidateAbbe));
    if (!(s1 < 0)) continue;
    const double s2 =
        SignOf(q.abbe - abbe) * (candidateNd - LineValue(q.abbe, q.nd, abbe, nd, candidateAbbe));
    if (!(s2 > 0)) continue;
    selected = true;
    const double d = candidateNd - LineValue(p.abbe, p.nd, q.abbe, q.nd, candidateAbbe);
    if (LowerEdge(e) ? d >= 0 : d <= 0) {
      abbe = candidateAbbe;
      nd = candidateNd;
    } else {
      ClampGlassToEdge(p.abbe, p.nd, q.abbe, q.nd, candidateAbbe, candidateNd, abbe, nd);
    }
  }
  const bool startedInside = GlassInsideBoundary(old.nd, old.abbe);
  const GlassPoint candidate{candidateAbbe, candidateNd};
  if (!selected && startedInside) {
    // The candidate lies on the ray towards a vertex, where no wedge takes it; with the glass
    // right above or below a vertex (an index that varies alone at a vertex's Abbe value) that is
    // every step along the index.  The glass still goes to the candidate, or as far towards it
    // as the region reaches.
    if (GlassInsideBoundary(candidateNd, candidateAbbe)) {
      abbe = candidateAbbe;
      nd = candidateNd;
      return;
    }
    if (std::isfinite(candidateNd) && std::isfinite(candidateAbbe)) {
      const GlassPoint inside = LastInsidePoint(old, candidate);
      abbe = inside.abbe;
      nd = inside.nd;
    }
    return;
  }
  if (GlassInsideBoundary(nd, abbe)) return;
  // A crossing point a rounding step beyond its edge line, or a glass that was outside before.
  const GlassPoint from = startedInside ? old : BoundaryCentre();
  const GlassPoint to = std::isfinite(nd) && std::isfinite(abbe) ? GlassPoint{abbe, nd} : old;
  const GlassPoint inside = LastInsidePoint(from, to);
  abbe = inside.abbe;
  nd = inside.nd;
}

}  // namespace lumivane
