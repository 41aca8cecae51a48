#include "core/wave/encircled_energy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>

#include "core/exact/batch_trace.h"
#include "core/exact/exact_trace.h"
#include "core/wave/spot_rays.h"

namespace lumivane {
namespace {

// The rays of one band's spot: a ray through each point of the wavefront grid inside the
// pupil, each of weight `weight` where it reached the image plane.
struct BandSpot {
  WaveReference reference;
  RayCount rays;
};

BandSpot TraceSpot(const ImagedSystem& imaged, const WaveSettings& settings, double weight,
                   std::vector<SpotPoint>& points) {
  BandSpot result;
  // The reference alone (no pupil points): the checks, the pupil and the chief ray's image
  // point, as every wave-optics analysis finds them.
  result.reference = ComputeOpticalPathDifferences(imaged, settings, {}, {}).reference;
  const WaveReference& ref = result.reference;
  if (ref.status != WaveStatus::kOk) return result;
  const int n = std::clamp(settings.gridSize, kMinGridSize, kMaxGridSize);
  const double pupilPos = imaged.stops.entrancePupilPos;
  const LensSystem lens = LensForTrace(imaged, ref.objectAtInfinity);
  RayBatch rays = PupilGridRays(lens, ref.objectAtInfinity, pupilPos, ref.entrancePupilRadius,
                                settings.fieldFraction, n);
  const size_t count = rays.size();
  TraceExactBatch(lens, IndexArray(lens, settings.band), rays, {.threads = settings.threads});
  result.rays.traced = static_cast<int>(count);
  for (size_t k = 0; k < count; ++k) {
    if (rays.traceResult[k] != 0 || !std::isfinite(rays.x[k]) || !std::isfinite(rays.y[k])) {
      ++result.rays.failed;
      continue;
    }
    points.push_back({rays.x[k], rays.y[k], weight});
  }
  return result;
}

GeometricEncircledEnergy EncircleRays(const std::vector<SpotPoint>& points, SpotCentre centre,
                                      const WaveReference& reference) {
  GeometricEncircledEnergy result;
  result.reference = reference;
  result.centreKind = centre;
  double x = reference.chiefX, y = reference.chiefY;
  if (centre == SpotCentre::kCentroid) SpotCentroid(points, x, y);
  result.spot = EncircleSpot(points, x, y);
  result.radius80 = result.spot.RadiusHolding(kEncircledFraction);
  return result;
}

// The area of the part of the cell [0, a] x [0, b] (a, b >= 0) inside the circle of radius r
// about the origin.
double QuadrantArea(double a, double b, double r) {
  if (a <= 0 || b <= 0 || r <= 0) return 0;
  if (a * a + b * b <= r * r) return a * b;
  // Up to x = xb the circle stands above the cell's top b; beyond it the arc bounds the cell,
  // up to x = min(a, r).  G is the integral of sqrt(r^2 - x^2) from 0.
  auto G = [r](double x) {
    const double t = std::clamp(x / r, -1.0, 1.0);
    return 0.5 * (x * std::sqrt(std::max(0.0, r * r - x * x)) + r * r * std::asin(t));
  };
  const double xb = b < r ? std::sqrt(r * r - b * b) : 0;
  const double flat = std::min(xb, a);
  const double end = std::min(a, r);
  return b * flat + (end > flat ? G(end) - G(flat) : 0);
}

// The signed area of [0, x] x [0, y] inside the circle: the circle is symmetric in every
// quadrant, so any rectangle is a sum of four of these.
double CornerArea(double x, double y, double r) {
  const double sign = (x < 0) != (y < 0) ? -1 : 1;
  return sign * QuadrantArea(std::fabs(x), std::fabs(y), r);
}

// The area of the rectangle [x0, x1] x [y0, y1] inside the circle of radius r about the origin.
double RectangleArea(double x0, double x1, double y0, double y1, double r) {
  return CornerArea(x1, y1, r) - CornerArea(x0, y1, r) - CornerArea(x1, y0, r) +
         CornerArea(x0, y0, r);
}

// The PSF's cells ordered by distance from a centre, so that a circle's energy is the sum of
// the cells wholly inside it (a prefix of the order) and an area-weighted sum over those it
// cuts (a band of the order about its radius).  The cells are rectangles of the PSF's two
// sample spacings (they differ off the axis, where the tangential and sagittal f-numbers do);
// the centre and the radii are in lens units.
class CellOrder {
 public:
  CellOrder(const PointSpreadFunction& psf, double cx, double cy)
      : cx_(cx), cy_(cy), sx_(psf.sampleSpacingX), sy_(psf.sampleSpacingY) {
    const int m = psf.size;
    const size_t cells = static_cast<size_t>(m) * m;
    order_.resize(cells);
    std::iota(order_.begin(), order_.end(), size_t{0});
    distance_.resize(cells);
    for (size_t k = 0; k < cells; ++k) {
      distance_[k] = std::hypot(CellX(k, m), CellY(k, m));
      total_ += psf.intensity[k];
    }
    std::sort(order_.begin(), order_.end(),
              [&](size_t a, size_t b) { return distance_[a] < distance_[b]; });
    sorted_.resize(cells);
    prefix_.resize(cells + 1, 0.0);
    for (size_t k = 0; k < cells; ++k) {
      sorted_[k] = distance_[order_[k]];
      prefix_[k + 1] = prefix_[k] + psf.intensity[order_[k]];
    }
    m_ = m;
    intensity_ = &psf.intensity;
  }

