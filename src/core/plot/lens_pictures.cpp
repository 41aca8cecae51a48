#include "core/plot/lens_pictures.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/exact/exact_trace.h"
#include "core/lens/surface_shape.h"
#include "core/paraxial/paraxial_core.h"
#include "core/plot/picture_parts.h"

namespace lumivane {
namespace {

// The smallest and largest coordinates of everything drawn in a picture.
struct Bounds {
  double xLo = INFINITY, xHi = -INFINITY, yLo = INFINITY, yHi = -INFINITY;
  void Add(PlotPoint p) {
    xLo = std::min(xLo, p.x), xHi = std::max(xHi, p.x);
    yLo = std::min(yLo, p.y), yHi = std::max(yHi, p.y);
  }
};

// A value of a ray that arrived that can be drawn: finite and no infinite distance.
bool Drawable(double value) { return std::isfinite(value) && std::fabs(value) < kInfinity; }

// An axis over the data.  An equal-scale picture keeps the range tight (the renderer widens
// one of the two to its frame anyway); the others end on a nice tick.
Axis DataAxis(const std::string& label, double lo, double hi, bool tight) {
  if (!tight) return NiceAxis(label, lo, hi);
  Axis axis = NiceAxis(label, lo, hi);
  if (std::isfinite(lo) && std::isfinite(hi) && lo < hi) {
    axis.lo = lo;
    axis.hi = hi;
    axis.ticks = TicksWithin(lo, hi);
  }
  return axis;
}

// A range an axis keeps whatever the data, such as the relative pupil height or field.
struct FixedRange {
  double lo, hi;
};

// Axes around everything in the picture, with `margin` of each range added on both sides;
// an axis given a fixed range keeps it.
void FitAxes(Picture& picture, const std::string& xLabel, const std::string& yLabel, double margin,
             std::optional<FixedRange> fixedX = {}, std::optional<FixedRange> fixedY = {}) {
  Bounds bounds;
  for (const Series& series : picture.series)
    for (PlotPoint p : series.points) bounds.Add(p);
  for (const FilledPolygon& polygon : picture.polygons)
    for (PlotPoint p : polygon.vertices) bounds.Add(p);
  for (const PlotCircle& circle : picture.circles) {
    bounds.Add({circle.centre.x - circle.radius, circle.centre.y - circle.radius});
    bounds.Add({circle.centre.x + circle.radius, circle.centre.y + circle.radius});
  }
  const double dx = (bounds.xHi - bounds.xLo) * margin;
  const double dy = (bounds.yHi - bounds.yLo) * margin;
  picture.x = fixedX ? PaddedAxis(xLabel, fixedX->lo, fixedX->hi)
                     : DataAxis(xLabel, bounds.xLo - dx, bounds.xHi + dx, picture.equalScale);
  picture.y = fixedY ? PaddedAxis(yLabel, fixedY->lo, fixedY->hi)
                     : DataAxis(yLabel, bounds.yLo - dy, bounds.yHi + dy, picture.equalScale);
}

const BandStyle& kMiddleStyle = kBandStyles[1];

std::string FailedText(int failed) { return CountText(failed, "ray failed", "rays failed"); }

std::string FieldText(double f) { return "field " + PlotNumber(f, 2); }

// The line of the exact tables that holds a band.
int LineOf(WavelengthBand band) {
  for (int line = 0; line < kTableLines; ++line)
    if (kLineBands[line] == band) return line;
  return kLineD;
}

void AddLegendOfBands(Picture& picture, const Wavelengths& wavelengths) {
  for (const BandStyle& style : kBandStyles)
    picture.legend.push_back({style.Label(wavelengths), style.role, style.mark});
}

// A vertical line at x = 0 across the relative range 0..1, for the pictures plotted
// against zone or field.
void AddZeroLine(Picture& picture) {
  picture.series.push_back({{{0, 0}, {0, 1}}, ColourRole::kAxis, Mark::kNone, true});
}

// ---- lens layout ----

struct LayoutRay {
  double f;   // relative object size
  double py;  // relative pupil height
  ColourRole role;
};
constexpr LayoutRay kLayoutRays[] = {
    {0, 1, ColourRole::kRay},      {0, 0, ColourRole::kRay},      {0, -1, ColourRole::kRay},
    {1, 1, ColourRole::kFieldRay}, {1, 0, ColourRole::kFieldRay}, {1, -1, ColourRole::kFieldRay},
};

// How far before surface 1 the rays from a far object are drawn, and how far after the last
// surface they go on when the image is far away: a fraction of the size of the lens.
constexpr double kLeadFraction = 0.3;
// A finite object or image farther than this many lens sizes is drawn as if far away.
constexpr double kFarFactor = 8.0;

// A surface with curvature between two equal media is a thin lens: its entry holds the power.
bool IsThinLens(const LensSystem& lens, int i) {
  return lens.curv[i] != 0 && lens.nMiddle[i - 1] == lens.nMiddle[i];
}

// The usual symbol of a thin lens: a line across the axis with arrow heads, pointing out for
// a converging lens and in for a diverging one.
void AddThinLens(Picture& picture, double z, double r, bool converging) {
  picture.series.push_back({{{z, -r}, {z, r}}, ColourRole::kOutline});
  const double a = 0.08 * r;  // arrow head size
  for (const double sign : {1.0, -1.0}) {
    const double tipY = sign * r, backY = sign * (converging ? r - a : r + a);
    picture.series.push_back({{{z - a, backY}, {z, tipY}, {z + a, backY}}, ColourRole::kOutline});
  }
}

}  // namespace

double Sagitta(double curv, double r) {
  const double cr = curv * r;
  if (std::fabs(cr) >= 1.0) return 1.0 / curv;
  return curv * r * r / (1.0 + std::sqrt(1.0 - cr * cr));
}

std::vector<PlotPoint> SurfaceProfile(double vertexZ, double curv, double clearRadius,
                                      int segments) {
  segments = std::max(segments, 1);
  std::vector<PlotPoint> profile;
  profile.reserve(segments + 1);
  for (int k = 0; k <= segments; ++k) {
    const double y = clearRadius * (2.0 * k / segments - 1.0);
    profile.push_back({vertexZ + Sagitta(curv, y), y});
  }
  return profile;
}

double SurfaceSagAt(const LensSystem& lens, int i, double r) {
  if (!IsAspheric(lens, i)) return Sagitta(lens.curv[i], r);
  const double reach = ConicReach(lens.curv[i], lens.conic[i]);
  const double rho = std::min(r * r, reach * reach);
  const SagValue sag = SurfaceSag(lens, i, rho);
  return sag.valid ? sag.z : 0.0;
}

std::vector<PlotPoint> SurfaceProfile(double vertexZ, const LensSystem& lens, int i,
                                      double clearRadius) {
  if (!IsAspheric(lens, i)) return SurfaceProfile(vertexZ, lens.curv[i], clearRadius);
  // Higher terms bend the profile more sharply near the rim than a sphere does.
  constexpr int kSegments = 96;
  std::vector<PlotPoint> profile;
  profile.reserve(kSegments + 1);
  for (int k = 0; k <= kSegments; ++k) {
    const double y = clearRadius * (2.0 * k / kSegments - 1.0);
    profile.push_back({vertexZ + SurfaceSagAt(lens, i, y), y});
  }
  return profile;
}

Picture LayoutPicture(const ImagedSystem& imaged, const PictureContext& context) {
  const LensSystem& lens = imaged.lens;
  const EntrancePupil& pupil = imaged.pupil;
  const int last = std::clamp<int>(lens.lastSurface, 0, kMaxLastSurface);
  Picture picture;
  picture.title = "Lens layout";
  picture.equalScale = true;

  SurfaceArray vertexZ{};  // vertex of surface i from surface 1
  for (int i = 1; i <= last; ++i) vertexZ[i + 1] = vertexZ[i] + lens.separation[i];
  double maxClearRadius = 0;
  for (int i = 1; i <= last; ++i) maxClearRadius = std::max(maxClearRadius, lens.clrad[i]);
  const double lensSize = std::max({vertexZ[last], 2 * maxClearRadius, 1e-3});
  const double lead = kLeadFraction * lensSize;
  // A virtual image (before the last surface) or a virtual object (after surface 1) is not
  // drawn: the rays would run backwards to it.
  const bool imageNear =
      last >= 1 && lens.separation[last] >= 0 && lens.separation[last] <= kFarFactor * lensSize;

  // The rays, each from its start to the image surface (or a little past the lens).
  const bool atInfinity = ObjectAtInfinityByMagnitude(lens);
  const bool objectNear =
      !atInfinity && lens.separation[0] >= 0 && lens.separation[0] <= kFarFactor * lensSize;
  SurfaceArray rayHeight{};  // the largest height a drawn ray reaches at each surface
  std::vector<Series> rays;
  {
    const LensSystem traced = LensForTrace(lens, atInfinity, pupil.entrancePupilPos);
    const double objectZ = -traced.separation[0];
    ExactRay ray;
    for (const LayoutRay& beamRay : kLayoutRays) {
      SetUpStartRay(traced, atInfinity, pupil.entrancePupilPos, beamRay.f, 0.0,
                    beamRay.py * pupil.entrancePupilRadius, ray);
      TraceExactRay(traced, traced.nMiddle, ray);
      if (ray.traceResult != 0) {
        ++picture.failedRays;
        continue;
      }
      Series series{{}, beamRay.role, Mark::kNone, true};
      if (objectNear) {
        series.points.push_back({objectZ, ray.exactY[0]});
      } else {
        // Back along the start direction to a little before the first vertex.
        const double startZ = std::min(0.0, SurfaceSagAt(lens, 1, lens.clrad[1])) - lead;
        const double slope = ray.exactM[0] / ray.exactN[0];
        series.points.push_back({startZ, ray.exactY[0] + slope * (startZ - objectZ)});
      }
      const int end = imageNear ? last + 1 : last;
      for (int i = 1; i <= end; ++i) {
        series.points.push_back({vertexZ[i] + ray.exactZ[i], ray.exactY[i]});
        rayHeight[i] = std::max(rayHeight[i], std::fabs(ray.exactY[i]));
      }
      if (!imageNear && last >= 1) {
        const PlotPoint lastPoint = series.points.back();
        const double slope = ray.exactM[last] / ray.exactN[last];
        const double endZ = vertexZ[last] + lead;
        series.points.push_back({endZ, lastPoint.y + slope * (endZ - lastPoint.x)});
      }
      bool finite = true;
      for (PlotPoint p : series.points) finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
      if (finite) rays.push_back(std::move(series));
    }
  }

  // The drawn height of each surface: its clear radius, or for a surface without one the
  // height the rays reach, never beyond the rim of its sphere.
  SurfaceArray drawnRadius{};
  for (int i = 1; i <= last; ++i) {
    double r = lens.clrad[i] > 0 ? lens.clrad[i] : 1.1 * rayHeight[i];
    if (IsAspheric(lens, i) && !IsThinLens(lens, i))
      r = std::min(r, ConicReach(lens.curv[i], lens.conic[i]));
    else if (lens.curv[i] != 0 && !IsThinLens(lens, i))
      r = std::min(r, 1.0 / std::fabs(lens.curv[i]));
    drawnRadius[i] = r;
  }

  // Glass between surfaces i and i+1, its faces joined at the larger radius of the two; the
  // face with the smaller clear radius gets a flat rim out to it.
  for (int i = 1; i < last; ++i) {
    // Air, the light running either way (after a mirror its index is -1), has no glass.
    if (std::fabs(lens.nd[i]) == 1.0 || drawnRadius[i] <= 0 || drawnRadius[i + 1] <= 0) continue;
    const double r1 = drawnRadius[i], r2 = drawnRadius[i + 1];
    const double edge = std::max(r1, r2);
    const double rim1 = vertexZ[i] + SurfaceSagAt(lens, i, r1);
    const double rim2 = vertexZ[i + 1] + SurfaceSagAt(lens, i + 1, r2);
    FilledPolygon glass;
    glass.vertices = SurfaceProfile(vertexZ[i], lens, i, r1);
    if (r1 < edge) glass.vertices.push_back({rim1, edge});
    if (r2 < edge) glass.vertices.push_back({rim2, edge});
    std::vector<PlotPoint> back = SurfaceProfile(vertexZ[i + 1], lens, i + 1, r2);
    glass.vertices.insert(glass.vertices.end(), back.rbegin(), back.rend());
    if (r2 < edge) glass.vertices.push_back({rim2, -edge});
    if (r1 < edge) glass.vertices.push_back({rim1, -edge});
    picture.polygons.push_back(std::move(glass));
  }
  for (int i = 1; i <= last; ++i) {
    if (drawnRadius[i] <= 0) continue;
    if (IsThinLens(lens, i)) {
      AddThinLens(picture, vertexZ[i], lens.clrad[i] > 0 ? lens.clrad[i] : 1.1 * rayHeight[i],
                  lens.curv[i] > 0);
      continue;
    }
    picture.series.push_back(
        {SurfaceProfile(vertexZ[i], lens, i, drawnRadius[i]), ColourRole::kOutline});
  }

  // The object and image planes, as tall as the object and the image (or the rays there).
  double rayTop = 0;
  for (const Series& ray : rays) rayTop = std::max(rayTop, std::fabs(ray.points.front().y));
  if (objectNear) {
    const double h = std::max(std::fabs(lens.clrad[0]), rayTop);
    const double z = -lens.separation[0];
    picture.series.push_back({{{z, -h}, {z, h}}, ColourRole::kPlane});
  }
  if (imageNear) {
    const double h = std::max(std::fabs(lens.clrad[last + 1]), rayHeight[last + 1]);
    const double z = vertexZ[last + 1];
    picture.series.push_back({{{z, -h}, {z, h}}, ColourRole::kPlane});
  }
  for (Series& ray : rays) picture.series.push_back(std::move(ray));

  // Lengths are in the lens data's own unit, which the program does not know: no unit is named.
  FitAxes(picture, "z, along the axis", "y, height", 0.04);
  // The optical axis, long enough for any frame the picture is widened to (it is clipped).
  const double span = picture.x.hi - picture.x.lo;
  picture.series.insert(
      picture.series.begin(),
      {{{picture.x.lo - 10 * span, 0}, {picture.x.hi + 10 * span, 0}}, ColourRole::kAxis});

  picture.legend = {{"axial beam", ColourRole::kRay, Mark::kNone},
                    {"full-field beam", ColourRole::kFieldRay, Mark::kNone}};
  std::string objectText;
  if (atInfinity) {
    const double degrees = std::atan(lens.clrad[0]) * 180.0 / kPi;
    objectText = "half-field " + PlotNumber(degrees, 1) + " deg";
  } else {
    objectText = "object height " + PlotNumber(lens.clrad[0], 3);
  }
  picture.caption = Caption({context.systemName, kMiddleStyle.Label(context.wavelengths),
                             objectText, FailedText(picture.failedRays)});
  return picture;
}

Picture BuildLayoutPicture(const LensSystem& lens, const PictureContext& context) {
  return LayoutPicture(ImageSystem(lens), context);
}

// ---- spot diagram ----

Picture SpotPicture(const SpotDiagram& spot, double f, int ringCount, WavelengthBand band,
                    const PictureContext& context) {
  const BandStyle& style = StyleOf(band);
  Picture picture;
  picture.title = "Spot diagram";
  picture.equalScale = true;
  Series rays{{}, style.role, Mark::kDot, false};
  const int count = std::clamp(spot.rayCount, 0, kMaxSpotRays);
  for (int n = 0; n < count; ++n) {
    const RayHit& hit = spot.hits[n];
    const double x = hit.x, y = hit.y;
    if (hit.outcome != RayOutcome::kReached) {
      ++picture.failedRays;
      continue;
    }
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    rays.points.push_back({x, y});
    // The rays fill the half pupil x >= 0; the spot is symmetric about the meridional plane,
    // so the other half is its mirror image.
    if (x != 0) rays.points.push_back({-x, y});
  }
  picture.series.push_back(std::move(rays));
  if (std::isfinite(spot.spotCentreY)) {
    const PlotPoint centre{0, spot.spotCentreY};
    picture.series.push_back({{centre}, ColourRole::kHighlight, Mark::kPlus, false});
    if (std::isfinite(spot.spotRms) && spot.spotRms > 0)
      picture.circles.push_back({centre, spot.spotRms, ColourRole::kHighlight});
  }
  FitAxes(picture, "X on the image plane", "Y on the image plane", 0.05);
  const std::string label = style.Label(context.wavelengths);
  picture.legend = {{label, style.role, Mark::kDot},
                    {"centre", ColourRole::kHighlight, Mark::kPlus},
                    {"rms " + PlotNumber(spot.spotRms, 6), ColourRole::kHighlight, Mark::kCircle}};
  picture.caption = Caption({context.systemName, label, FieldText(f),
                             std::to_string(std::clamp(ringCount, 1, kMaxRings)) + " rings",
                             FailedText(picture.failedRays)});
  return picture;
}

Picture BuildSpotPicture(const ImagedSystem& imaged, double f, int ringCount, WavelengthBand band,
                         const PictureContext& context) {
  return SpotPicture(ComputeSpotDiagram(imaged, f, ringCount, band), f, ringCount, band, context);
}

// ---- ray fans ----

Picture RayFanPicture(const RayFan& fan, double f, const PictureContext& context) {
  const bool tangential = fan.tangential;
  // The error across the fan: Y for the tangential fan, X for the sagittal one.
  auto coordinate = [tangential](const RayHit& hit) { return tangential ? hit.y : hit.x; };
  const int first = tangential ? 0 : kFanCentre;
  Picture picture;
  picture.title = tangential ? "Tangential ray fan" : "Sagittal ray fan";
  const RayHit& referenceRay = fan.hits[kLineD][kFanCentre];
  const double reference = coordinate(referenceRay);
  const bool referenceArrived =
      referenceRay.outcome == RayOutcome::kReached && std::isfinite(reference);

  picture.series.push_back(
      {{{tangential ? -1.0 : 0.0, 0}, {1, 0}}, ColourRole::kAxis, Mark::kNone, true});
  for (const BandStyle& style : kBandStyles) {
    const int line = LineOf(style.band);
    Series series{{}, style.role, style.mark, true};
    for (int k = first; k < kFanRays; ++k) {
      const RayHit& hit = fan.hits[line][k];
      if (hit.outcome != RayOutcome::kReached) {
        ++picture.failedRays;
        continue;
      }
      const double value = coordinate(hit);
      if (!referenceArrived || !std::isfinite(value)) continue;
      series.points.push_back({(k - kFanCentre) / 10.0, value - reference});
    }
    picture.series.push_back(std::move(series));
  }
  FitAxes(picture, "Relative pupil height", tangential ? "Error in Y" : "Error in X", 0.03,
          FixedRange{tangential ? -1.0 : 0.0, 1.0});
  AddLegendOfBands(picture, context.wavelengths);
  picture.caption = Caption(
      {context.systemName, FieldText(f),
       "from the " + BandWords(context.wavelengths, WavelengthBand::kMiddle, 1) + " chief ray",
       referenceArrived ? "" : "reference ray failed", FailedText(picture.failedRays)});
  return picture;
}

Picture BuildRayFanPicture(const ImagedSystem& imaged, double f, char fanDirection,
                           const PictureContext& context) {
  return RayFanPicture(ComputeRayFan(imaged, f, fanDirection == 't'), f, context);
}

// ---- pictures against zone or field ----

namespace {

// A curve of value[k] against k/10, the failures counted in `failed`.
Series ZoneCurve(const ZoneTable& zones, ColourRole role, Mark mark, int& failed) {
  Series series{{}, role, mark, true};
  for (int k = 0; k <= 10; ++k) {
    if (zones[k].outcome != RayOutcome::kReached) {
      ++failed;
      continue;
    }
    if (Drawable(zones[k].value)) series.points.push_back({zones[k].value, k / 10.0});
  }
  return series;
}

}  // namespace

Picture LsaPicture(const LsaTable& table, const PictureContext& context) {
  Picture picture;
  picture.title = "Longitudinal spherical aberration";
  AddZeroLine(picture);
  for (const BandStyle& style : kBandStyles)
    picture.series.push_back(
        ZoneCurve(table.lsa[LineOf(style.band)], style.role, style.mark, picture.failedRays));
  FitAxes(picture, "Axial crossing from the image plane", "Relative zone", 0.03, {},
          FixedRange{0, 1});
  AddLegendOfBands(picture, context.wavelengths);
  picture.caption =
      Caption({context.systemName, "axial object point", FailedText(picture.failedRays)});
  return picture;
}

Picture BuildLsaPicture(const ImagedSystem& imaged, const PictureContext& context) {
  return LsaPicture(ComputeLsa(imaged), context);
}

Picture FieldCurvesPicture(const AstigmatismTable& table, const PictureContext& context) {
  Picture picture;
  picture.title = "Field curves";
  AddZeroLine(picture);
  picture.series.push_back(
      ZoneCurve(table.tangentialFocus, ColourRole::kTangential, Mark::kCross, picture.failedRays));
  picture.series.push_back(
      ZoneCurve(table.sagittalFocus, ColourRole::kSagittal, Mark::kCircle, picture.failedRays));
  FitAxes(picture, "Focus from the image plane", "Relative field", 0.03, {}, FixedRange{0, 1});
  picture.legend = {{"tangential", ColourRole::kTangential, Mark::kCross},
                    {"sagittal", ColourRole::kSagittal, Mark::kCircle}};
  picture.caption = Caption({context.systemName, kMiddleStyle.Label(context.wavelengths),
                             FailedText(picture.failedRays)});
  return picture;
}

Picture BuildFieldCurvesPicture(const ImagedSystem& imaged, const PictureContext& context) {
  return FieldCurvesPicture(ComputeAstigmatism(imaged), context);
}

Picture DistortionPicture(const ZoneTable& distortionPercent, const PictureContext& context) {
  Picture picture;
  picture.title = "Distortion";
  AddZeroLine(picture);
  picture.series.push_back(
      ZoneCurve(distortionPercent, ColourRole::kMiddle, Mark::kPlus, picture.failedRays));
  FitAxes(picture, "Distortion (%)", "Relative field", 0.03, {}, FixedRange{0, 1});
  picture.legend = {{kMiddleStyle.Label(context.wavelengths), ColourRole::kMiddle, Mark::kPlus}};
  picture.caption = Caption({context.systemName, "chief ray", FailedText(picture.failedRays)});
  return picture;
}

Picture BuildDistortionPicture(const ImagedSystem& imaged, const PictureContext& context) {
  return DistortionPicture(ComputeDistortion(imaged), context);
}

}  // namespace lumivane
