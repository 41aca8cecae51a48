/*
 * Measures the f-number of the real image-space cone from the direction cosines of traced rays,
 * separately for the tangential and sagittal directions. TraceWorkingFNumbers runs FNumberAlong
 * once per direction, which sends symmetric pairs of rays through ImageCosine. A result of 0 means
 * that no pair was usable, and the two accessors at the end then fall back to the reference's
 * workingFNumber.
 */
#include "core/wave/working_f_number.h"

#include <cmath>

namespace lumivane {
namespace {

// The image-space direction cosine, across (x) or in the meridional plane (y), of the ray
// through the relative pupil point (px, py); false for a ray that fails.
bool ImageCosine(const LensSystem& lens, const SurfaceArray& index, bool objectAtInfinity,
                 double pupilPos, double pupilRadius, double field, double px, double py,
                 bool across, double& cosine) {
  ExactRay ray;
  SetUpStartRay(lens, objectAtInfinity, pupilPos, field, px * pupilRadius, py * pupilRadius, ray);
  TraceExactRay(lens, index, ray);
  if (ray.traceResult != 0) return false;
  const int last = lens.lastSurface;
  const double l = ray.exactL[last], m = ray.exactM[last], n = ray.exactN[last];
  const double length = std::sqrt(l * l + m * m + n * n);
  if (!(length > 0)) return false;
  // Dividing by the length gives a true cosine even if the traced direction is not exactly of unit
  // length.
  cosine = (across ? l : m) / length;
  return std::isfinite(cosine);
}

// 1 / (n |c(+a) - c(-a)| / a) over the symmetric pair of pupil points at a = 1, 3/4, 1/2,
// 1/4, the first that passes.
double FNumberAlong(const LensSystem& lens, const SurfaceArray& index, bool objectAtInfinity,
                    double pupilPos, double pupilRadius, double field, bool across) {
  // The magnitude keeps the span, and so the f-number, positive when the index is negative.
  const double imageIndex = std::fabs(index[lens.lastSurface]);
  // Starts at the rim and moves inward when either ray of a pair fails, since the difference needs
  // both.
  for (const double a : {1.0, 0.75, 0.5, 0.25}) {
    double plus = 0, minus = 0;
    if (!ImageCosine(lens, index, objectAtInfinity, pupilPos, pupilRadius, field, across ? a : 0,
                     across ? 0 : a, across, plus) ||
        !ImageCosine(lens, index, objectAtInfinity, pupilPos, pupilRadius, field, across ? -a : 0,
                     across ? 0 : -a, across, minus))
      continue;
    // Dividing by a scales a smaller pair up to the full pupil. In index 1, cosines of +-0.125 at
    // a = 1 give a span of 0.25 and f-number 4; +-0.0625 at a = 0.5 give the same.
    const double span = imageIndex * std::fabs(plus - minus) / a;
    // A zero span, or one so small that its reciprocal overflows, moves on to the next pair.
    if (span > 0 && std::isfinite(1 / span)) return 1 / span;
  }
  return 0;
}

}  // namespace

RealFNumbers TraceWorkingFNumbers(const LensSystem& traceLens, const SurfaceArray& index,
                                  bool objectAtInfinity, double pupilPos, double pupilRadius,
                                  double fieldFraction) {
  RealFNumbers f;
  // The last argument is the `across` flag: false puts the pair along y, the meridional direction,
  // and true along x.
  f.tangential =
      FNumberAlong(traceLens, index, objectAtInfinity, pupilPos, pupilRadius, fieldFraction, false);
  f.sagittal =
      FNumberAlong(traceLens, index, objectAtInfinity, pupilPos, pupilRadius, fieldFraction, true);
  return f;
}

// The comparison with 0 catches the value FNumberAlong returns when every pair failed, so callers
// can divide by the result as long as workingFNumber itself is not 0.
double TangentialFNumber(const WaveReference& reference) {
  return reference.tangentialFNumber > 0 ? reference.tangentialFNumber : reference.workingFNumber;
}

double SagittalFNumber(const WaveReference& reference) {
  return reference.sagittalFNumber > 0 ? reference.sagittalFNumber : reference.workingFNumber;
}

}  // namespace lumivane