  // The fraction of the energy within radius r.
  double Within(double r) const {
    if (!(total_ > 0) || !(r > 0)) return 0;
    // A cell whose centre is more than half its diagonal inside the circle lies wholly inside.
    const double halfDiagonal = std::hypot(sx_, sy_) / 2;
    const auto inner = std::upper_bound(sorted_.begin(), sorted_.end(), r - halfDiagonal);
    const auto outer = std::upper_bound(inner, sorted_.end(), r + halfDiagonal);
    const size_t first = static_cast<size_t>(inner - sorted_.begin());
    double energy = prefix_[first];
    for (size_t k = first; k < static_cast<size_t>(outer - sorted_.begin()); ++k) {
      const size_t cell = order_[k];
      const double x = CellX(cell, m_), y = CellY(cell, m_);
      energy += (*intensity_)[cell] *
                RectangleArea(x - sx_ / 2, x + sx_ / 2, y - sy_ / 2, y + sy_ / 2, r) / (sx_ * sy_);
    }
    return energy / total_;
  }

 private:
  // The centre of cell k from the circle's centre.
  double CellX(size_t k, int m) const { return (static_cast<double>(k % m) - m / 2) * sx_ - cx_; }
  double CellY(size_t k, int m) const { return (static_cast<double>(k / m) - m / 2) * sy_ - cy_; }

