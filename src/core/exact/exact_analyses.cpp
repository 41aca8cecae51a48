#include "core/exact/exact_analyses.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumivane {
namespace {

// The three lines in the order the tables trace them: d, C, F.
constexpr WavelengthBand kTableBands[3] = {WavelengthBand::kMiddle, WavelengthBand::kLong,
                                           WavelengthBand::kShort};
constexpr int kFanBlocks[3] = {kFanBlockD, kFanBlockC, kFanBlockF};

// Height of the close rays of the near-axis zone and of the astigmatism foci, as a fraction of
// the pupil radius: small enough to be paraxial, large enough to keep the differences exact.
constexpr double kCloseRayFraction = 0.0001;

// Axial crossing of a meridional ray after a successful trace, or the marker of a failed one.
double MeridionalCrossing(const ExactRay& ray, int last) {
  if (ray.traceResult != 0) return FailureMarker(ray.traceResult);
  return AxialCrossing(ray.exactY[last + 1], ray.exactM[last], ray.exactN[last]);
}

}  // namespace

LsaTable ComputeLsa(LensSystem& lens, const EntrancePupil& pupil, ExactRay& ray) {
  const int last = lens.lastSurface;
  const bool atInfinity = ObjectAtInfinityBySign(lens);
  ObjectSurfaceMove move(lens, atInfinity, pupil.entrancePupilPos);
  const double RE = pupil.entrancePupilRadius;
  LsaTable table;
  ZoneTable* const columns[3] = {&table.lsaD, &table.lsaC, &table.lsaF};
  for (int k = 0; k <= 10; ++k) {
    const double y = k == 0 ? kCloseRayFraction * RE : RE * k / 10.0;
    SetUpStartRay(lens, atInfinity, pupil.entrancePupilPos, 0.0, 0.0, y, ray);
    for (int band = 0; band < 3; ++band) {
      TraceExactRay(lens, IndexArray(lens, kTableBands[band]), ray);
      (*columns[band])[k] = MeridionalCrossing(ray, last);
    }
  }
  return table;
}

void ComputeRayFan(LensSystem& lens, const EntrancePupil& pupil, double f, char fanDirection,
                   ExactRay& ray, ImagePoints& points) {
  const int last = lens.lastSurface;
  const bool atInfinity = ObjectAtInfinityByMagnitude(lens);
  ObjectSurfaceMove move(lens, atInfinity, pupil.entrancePupilPos);
  const double RE = pupil.entrancePupilRadius;
  const bool tangential = fanDirection == 't';

  // Traces the ray through pupil point (px, py) at the three lines into offset `slot` of each
  // block.
  auto traceAtAllLines = [&](double px, double py, int slot) {
    SetUpStartRay(lens, atInfinity, pupil.entrancePupilPos, f, px, py, ray);
    for (int band = 0; band < 3; ++band) {
      TraceExactRay(lens, IndexArray(lens, kTableBands[band]), ray);
      StoreImagePoint(ray, last, kFanBlocks[band] + slot, points);
    }
  };

  traceAtAllLines(0.0, 0.0, kFanReferenceSlot);
  for (int k = 1; k <= 10; ++k) {
    const double h = k / 10.0;
    if (tangential)
      traceAtAllLines(0.0, RE * h, kFanReferenceSlot + k);
    else
      traceAtAllLines(RE * h, 0.0, kFanReferenceSlot + k);
  }
  if (tangential) {
    for (int k = 1; k <= 10; ++k) traceAtAllLines(0.0, RE * (k - 11) / 10.0, k);
  }
}

