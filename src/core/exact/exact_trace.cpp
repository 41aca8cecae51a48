#include "core/exact/exact_trace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/lens/surface_shape.h"
#include "core/paraxial/imaged_system.h"

namespace lumivane {

namespace {

// The most Newton steps onto an aspheric surface, and how close they come: a step of less than
// this (in lens units along the ray) ends the search.
constexpr int kAsphereSteps = 40;
constexpr double kAsphereTolerance = 1e-12;

}  // namespace

bool IntersectAsphere(const LensSystem& lens, int k, double x0, double y0, double L, double M,
                      double N, SurfaceHit& hit) {
  const double c = lens.curv[k];
  const double k1 = 1 + lens.conic[k];
  // The conic alone in closed form: c (x^2 + y^2 + (1 + k) z^2) - 2 z = 0 along the ray from
  // the vertex plane, A s^2 - 2 B s + H = 0, the root nearest the vertex plane.
  const double A = c * (L * L + M * M + k1 * N * N);
  const double B = N - (L * x0 + M * y0) * c;
  const double H = (x0 * x0 + y0 * y0) * c;
  const double D = B * B - A * H;
  const bool polynomial = HasPolynomialTerms(lens, k);
  double s = 0;
  if (D >= 0) {
    const double denominator = B + std::sqrt(D);
    s = denominator == 0.0 ? 0.0 : H / denominator;
  } else if (!polynomial) {
    return false;
  }
  if (!polynomial) {
    // The conic alone: the closed form is the point, the gradient of the quadric its normal,
    // (-c x, -c y, 1 - (1 + k) c z) made of unit length.
    const double x = x0 + L * s, y = y0 + M * s, z = N * s;
    if (!std::isfinite(s) || !(1 - k1 * c * c * (x * x + y * y) >= 0) || c * k1 * z > 1.0)
      return false;
    const double nx = -c * x, ny = -c * y, nz = 1 - k1 * c * z;
    const double norm = std::sqrt(nx * nx + ny * ny + nz * nz);
    hit = {s, x, y, z, nx / norm, ny / norm, nz / norm};
    return true;
  }
  // Newton's steps on g(s) = z(s) - sag(r(s)^2) from there, the polynomial terms with it.
  SagValue sag;
  double x = x0 + L * s, y = y0 + M * s;
  bool converged = false;
  for (int step = 0; step < kAsphereSteps; ++step) {
    x = x0 + L * s;
    y = y0 + M * s;
    sag = SurfaceSag(lens, k, x * x + y * y);
    if (!sag.valid || !std::isfinite(sag.slope)) return false;
    const double g = N * s - sag.z;
    const double dg = N - 2 * sag.slope * (x * L + y * M);
    if (!(dg != 0) || !std::isfinite(dg)) return false;
    const double delta = g / dg;
    s -= delta;
    if (std::fabs(delta) <= kAsphereTolerance * (1 + std::fabs(s))) {
      converged = true;
      break;
    }
  }
  if (!converged || !std::isfinite(s)) return false;
  x = x0 + L * s;
  y = y0 + M * s;
  sag = SurfaceSag(lens, k, x * x + y * y);
  if (!sag.valid || !std::isfinite(sag.slope)) return false;
  // The conic's far sheet (or the far half of an ellipsoid) is no part of the surface.
  if (c * k1 * sag.z > 1.0) return false;
  hit.s = s;
  hit.x = x;
  hit.y = y;
  hit.z = N * s;
  const double nx = -2 * x * sag.slope, ny = -2 * y * sag.slope;
  const double norm = std::sqrt(nx * nx + ny * ny + 1);
  hit.nx = nx / norm;
  hit.ny = ny / norm;
  hit.nz = 1 / norm;
  return true;
}

void TraceExactRay(const LensSystem& lens, const SurfaceArray& indexSet, ExactRay& ray) {
  const int last = std::clamp<int>(lens.lastSurface, 0, kMaxLastSurface);
  // Surfaces 1..last refract; surface last+1 is the image surface, where the ray is only
  // intersected.
  for (int k = 1; k <= last + 1; ++k) {
    const double X = ray.exactX[k - 1];
    const double Y = ray.exactY[k - 1];
    const double Z = ray.exactZ[k - 1];
    const double L = ray.exactL[k - 1];
    const double M = ray.exactM[k - 1];
    const double N = ray.exactN[k - 1];
    const double c = lens.curv[k];

    // A ray running parallel to the vertex plane never reaches it.
    if (N == 0.0) {
      ray.traceResult = static_cast<int16_t>(k);
      return;
    }
    // Transfer to the vertex plane of surface k.
    const double t = (lens.separation[k - 1] - Z) / N;
    const double x0 = X + L * t;
    const double y0 = Y + M * t;
    if (IsAspheric(lens, k)) {
      // A conic or an asphere: the point by its own intersection, the normal from the sag.
      SurfaceHit hit;
      if (!std::isfinite(t) || !IntersectAsphere(lens, k, x0, y0, L, M, N, hit)) {
        ray.traceResult = static_cast<int16_t>(k);
        return;
      }
      ray.exactX[k] = hit.x;
      ray.exactY[k] = hit.y;
      ray.exactZ[k] = hit.z;
      if (k == last + 1) break;
      const double cosI = L * hit.nx + M * hit.ny + N * hit.nz;
      const double mu = indexSet[k - 1] / indexSet[k];
      const double Q = 1.0 - mu * mu * (1.0 - cosI * cosI);
      if (!(Q >= 0.0)) {
        ray.traceResult = static_cast<int16_t>(-k);
        return;
      }
      const double g = std::sqrt(Q) - mu * cosI;
      ray.exactL[k] = L * mu + g * hit.nx;
      ray.exactM[k] = M * mu + g * hit.ny;
      ray.exactN[k] = N * mu + g * hit.nz;
      continue;
    }
    const double B = N - (L * x0 + M * y0) * c;
    const double H = (x0 * x0 + y0 * y0) * c;
    const double D = B * B - c * H;
    // D < 0: the line passes by the sphere.  The negated test also refuses numbers that have
    // stopped being finite, which no later surface could use.
    if (!(D >= 0.0) || !std::isfinite(t)) {
      ray.traceResult = static_cast<int16_t>(k);
      return;
    }
    const double cosI = std::sqrt(D);  // cosine of the angle of incidence
    // Distance along the ray from the vertex plane to the surface, the root nearest the
    // vertex.  B + cosI is 0 only with H = 0, when the vertex-plane point lies on the surface.
    const double denominator = B + cosI;
    const double s = denominator == 0.0 ? 0.0 : H / denominator;
    const double z = N * s;
    // A lens surface is at most the hemisphere about its vertex: a ray that meets the sphere
    // only beyond it (c z > 1, where the normal turns back) misses the surface, whatever the
    // clear radius says.
    if (c * z > 1.0) {
      ray.traceResult = static_cast<int16_t>(k);
      return;
    }
    ray.exactX[k] = L * s + x0;
    ray.exactY[k] = M * s + y0;
    ray.exactZ[k] = z;
    if (k == last + 1) break;

    const double mu = indexSet[k - 1] / indexSet[k];
    const double Q = 1.0 - mu * mu * (1.0 - cosI * cosI);
    // Q < 0: beyond the critical angle.  An index of 0 makes Q undefined; such a surface
    // cannot pass the ray either and is reported the same way.
    if (!(Q >= 0.0)) {
      ray.traceResult = static_cast<int16_t>(-k);
      return;
    }
    const double cosIPrime = std::sqrt(Q);  // cosine of the angle of refraction
    const double g = cosIPrime - mu * cosI;
    // Snell's law in vector form about the normal (-cX, -cY, 1 - cZ).
    ray.exactL[k] = L * mu - g * c * ray.exactX[k];
    ray.exactM[k] = M * mu - g * c * ray.exactY[k];
    ray.exactN[k] = N * mu - (c * ray.exactZ[k] - 1.0) * g;
  }
  ray.traceResult = 0;
}

RayOutcome OutcomeOf(int16_t traceResult) {
  if (traceResult > 0) return RayOutcome::kMissed;
  if (traceResult < 0) return RayOutcome::kReflected;
  return RayOutcome::kReached;
}

RayHit ImagePlaneHit(const ExactRay& ray, int lastSurface) {
  const int image = std::clamp(lastSurface, 0, kMaxLastSurface) + 1;
  if (ray.traceResult != 0)
    return {OutcomeOf(ray.traceResult), std::abs(ray.traceResult), 0.0, 0.0};
  return {RayOutcome::kReached, image, ray.exactX[image], ray.exactY[image]};
}

double MarkedValue(RayOutcome outcome, double value) {
  switch (outcome) {
    case RayOutcome::kMissed:
      return missMarker;
    case RayOutcome::kReflected:
      return tirMarker;
    case RayOutcome::kReached:
      break;
  }
  return value;
}

WavelengthBand BandOfLetter(char wavelengthLetter) {
  switch (wavelengthLetter) {
    case 's':
      return WavelengthBand::kShort;
    case 'l':
      return WavelengthBand::kLong;
    default:
      return WavelengthBand::kMiddle;
  }
}

LensSystem LensForTrace(const LensSystem& lens, bool objectAtInfinity, double entrancePupilPos) {
  LensSystem traced = lens;
  if (objectAtInfinity) traced.separation[0] = -entrancePupilPos;
  return traced;
}

LensSystem LensForTrace(const ImagedSystem& imaged, bool objectAtInfinity) {
  LensSystem traced = LensForTrace(imaged.lens, objectAtInfinity, imaged.pupil.entrancePupilPos);
  const int last = traced.lastSurface;
  if (imaged.lens.focusShift != 0 && last >= 0 && last <= kMaxLastSurface)
    traced.separation[last] += imaged.lens.focusShift;
  return traced;
}

void SetUpStartRay(const LensSystem& lens, bool objectAtInfinity, double entrancePupilPos, double f,
                   double px, double py, ExactRay& ray) {
  ray.exactZ[0] = 0.0;
  if (objectAtInfinity) {
    const double alpha = std::atan(f * lens.clrad[0]);  // the field angle
    ray.exactX[0] = px;
    ray.exactY[0] = py;
    ray.exactL[0] = 0.0;
    ray.exactM[0] = std::sin(alpha);
    ray.exactN[0] = std::cos(alpha);
    return;
  }
  const double y0 = f * lens.clrad[0];
  // Axial distance from the object surface to the entrance pupil.
  const double Dp = lens.separation[0] + entrancePupilPos;
  // Light travels towards +z.  When the pupil lies to the left of the object point (Dp < 0: a
  // virtual object, or a virtual pupil beyond the object) the ray runs along the same line
  // the other way, from the pupil point through the object point.
  const double length = std::sqrt(Dp * Dp + (py - y0) * (py - y0) + px * px);
  const double D = Dp < 0.0 ? -length : length;
  ray.exactX[0] = 0.0;
  ray.exactY[0] = y0;
  if (D == 0.0) {
    ray.exactL[0] = ray.exactM[0] = ray.exactN[0] = 0.0;
    return;
  }
  ray.exactL[0] = px / D;
  ray.exactM[0] = (py - y0) / D;
  ray.exactN[0] = Dp / D;
}

double DistanceQuotient(double numerator, double denominator) {
  if (denominator == 0.0) return numerator == 0.0 ? 0.0 : kInfiniteDistance;
  return numerator / denominator;
}

double AxialCrossing(double height, double cosine, double zCosine) {
  return DistanceQuotient(-height * zCosine, cosine);
}

}  // namespace lumivane
