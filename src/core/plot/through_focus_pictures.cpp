#include "core/plot/through_focus_pictures.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/plot/picture_parts.h"
#include "core/plot/wave_pictures.h"

namespace lumivane {
namespace {

struct Curve {
  double ThroughFocusPlane::*value;
  const char* label;
  ColourRole role;
  Mark mark;
};

// The curves of `curves` against the offset, each plane a mark; the y range from 0 to `least`
// or, above it, a little over the largest value.
Picture CurvesPicture(const ThroughFocus& tf, std::initializer_list<Curve> curves, double least) {
  Picture picture;
  double hi = least;
  for (const Curve& curve : curves) {
    Series line{{}, curve.role, Mark::kNone, true};
    Series marks{{}, curve.role, curve.mark, false};
    for (const ThroughFocusPlane& plane : tf.planes) {
      const PlotPoint p{plane.offset, plane.*curve.value};
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      hi = std::max(hi, p.y);
      line.points.push_back(p);
      marks.points.push_back(p);
    }
    picture.series.push_back(std::move(line));
    if (curve.mark != Mark::kNone && !marks.points.empty())
      picture.series.push_back(std::move(marks));
    picture.legend.push_back({curve.label, curve.role, curve.mark});
  }
  const std::string unit(LengthUnitName(tf.settings.unit));
  const double half = kThroughFocusHalf * tf.step;
  picture.x = PaddedAxis("Image plane from the focus (" + unit + ")", -half, half, 0.03);
  // A tenth above the highest point, so that the curve's end stays under a labelled tick.
  if (hi > least) hi *= 1.1;
  picture.y = PaddedAxis("", 0, hi > 0 && std::isfinite(hi) ? hi : 1);
  return picture;
}

// The spots of the planes in a row, inside focus on the left, one scale across and up: each in
// a slot a little wider than the largest spot, under the tick of its plane's offset, its rms
// circle about its centroid.  No legend: it would stand over the spots; the caption says what
// the circles are.
Picture SpotDiagramsPicture(const ThroughFocus& tf, ColourRole role) {
  Picture picture;
  picture.equalScale = true;
  double largest = 0;
  for (const ThroughFocusPlane& plane : tf.planes)
    for (size_t i = 0; i < plane.spotX.size(); ++i)
      largest = std::max(largest, std::hypot(plane.spotX[i], plane.spotY[i]));
  // Spots of no size (a perfect image) get slots of the Airy disc's.
  if (!(largest > 0) || !std::isfinite(largest))
    largest = 1.22 * tf.reference.wavelength * tf.reference.workingFNumber;
  if (!(largest > 0) || !std::isfinite(largest)) largest = 1;
  const double slot = 2.5 * largest;
  const std::string unit(LengthUnitName(tf.settings.unit));
  const int decimals = std::clamp(static_cast<int>(-std::floor(std::log10(tf.step) + 1e-9)), 0, 8);
  std::vector<Tick> ticks;
  Series dots{{}, role, Mark::kDot, false};
  for (size_t k = 0; k < tf.planes.size(); ++k) {
    const ThroughFocusPlane& plane = tf.planes[k];
    const double centre = (static_cast<double>(k) - kThroughFocusHalf) * slot;
    ticks.push_back({centre, PlotNumber(plane.offset, decimals)});
    for (size_t i = 0; i < plane.spotX.size(); ++i)
      dots.points.push_back({centre + plane.spotX[i], plane.spotY[i]});
    if (std::isfinite(plane.rmsSpotRadius))
      picture.circles.push_back({{centre, 0}, plane.rmsSpotRadius, ColourRole::kHighlight});
  }
  picture.series.push_back(std::move(dots));
  const double half = (kThroughFocusHalf + 0.5) * slot;
  picture.x = {"Image plane from the focus (" + unit + ")", -half, half, std::move(ticks), true};
  picture.y = NiceAxis("Y from the centroid (" + unit + ")", -0.5 * slot, 0.5 * slot);
  return picture;
}

}  // namespace

std::vector<Picture> ThroughFocusPictures(const ThroughFocus& tf, const PictureContext& context) {
  std::vector<Picture> pictures;
  if (tf.planes.empty() || !(tf.step > 0)) return pictures;
  const std::string unit(LengthUnitName(tf.settings.unit));
  const std::string band = StyleOf(tf.settings.band).Label(context.wavelengths);
  const std::string field = "field " + PlotNumber(tf.settings.fieldFraction, 2);
  const std::string focus = tf.focus == 0 ? "" : "focus shift " + PlotNumber(tf.focus, 4);
  const std::string frequency = PlotNumber(tf.frequency, 0) + " cycles/" + unit;
  RayCount rays;
  for (const ThroughFocusPlane& plane : tf.planes) rays += plane.rays;

  // The diffraction limit as a level line across, under the curves; off the axis each
  // direction has its own.
  const double half = kThroughFocusHalf * tf.step;
  const bool twoLimits = std::fabs(tf.diffractionLimit - tf.sagittalDiffractionLimit) > 1e-9;
  Picture mtf = CurvesPicture(
      tf,
      {{&ThroughFocusPlane::tangential, "Tangential", ColourRole::kTangential, Mark::kCross},
       {&ThroughFocusPlane::sagittal, "Sagittal", ColourRole::kSagittal, Mark::kCircle}},
      1);
  const struct {
    double value;
    const char* label;
    ColourRole role;
  } limits[] = {
      {tf.diffractionLimit, twoLimits ? "Diffraction limit, T" : "Diffraction limit",
       ColourRole::kPlane},
      {twoLimits ? tf.sagittalDiffractionLimit : NAN, "Diffraction limit, S", ColourRole::kAxis}};
  size_t at = 0;
  for (const auto& limit : limits) {
    if (!std::isfinite(limit.value)) continue;
    mtf.series.insert(mtf.series.begin() + at,
                      {{{-half, limit.value}, {half, limit.value}}, limit.role, Mark::kNone, true});
    mtf.legend.insert(mtf.legend.begin() + at, {limit.label, limit.role, Mark::kNone});
    ++at;
  }
  mtf.title = "Through-focus MTF";
  mtf.y = PaddedAxis("Modulation at " + frequency, 0, 1);
  mtf.caption = Caption({context.systemName, band, field, focus, FailedRaysText(rays)});
  mtf.failedRays = rays.failed;
  pictures.push_back(std::move(mtf));

  Picture spot = CurvesPicture(tf,
                               {{&ThroughFocusPlane::rmsSpotRadius, "RMS spot radius",
                                 ColourRole::kTangential, Mark::kCross}},
                               0);
  spot.title = "Through-focus rms spot radius";
  spot.y.label = "RMS radius about the centroid (" + unit + ")";
  spot.caption = Caption({context.systemName, band, field, focus});
  pictures.push_back(std::move(spot));

  Picture wave = CurvesPicture(tf,
                               {{&ThroughFocusPlane::rmsWavefrontWaves, "RMS wavefront",
                                 ColourRole::kSagittal, Mark::kCircle}},
                               0);
  wave.title = "Through-focus rms wavefront";
  wave.y.label = "RMS wavefront, piston and tilt removed (waves)";
  wave.caption = Caption({context.systemName, band, field, focus});
  pictures.push_back(std::move(wave));

  Picture spots = SpotDiagramsPicture(tf, StyleOf(tf.settings.band).role);
  spots.title = "Through-focus spot diagrams";
  spots.caption = Caption({context.systemName, band, field, focus,
                           std::to_string(kThroughFocusSpotGrid) + " x " +
                               std::to_string(kThroughFocusSpotGrid) + " rays across the pupil",
                           "circles: rms radius"});
  pictures.push_back(std::move(spots));
  return pictures;
}

}  // namespace lumivane