AstigmatismTable ComputeAstigmatism(LensSystem& lens, const EntrancePupil& pupil, ExactRay& ray) {
  const int last = lens.lastSurface;
  const bool atInfinity = ObjectAtInfinityBySign(lens);
  ObjectSurfaceMove move(lens, atInfinity, pupil.entrancePupilPos);
  const double LE = pupil.entrancePupilPos;
  const double hc = kCloseRayFraction * pupil.entrancePupilRadius;
  AstigmatismTable table;
  for (int k = 0; k <= 10; ++k) {
    const double f = k / 10.0;
    double& tangential = table.tangentialFocus[k];
    double& sagittal = table.sagittalFocus[k];
    tangential = sagittal = 0.0;

    SetUpStartRay(lens, atInfinity, LE, f, 0.0, 0.0, ray);
    TraceExactRay(lens, lens.nd, ray);
    const bool chiefArrived = ray.traceResult == 0;
    double yC = 0, sC = 0;  // chief-ray image height and slope
    if (chiefArrived) {
      yC = ray.exactY[last + 1];
      sC = ray.exactM[last] / ray.exactN[last];
    } else {
      tangential = sagittal = FailureMarker(ray.traceResult);
    }

    SetUpStartRay(lens, atInfinity, LE, f, 0.0, hc, ray);
    TraceExactRay(lens, lens.nd, ray);
    const bool tangentialArrived = ray.traceResult == 0;
    double yT = 0, sT = 0;
    if (tangentialArrived) {
      yT = ray.exactY[last + 1];
      sT = ray.exactM[last] / ray.exactN[last];
    } else {
      tangential = FailureMarker(ray.traceResult);
    }

    // The sagittal close ray crosses the meridional plane at its own focus; the chief ray
    // plays no part.
    SetUpStartRay(lens, atInfinity, LE, f, hc, 0.0, ray);
    TraceExactRay(lens, lens.nd, ray);
    if (ray.traceResult == 0)
      sagittal = AxialCrossing(ray.exactX[last + 1], ray.exactL[last], ray.exactN[last]);
    else
      sagittal = FailureMarker(ray.traceResult);

    // Where the close tangential ray crosses the chief ray, from the image plane.
    if (chiefArrived && tangentialArrived) tangential = DistanceQuotient(yT - yC, sC - sT);
  }
  return table;
}

ZoneTable ComputeDistortion(LensSystem& lens, const EntrancePupil& pupil, ExactRay& ray) {
  const int last = lens.lastSurface;
  const bool atInfinity = ObjectAtInfinityBySign(lens);
  const double paraxialImageSize = lens.clrad[last + 1];
  ObjectSurfaceMove move(lens, atInfinity, pupil.entrancePupilPos);
  ZoneTable distortionPercent{};
  for (int k = 0; k <= 10; ++k) {
    const double f = k / 10.0;
    SetUpStartRay(lens, atInfinity, pupil.entrancePupilPos, f, 0.0, 0.0, ray);
    TraceExactRay(lens, lens.nd, ray);
    double& cell = distortionPercent[k];
    if (ray.traceResult != 0) {
      cell = FailureMarker(ray.traceResult);
    } else if (k == 0) {
      cell = 0.0;
    } else {
      const double realHeight = ray.exactY[last + 1];
      const double paraxialHeight = paraxialImageSize * f;
      if (paraxialHeight != 0.0)
        cell = (realHeight / paraxialHeight - 1.0) * 100.0;
      else
        cell = realHeight == 0.0 ? 0.0 : std::numeric_limits<double>::quiet_NaN();
    }
  }
  return distortionPercent;
}

PupilPoint SpotPupilPoint(double entrancePupilRadius, int ringCount, int ring, int ray) {
  const int raysOnRing = 2 * ring - 1;
  const double r = entrancePupilRadius * raysOnRing / (2.0 * ringCount);
  const double theta = (2 * ray - 1) * kPi / (2.0 * raysOnRing);
  return {r * std::sin(theta), r * std::cos(theta)};
}

SpotStatistics ComputeSpotDiagram(LensSystem& lens, const EntrancePupil& pupil, double f,
                                  int ringCount, WavelengthBand band, ExactRay& ray,
                                  ImagePoints& points) {
  const int last = lens.lastSurface;
  const int R = std::clamp(ringCount, 1, kMaxRings);
  const bool atInfinity = ObjectAtInfinityByMagnitude(lens);
  ObjectSurfaceMove move(lens, atInfinity, pupil.entrancePupilPos);
  const SurfaceArray& indexSet = IndexArray(lens, band);
  SpotStatistics spot;
  int n = 0;
  for (int i = 1; i <= R; ++i) {
    for (int j = 1; j <= 2 * i - 1; ++j) {
      ++n;
      const PupilPoint point = SpotPupilPoint(pupil.entrancePupilRadius, R, i, j);
      SetUpStartRay(lens, atInfinity, pupil.entrancePupilPos, f, point.px, point.py, ray);
      TraceExactRay(lens, indexSet, ray);
      StoreImagePoint(ray, last, n, points);
      if (ray.traceResult != 0) continue;
      const double x = points.imagePointX[n], y = points.imagePointY[n];
      spot.spotSumY += y;
      spot.spotSumY2 += y * y;
      spot.spotSumX2 += x * x;
    }
  }
  move.Restore();
  spot.rayCount = n;
  const double launched = static_cast<double>(R) * R;
  spot.spotCentreY = spot.spotSumY / launched;
  // The mean square about the centre; round-off can leave it a hair below 0 for a point image.
  const double meanSquare =
      (spot.spotSumX2 + spot.spotSumY2) / launched - spot.spotCentreY * spot.spotCentreY;
  spot.spotRms = std::sqrt(std::max(0.0, meanSquare));
  return spot;
}

}  // namespace lumivane
