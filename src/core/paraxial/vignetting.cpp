#include "core/paraxial/vignetting.h"

#include <algorithm>
#include <cmath>

namespace lumivane {
namespace {

constexpr int kStrips = 50;
constexpr double kTrialSlope = 0.1;

struct Projection {
  double radius = 0;
  double displacement = 0;
  bool unbounded = false;
};

// The common area of the bounded projections, over the area of the smallest, summed in strips
// parallel to the meridional plane; the beam is symmetric about it, so each strip counts twice.
void SumCommonArea(const LensSystem& lens, Vignetting& result) {
  const int n = lens.lastSurface;
  double rMin = kNoLimitRatio;
  bool any = false;
  for (int j = 1; j <= n; ++j) {
    if (result.unbounded[j]) continue;
    any = true;
    // A later equal radius does not replace an earlier one.
    rMin = std::min(rMin, std::fabs(result.projectedRadius[j]));
  }
  result.factorDefined = any;
  if (!any) return;
  if (rMin == 0) {  // a closed opening passes nothing
    result.vignettingFactor = 0;
    return;
  }
  const double step = rMin / kStrips;
  double area = 0;
  for (int k = 0; k < kStrips; ++k) {
    const double x = (k + 0.5) * step;
    double upper = kNoLimitRatio;
    double lower = -kNoLimitRatio;
    for (int j = 1; j <= n; ++j) {
      if (result.unbounded[j]) continue;
      const double r = result.projectedRadius[j];
      const double w = std::sqrt(std::max(0.0, r * r - x * x));
      upper = std::min(upper, result.projectedDisplacement[j] + w);
      lower = std::max(lower, result.projectedDisplacement[j] - w);
    }
    if (lower < upper) area += (upper - lower) * 2 * step;
  }
  result.vignettingFactor = area / (kPi * rMin * rMin);
}

}  // namespace

Vignetting ComputeVignetting(const ImagedSystem& imaged) {
  Vignetting result;
  const LensSystem& lens = imaged.lens;
  result.lastSurface = lens.lastSurface;
  result.stops = imaged.stops;
  result.check = CheckAperture(lens, result.stops);
  if (result.check.status != ParaxialStatus::kOk) return result;
  const StopsAndPupils& stops = result.stops;
  const int n = lens.lastSurface;
  ParaxialWork work;
  SetUpReducedData(lens, work);
  const bool atInfinity = ObjectAtInfinityBySign(lens);
  const double s0 = lens.separation[0];  // object distance before surface 1
  const double h = lens.clrad[0];        // object height
  const double le = stops.entrancePupilPos;
  const double fieldAngle = stops.chiefU[0];
  // With the entrance pupil at infinity (a beam telecentric in object space) its radius is an
  // angle, so every opening is projected as the angles it subtends at the top of the object:
  // the limits of the plane projection divided by the distance s0 + LE of that plane.
  const bool angular = !atInfinity && std::fabs(le) > kInfinity;

  // Projection of an opening imaged to position L (from surface 1) with radius M.  For an
  // object at infinity the projection runs parallel to the chief ray; otherwise it is central,
  // from the top of the object, s0 before surface 1.
  auto project = [&](double l, double m) {
    Projection p;
    if (atInfinity) {
      p.displacement = (le - l) * fieldAngle;
      p.radius = m;
    } else if (s0 + l == 0) {
      p.unbounded = true;  // the opening is imaged onto the object plane itself
    } else if (angular) {
      p.displacement = -h / (s0 + l);
      p.radius = m / (s0 + l);
    } else {
      p.displacement = h * (l - le) / (s0 + l);
      p.radius = m * (s0 + le) / (s0 + l);
    }
    return p;
  };

  for (int j = 1; j <= n; ++j) {
    Projection p;
    if (j == 1) {
      p = project(0, lens.clrad[1]);
    } else if (j == stops.apertureStop) {
      p.radius = stops.entrancePupilRadius;
    } else {
      // Image the opening of surface j into object space with a ray from its centre.
      work.rayY[j] = 0;
      work.rayNu[j] = kTrialSlope * lens.nMiddle[j];
      TraceBackward(lens, work, j, 1);
      const double y1 = work.rayY[1];
      const double u0 = work.rayU[0];
      const double nuRim = lens.clrad[j] * work.rayNu[j];
      if (u0 != 0) {
        p = project(-y1 / u0, nuRim / work.rayNu[0]);
      } else if (!atInfinity && y1 != 0) {
        // Imaged to infinity: as L and M grow together, M / (s0 + L) tends to
        // -clrad * nu_j / (nd0 * y1) and the displacement to h (to 0 as an angle).
        const double angularRadius = -nuRim / (lens.nMiddle[0] * y1);
        p.displacement = angular ? 0.0 : h;
        p.radius = angular ? angularRadius : angularRadius * (s0 + le);
      } else {
        p.unbounded = true;
      }
    }
    result.projectedRadius[j] = p.radius;
    result.projectedDisplacement[j] = p.displacement;
    result.unbounded[j] = p.unbounded || !std::isfinite(p.radius) || !std::isfinite(p.displacement);
  }
  SumCommonArea(lens, result);
  return result;
}

}  // namespace lumivane