  double cx_, cy_, sx_, sy_;
  int m_ = 0;
  const std::vector<double>* intensity_ = nullptr;
  std::vector<size_t> order_;
  std::vector<double> distance_, sorted_, prefix_;
  double total_ = 0;
};

// The steps between the computed radii of a curve, in sample spacings: an eighth of a cell
// across the core of the image, where the curve climbs fastest, and a hundredth of the radius
// beyond, where it flattens (some 500 radii for 1024 samples across).
constexpr double kFinestStep = 0.125;
constexpr double kRelativeStep = 0.01;

}  // namespace

double AiryEncircledEnergy(double v) {
  if (!(v > 0)) return 0;
  if (!std::isfinite(v)) return 1;
  const double j0 = std::cyl_bessel_j(0.0, v), j1 = std::cyl_bessel_j(1.0, v);
  return 1 - j0 * j0 - j1 * j1;
}

double AiryRadiusHolding(double fraction) {
  if (!(fraction > 0)) return 0;
  if (!(fraction < 1)) return NAN;
  // 1 - EE falls as 2 / (pi v) far out: the bracket doubles until it holds the fraction.
  double lo = 0, hi = 4;
  while (AiryEncircledEnergy(hi) < fraction && hi < 1e12) lo = hi, hi *= 2;
  for (int k = 0; k < 100 && hi - lo > 1e-12 * hi; ++k) {
    const double mid = 0.5 * (lo + hi);
    (AiryEncircledEnergy(mid) < fraction ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

void SpotCentroid(const std::vector<SpotPoint>& points, double& x, double& y) {
  double weight = 0, sx = 0, sy = 0;
  for (const SpotPoint& p : points) {
    weight += p.weight;
    sx += p.weight * p.x;
    sy += p.weight * p.y;
  }
  x = weight > 0 ? sx / weight : 0;
  y = weight > 0 ? sy / weight : 0;
}

SpotEncircledEnergy EncircleSpot(const std::vector<SpotPoint>& points, double centreX,
                                 double centreY) {
  SpotEncircledEnergy spot;
  spot.centreX = centreX;
  spot.centreY = centreY;
  std::vector<std::pair<double, double>> rays;
  rays.reserve(points.size());
  double total = 0;
  for (const SpotPoint& p : points) {
    if (!(p.weight > 0)) continue;
    rays.push_back({std::hypot(p.x - centreX, p.y - centreY), p.weight});
    total += p.weight;
  }
  std::sort(rays.begin(), rays.end());
  double sum = 0;
  for (const auto& [distance, weight] : rays) {
    sum += weight;
    spot.distance.push_back(distance);
    spot.cumulative.push_back(sum / total);
  }
  // Rounding leaves the last a hair off 1.
  if (!spot.cumulative.empty()) spot.cumulative.back() = 1;
  return spot;
}

double SpotEncircledEnergy::FractionWithin(double r) const {
  const auto end = std::upper_bound(distance.begin(), distance.end(), r);
  return end == distance.begin() ? 0 : cumulative[end - distance.begin() - 1];
}

double SpotEncircledEnergy::RadiusHolding(double fraction) const {
  if (distance.empty()) return NAN;
  const auto at = std::lower_bound(cumulative.begin(), cumulative.end(), fraction);
  if (at == cumulative.end()) return distance.back();
  const size_t k = static_cast<size_t>(at - cumulative.begin());
  const double r0 = k == 0 ? 0 : distance[k - 1], c0 = k == 0 ? 0 : cumulative[k - 1];
  const double r1 = distance[k], c1 = cumulative[k];
  return c1 > c0 ? r0 + (fraction - c0) / (c1 - c0) * (r1 - r0) : r1;
}

GeometricEncircledEnergy ComputeGeometricEncircledEnergy(const ImagedSystem& imaged,
                                                         const WaveSettings& settings,
                                                         SpotCentre centre) {
  std::vector<SpotPoint> points;
  const BandSpot band = TraceSpot(imaged, settings, 1, points);
  GeometricEncircledEnergy result = EncircleRays(points, centre, band.reference);
  result.rays = band.rays;
  return result;
}

GeometricEncircledEnergy ComputePolychromaticGeometricEncircledEnergy(const ImagedSystem& imaged,
                                                                      const WaveSettings& settings,
                                                                      const BandWeights& weights,
                                                                      SpotCentre centre) {
  std::vector<SpotPoint> points;
  WaveReference middle;
  RayCount rays;
  for (int b = 0; b < 3; ++b) {
    WaveSettings one = settings;
    one.band = kAllBands[b];
    std::vector<SpotPoint> bandPoints;
    const BandSpot spot = TraceSpot(imaged, one, weights[b], bandPoints);
    if (kAllBands[b] == WavelengthBand::kMiddle) middle = spot.reference;
    // A band the analyses refuse refuses the whole spot; a band of no weight is not counted.
    if (spot.reference.status != WaveStatus::kOk) {
      GeometricEncircledEnergy refused;
      refused.reference = spot.reference;
      refused.centreKind = centre;
      return refused;
    }
    if (!(weights[b] > 0)) continue;
    rays += spot.rays;
    points.insert(points.end(), bandPoints.begin(), bandPoints.end());
  }
  GeometricEncircledEnergy result = EncircleRays(points, centre, middle);
  result.rays = rays;
  return result;
}

GeometricEncircledEnergy ComputePolychromaticGeometricEncircledEnergy(const ImagedSystem& imaged,
                                                                      const WaveSettings& settings,
                                                                      SpotCentre centre) {
  return ComputePolychromaticGeometricEncircledEnergy(imaged, settings, imaged.lens.bandWeights,
                                                      centre);
}

int EncircledEnergyPadding(int gridSize) {
  constexpr int kMostPoints = 1024;
  return std::clamp(kMostPoints / std::max(1, gridSize), 1, 8);
}

double PsfEnergyWithin(const PointSpreadFunction& psf, double centreX, double centreY, double r) {
  if (psf.size <= 0 || !(psf.sampleSpacingX > 0) || !(psf.sampleSpacingY > 0)) return 0;
  return CellOrder(psf, centreX, centreY).Within(r);
}

DiffractionEncircledEnergy ComputeDiffractionEncircledEnergy(const PointSpreadFunction& psf) {
  DiffractionEncircledEnergy result;
  result.reference = psf.reference;
  result.rays = psf.rays;
  result.sampleSpacing = std::max(psf.sampleSpacingX, psf.sampleSpacingY);
  const int m = psf.size;
  const double sx = psf.sampleSpacingX, sy = psf.sampleSpacingY;
  if (psf.reference.status != WaveStatus::kOk || m <= 0 || !(sx > 0) || !(sy > 0) ||
      psf.intensity.size() != static_cast<size_t>(m) * m)
    return result;
  // The centroid from the chief ray's image point at sample (m/2, m/2), in lens units.
  double total = 0, mx = 0, my = 0;
  for (int j = 0; j < m; ++j) {
    for (int i = 0; i < m; ++i) {
      const double value = psf.intensity[static_cast<size_t>(j) * m + i];
      total += value;
      mx += value * (i - m / 2);
      my += value * (j - m / 2);
    }
  }
  if (!(total > 0)) return result;
  const double cx = mx / total * sx, cy = my / total * sy;
  result.centreX = cx;
  result.centreY = cy;
  // The image spans cells -m/2 - 1/2 .. m/2 - 1/2 about the chief ray's point.
  const double reach = std::max(0.0, std::min({cx + (m / 2 + 0.5) * sx, (m / 2 - 0.5) * sx - cx,
                                               cy + (m / 2 + 0.5) * sy, (m / 2 - 0.5) * sy - cy}));
  result.reach = reach;
  const CellOrder cells(psf, cx, cy);
  // Steps in the finer of the two spacings.
  const double s = std::min(sx, sy);
  for (double r = 0;; r += std::max(kFinestStep * s, kRelativeStep * r)) {
    const double radius = std::min(r, reach);
    result.radius.push_back(radius);
    result.fraction.push_back(cells.Within(radius));
    if (radius >= reach) break;
  }
  // The 80 % radius: the first step that reaches it, then bisection on the cells themselves.
  for (size_t k = 1; k < result.fraction.size(); ++k) {
    if (result.fraction[k] < kEncircledFraction) continue;
    double lo = result.radius[k - 1], hi = result.radius[k];
    for (int n = 0; n < 40; ++n) {
      const double mid = 0.5 * (lo + hi);
      (cells.Within(mid) < kEncircledFraction ? lo : hi) = mid;
    }
    result.radius80 = 0.5 * (lo + hi);
    break;
  }
  return result;
}

double DiffractionEncircledEnergy::FractionWithin(double r) const {
  if (radius.empty() || !(r >= 0) || r > reach) return NAN;
  const auto at = std::upper_bound(radius.begin(), radius.end(), r);
  if (at == radius.end()) return fraction.back();
  const size_t k = static_cast<size_t>(at - radius.begin());
  const double t = (r - radius[k - 1]) / (radius[k] - radius[k - 1]);
  return fraction[k - 1] + t * (fraction[k] - fraction[k - 1]);
}

DiffractionEncircledEnergy ComputeDiffractionEncircledEnergy(const ImagedSystem& imaged,
                                                             const WaveSettings& settings) {
  const WavefrontMap map = ComputeWavefrontMap(imaged, settings);
  return ComputeDiffractionEncircledEnergy(ComputePsf(map, EncircledEnergyPadding(map.gridSize)));
}

EncircledEnergy ComputeEncircledEnergy(const ImagedSystem& imaged, const WaveSettings& settings) {
  EncircledEnergy result;
  result.settings = settings;
  result.geometric = ComputeGeometricEncircledEnergy(imaged, settings);
  result.diffraction = ComputeDiffractionEncircledEnergy(imaged, settings);
  const WaveReference& ref = result.diffraction.reference;
  result.lambdaN = ref.wavelength * ref.workingFNumber;
  return result;
}

double EncircledEnergyExtent(const EncircledEnergy& ee) {
  double extent = 0;
  if (!ee.geometric.spot.distance.empty()) extent = ee.geometric.spot.RadiusOfAll();
  if (std::isfinite(ee.diffraction.radius80))
    extent = std::max(extent, 2 * ee.diffraction.radius80);
  if (ee.lambdaN > 0 && std::isfinite(ee.lambdaN)) extent = std::max(extent, 3 * 1.22 * ee.lambdaN);
  return extent > 0 && std::isfinite(extent) ? extent : 1;
}

}  // namespace lumivane
