#include "core/plot/wave_pictures.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

#include "core/plot/picture_parts.h"
#include "core/wave/working_f_number.h"

namespace lumivane {
namespace {

// "d 587.6 nm"
std::string BandText(const PictureContext& context, WavelengthBand band) {
  return StyleOf(band).Label(context.wavelengths);
}

std::string FieldText(const WaveSettings& settings) {
  return "field " + PlotNumber(settings.fieldFraction, 2);
}

// About this many labelled values on the colour scale of a map.
constexpr int kScaleTicks = 8;

}  // namespace

std::string FailedRaysText(const RayCount& rays) {
  if (rays.failed <= 0) return "";
  return std::to_string(rays.failed) + " of " + std::to_string(rays.traced) + " rays failed";
}

std::string PolychromaticWords(const Wavelengths& wavelengths, const BandWeights& weights) {
  const std::string bands = ThreeBandsWords(wavelengths, 1, ", ");
  if (EqualBandWeights(weights)) return bands + " weighted equally";
  return bands + " weighted " + BandWeightsText(weights);
}

Picture OpdFanPicture(const OpdFan& fan, char direction, const WaveSettings& settings,
                      const PictureContext& context) {
  const bool tangential = direction == 't';
  Picture picture;
  picture.title = tangential ? "Tangential OPD fan" : "Sagittal OPD fan";
  double lo = 0, hi = 0;
  for (int b = 0; b < 3; ++b) {
    const BandStyle& look = kBandStyles[b];
    const std::vector<double>& opd = tangential ? fan.tangential[b] : fan.sagittal[b];
    const std::vector<int16_t>& result =
        tangential ? fan.tangentialResult[b] : fan.sagittalResult[b];
    Series series{{}, look.role, look.mark, true};
    if (fan.reference[b].status == WaveStatus::kOk) {
      for (size_t k = 0; k < fan.pupil.size() && k < opd.size(); ++k) {
        if ((k < result.size() && result[k] != 0) || !std::isfinite(opd[k])) continue;
        series.points.push_back({fan.pupil[k], opd[k]});
        lo = std::min(lo, opd[k]);
        hi = std::max(hi, opd[k]);
      }
    }
    picture.series.push_back(std::move(series));
    picture.legend.push_back({BandText(context, look.band), look.role, look.mark});
  }
  // The zero line: the reference sphere.
  picture.series.insert(picture.series.begin(),
                        Series{{{-1, 0}, {1, 0}}, ColourRole::kAxis, Mark::kNone, true});
  picture.x =
      PaddedAxis(tangential ? "Relative pupil height (py)" : "Relative pupil width (px)", -1, 1);
  // A perfect lens still gets a readable axis: at least a hundredth of a wave either way.
  const double reach = std::max({std::fabs(lo), std::fabs(hi), 0.01});
  picture.y = NiceAxis("OPD (waves)", lo < 0 ? std::min(lo, -0.1 * reach) : -0.1 * reach,
                       hi > 0 ? std::max(hi, 0.1 * reach) : 0.1 * reach);
  const RayCount& rays = tangential ? fan.tangentialRays : fan.sagittalRays;
  picture.failedRays = rays.failed;
  picture.caption = Caption(
      {context.systemName, FieldText(settings), "waves of each wavelength", FailedRaysText(rays)});
  return picture;
}

Picture WavefrontPicture(const WavefrontMap& map, const WaveSettings& settings,
                         const PictureContext& context) {
  Picture picture;
  picture.title = "Wavefront";
  picture.equalScale = true;
  const int n = map.gridSize;
  Raster raster;
  raster.rows = n;
  raster.columns = n;
  raster.xLo = raster.yLo = -1;
  raster.xHi = raster.yHi = 1;
  raster.palette = RasterPalette::kDiverging;
  raster.role = ColourRole::kHighlight;
  raster.values.assign(static_cast<size_t>(n) * n, NAN);
  double reach = 0;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const size_t k = static_cast<size_t>(j) * n + i;
      if (k >= map.amplitude.size() || map.amplitude[k] == 0 || !std::isfinite(map.opdWaves[k]))
        continue;
      // Grid row j is py = GridPupilCoordinate(j): the raster's top row is the largest py.
      raster.values[static_cast<size_t>(n - 1 - j) * n + i] = map.opdWaves[k];
      reach = std::max(reach, std::fabs(map.opdWaves[k]));
    }
  }
  // Symmetric about zero, so that white is the reference sphere; a flat wavefront gets a
  // scale of a hundredth of a wave.
  reach = std::max(reach, 0.01);
  raster.lo = -reach;
  raster.hi = reach;
  raster.scale = {"OPD (waves)", TicksWithin(-reach, reach, kScaleTicks)};
  if (map.reference.status == WaveStatus::kOk && n > 0)
    picture.rasters.push_back(std::move(raster));
  picture.circles.push_back({{0, 0}, 1, ColourRole::kOutline});
  picture.x = PaddedAxis("Relative pupil x", -1, 1);
  picture.y = PaddedAxis("Relative pupil y", -1, 1);
  picture.caption =
      Caption({context.systemName, BandText(context, settings.band), FieldText(settings),
               "rms " + PlotNumber(map.rmsWaves, 3), "P-V " + PlotNumber(map.peakToValleyWaves, 3),
               FailedRaysText(map.rays)});
  picture.failedRays = map.rays.failed;
  return picture;
}

Picture PsfPicture(const PointSpreadFunction& psf, const WaveSettings& settings,
                   const PictureContext& context) {
  Picture picture;
  picture.title =
      psf.polychromatic ? "Polychromatic point spread function" : "Point spread function";
  picture.equalScale = true;
  const std::string unit(LengthUnitName(settings.unit));
  const int m = psf.size;
  const double sx = psf.sampleSpacingX, sy = psf.sampleSpacingY;
  // The Airy radii across and in the meridional direction, of the real working f-numbers.
  const double airyX = 1.22 * psf.reference.wavelength * SagittalFNumber(psf.reference);
  const double airyY = 1.22 * psf.reference.wavelength * TangentialFNumber(psf.reference);
  double peak = 0;
  double extentX = 1, extentY = 1;
  bool drawn = false;
  if (psf.reference.status == WaveStatus::kOk && m > 0 && sx > 0 && sy > 0 &&
      psf.intensity.size() == static_cast<size_t>(m) * m) {
    // The radius from the centre (m/2, m/2) that holds nine tenths of the energy: the energy
    // in rings one (finer) sample wide, summed outwards.
    const double step = std::min(sx, sy);
    const int rings = static_cast<int>(std::ceil(std::hypot(sx, sy) * m / step)) + 1;
    std::vector<double> ring(rings, 0.0);
    double total = 0;
    for (int j = 0; j < m; ++j) {
      for (int i = 0; i < m; ++i) {
        const double value = psf.intensity[static_cast<size_t>(j) * m + i];
        peak = std::max(peak, value);
        total += value;
        const double r = std::hypot((i - m / 2) * sx, (j - m / 2) * sy) / step;
        ring[std::min(rings - 1, static_cast<int>(r))] += value;
      }
    }
    double enclosed = 0;
    int radius90 = 0;
    while (radius90 < rings - 1 && (enclosed += ring[radius90]) < 0.9 * total) ++radius90;
    const double reach = std::max(1.5 * (radius90 + 1) * step, 5 * std::max(airyX, airyY));
    const int halfX = std::clamp(static_cast<int>(std::ceil(reach / sx)), 1, m / 2 - 1);
    const int halfY = std::clamp(static_cast<int>(std::ceil(reach / sy)), 1, m / 2 - 1);
    Raster raster;
    raster.rows = 2 * halfY + 1;
    raster.columns = 2 * halfX + 1;
    raster.values.resize(static_cast<size_t>(raster.rows) * raster.columns);
    for (int r = 0; r < raster.rows; ++r) {
      const int j = m / 2 + halfY - r;  // the top row is the largest y
      for (int c = 0; c < raster.columns; ++c)
        raster.values[static_cast<size_t>(r) * raster.columns + c] =
            psf.intensity[static_cast<size_t>(j) * m + (m / 2 - halfX + c)];
    }
    raster.lo = 0;
    raster.hi = peak;
    raster.scale = {"Intensity / unaberrated peak", TicksWithin(0, peak, kScaleTicks)};
    // Each sample is the centre of its cell.
    extentX = (halfX + 0.5) * sx;
    extentY = (halfY + 0.5) * sy;
    raster.xLo = -extentX;
    raster.xHi = extentX;
    raster.yLo = -extentY;
    raster.yHi = extentY;
    raster.palette = RasterPalette::kSequential;
    raster.role = ColourRole::kHighlight;
    picture.rasters.push_back(std::move(raster));
    drawn = true;
  }
  // Both axes over the larger reach, so that the picture stays square.
  const double extent = std::max(extentX, extentY);
  picture.x = {"x from the chief ray (" + unit + ")", -extent, extent,
               TicksWithin(-extent, extent)};
  picture.y = {"y from the chief ray (" + unit + ")", -extent, extent,
               TicksWithin(-extent, extent)};
  // The Airy "circle", an ellipse where the two f-numbers differ.
  if (airyX > 0 && airyY > 0 && drawn) {
    Series airy{{}, ColourRole::kOutline, Mark::kNone, true};
    constexpr int kPoints = 96;
    for (int k = 0; k <= kPoints; ++k) {
      const double t = 2 * std::numbers::pi * k / kPoints;
      airy.points.push_back({airyX * std::cos(t), airyY * std::sin(t)});
    }
    picture.series.push_back(std::move(airy));
  }
  picture.legend.push_back({"Airy radius", ColourRole::kOutline, Mark::kNone});
  const std::string bands = psf.polychromatic ? PolychromaticWords(context.wavelengths, psf.weights)
                                              : BandText(context, settings.band);
  picture.caption = Caption({context.systemName, bands, FieldText(settings),
                             "Strehl " + PlotNumber(psf.strehlRatio, 3), "lengths in " + unit,
                             FailedRaysText(psf.rays)});
  picture.failedRays = psf.rays.failed;
  return picture;
}

Picture MtfPicture(const ModulationTransfer& mtf, const WaveSettings& settings, bool polychromatic,
                   const PictureContext& context) {
  Picture picture;
  picture.title = polychromatic ? "Polychromatic MTF" : "MTF";
  const std::string unit(LengthUnitName(settings.unit));
  struct Curve {
    const std::vector<double>* values;
    const char* label;
    ColourRole role;
    Mark mark;
  };
  // Off the axis each direction has its own limit, of its own working f-number.
  const bool twoLimits = CutoffsDiffer(mtf);
  std::vector<Curve> curves = {{&mtf.diffractionLimit,
                                twoLimits ? "Diffraction limit, T" : "Diffraction limit",
                                ColourRole::kPlane, Mark::kNone}};
  if (twoLimits)
    curves.push_back(
        {&mtf.sagittalDiffractionLimit, "Diffraction limit, S", ColourRole::kAxis, Mark::kNone});
  curves.push_back({&mtf.tangential, "Tangential", ColourRole::kTangential, Mark::kCross});
  curves.push_back({&mtf.sagittal, "Sagittal", ColourRole::kSagittal, Mark::kCircle});
  // Marks on about a dozen of the points, so that the curves stay apart in monochrome without
  // the marks running into a line of their own.
  const size_t count = mtf.frequency.size();
  const size_t markStep = std::max<size_t>(1, count / 12);
  for (const Curve& curve : curves) {
    Series line{{}, curve.role, Mark::kNone, true};
    Series marks{{}, curve.role, curve.mark, false};
    for (size_t k = 0; k < count && k < curve.values->size(); ++k) {
      const PlotPoint p{mtf.frequency[k], (*curve.values)[k]};
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      line.points.push_back(p);
      if (curve.mark != Mark::kNone && k % markStep == 0) marks.points.push_back(p);
    }
    picture.series.push_back(std::move(line));
    if (!marks.points.empty()) picture.series.push_back(std::move(marks));
    picture.legend.push_back({curve.label, curve.role, curve.mark});
  }
  const double cutoff =
      mtf.cutoffFrequency > 0 && std::isfinite(mtf.cutoffFrequency) ? mtf.cutoffFrequency : 1.0;
  picture.x = PaddedAxis("Spatial frequency (cycles/" + unit + ")", 0, cutoff, 0.01);
  picture.y = PaddedAxis("Modulation", 0, 1);
  const std::string bands = polychromatic ? PolychromaticWords(context.wavelengths, mtf.weights)
                                          : BandText(context, settings.band);
  picture.caption =
      Caption({context.systemName, bands, FieldText(settings),
               "cutoff " + PlotNumber(cutoff, 1) + " cycles/" + unit, FailedRaysText(mtf.rays)});
  picture.failedRays = mtf.rays.failed;
  return picture;
}

Picture ZernikePicture(const ZernikeFit& fit, const WaveSettings& settings,
                       const PictureContext& context) {
  const bool fringe = fit.ordering == ZernikeOrdering::kFringe;
  Picture picture;
  picture.title = fringe ? "Zernike coefficients, Fringe" : "Zernike coefficients, Noll";
  const int terms = static_cast<int>(fit.coefficients.size());
  // Bars seven tenths of a term wide, about the term's number.
  constexpr double kHalfBar = 0.35;
  double lo = 0, hi = 0;
  for (int k = 0; k < terms; ++k) {
    const double c = fit.coefficients[k];
    if (k >= static_cast<int>(fit.determined.size()) || !fit.determined[k] || !std::isfinite(c))
      continue;
    const double j = k + 1;
    picture.polygons.push_back(
        {{{j - kHalfBar, 0}, {j + kHalfBar, 0}, {j + kHalfBar, c}, {j - kHalfBar, c}},
         ColourRole::kMiddle});
    lo = std::min(lo, c);
    hi = std::max(hi, c);
  }
  // The zero line under the bars.
  picture.series.push_back(
      Series{{{0.5, 0}, {terms + 0.5, 0}}, ColourRole::kAxis, Mark::kNone, true});
  const int last = std::max(terms, 1);
  picture.x = {fringe ? "Fringe term" : "Noll term", 0, last + 1.0, TicksWithin(1, last)};
  // A perfect lens still gets a readable axis: at least a hundredth of a wave either way.
  const double reach = std::max({std::fabs(lo), std::fabs(hi), 0.01});
  picture.y = NiceAxis("Coefficient (waves)", lo < 0 ? std::min(lo, -0.1 * reach) : -0.1 * reach,
                       hi > 0 ? std::max(hi, 0.1 * reach) : 0.1 * reach);
  picture.caption =
      Caption({context.systemName, BandText(context, settings.band), FieldText(settings),
               "residual rms " + PlotNumber(fit.residualRmsWaves, 4)});
  return picture;
}

Picture EncircledEnergyPicture(const EncircledEnergy& ee, const PictureContext& context) {
  Picture picture;
  picture.title = "Encircled energy";
  const WaveSettings& settings = ee.settings;
  const std::string unit(LengthUnitName(settings.unit));
  const double extent = EncircledEnergyExtent(ee);
  // The 80 % level across the whole width, under the curves.
  picture.series.push_back({{{0, kEncircledFraction}, {extent, kEncircledFraction}},
                            ColourRole::kAxis,
                            Mark::kNone,
                            true});
  struct Curve {
    const char* label;
    ColourRole role;
    Mark mark;
  };
  const Curve curves[] = {
      {"Diffraction limit", ColourRole::kPlane, Mark::kNone},
      {"Geometric", ColourRole::kTangential, Mark::kCross},
      {"Diffraction", ColourRole::kSagittal, Mark::kCircle},
  };
  // Even radii across the plot, marks on about a dozen of them.
  constexpr int kPoints = 240;
  constexpr int kMarkStep = kPoints / 12;
  const bool rays =
      ee.geometric.reference.status == WaveStatus::kOk && !ee.geometric.spot.distance.empty();
  for (int c = 0; c < 3; ++c) {
    Series line{{}, curves[c].role, Mark::kNone, true};
    Series marks{{}, curves[c].role, curves[c].mark, false};
    for (int k = 0; k <= kPoints; ++k) {
      const double r = extent * k / kPoints;
      const double fraction = c == 0   ? ee.AiryWithin(r)
                              : c == 1 ? (rays ? ee.geometric.spot.FractionWithin(r) : NAN)
                                       : ee.diffraction.FractionWithin(r);
      if (!std::isfinite(fraction)) continue;
      line.points.push_back({r, fraction});
      if (curves[c].mark != Mark::kNone && k % kMarkStep == 0)
        marks.points.push_back({r, fraction});
    }
    picture.series.push_back(std::move(line));
    if (!marks.points.empty()) picture.series.push_back(std::move(marks));
    picture.legend.push_back({curves[c].label, curves[c].role, curves[c].mark});
  }
  picture.x = PaddedAxis("Radius from the centroid (" + unit + ")", 0, extent, 0.01);
  picture.y = PaddedAxis("Fraction of the energy", 0, 1);
  // Three significant digits in the lens unit.
  auto radius = [&unit](double r) {
    if (!(r > 0) || !std::isfinite(r)) return std::string("none");
    const int decimals = std::max(0, 2 - static_cast<int>(std::floor(std::log10(r))));
    return PlotNumber(r, decimals) + " " + unit;
  };
  picture.caption =
      Caption({context.systemName, BandText(context, settings.band), FieldText(settings),
               "80 % within " + radius(ee.geometric.radius80) + " geometric, " +
                   radius(ee.diffraction.radius80) + " diffraction",
               FailedRaysText(ee.geometric.rays)});
  picture.failedRays = ee.geometric.rays.failed;
  return picture;
}

Picture FieldFiguresPicture(const FieldFigures& figures, FieldFigure which,
                            const PictureContext& context) {
  Picture picture;
  const WaveSettings& settings = figures.settings;
  const std::string unit(LengthUnitName(settings.unit));
  struct Curve {
    const std::vector<double>* values;
    std::string label;
    ColourRole role;
    Mark mark;
  };
  std::vector<Curve> curves;
  RayCount rays;
  std::string bands;
  if (which != FieldFigure::kMtf) {
    const bool spot = which == FieldFigure::kSpot;
    picture.title = spot ? "Rms spot radius against field" : "Rms wavefront against field";
    const auto& values = spot ? figures.rmsSpot : figures.rmsWavefront;
    for (int b = 0; b < 3; ++b)
      curves.push_back({&values[b], kBandStyles[b].Label(context.wavelengths), kBandStyles[b].role,
                        kBandStyles[b].mark});
    curves.push_back({&values[kPolychromatic], spot ? "All three" : "Rms of three",
                      ColourRole::kText, Mark::kDot});
    rays = spot ? figures.SpotRayTotal() : figures.WavefrontRayTotal();
    bands = ThreeBandsWords(context.wavelengths, 1, ", ");
    picture.y.label = spot ? "Rms radius (" + unit + ")" : "Rms error (waves)";
  } else {
    picture.title = "MTF against field";
    const ColourRole roles[3] = {ColourRole::kShort, ColourRole::kMiddle, ColourRole::kLong};
    for (size_t k = 0; k < figures.frequency.size(); ++k) {
      // Short labels, so that the six fit the terminal's legend line; the unit is the caption's.
      const std::string frequency =
          PlotNumber(figures.frequency[k], figures.frequency[k] < 10 ? 2 : 0);
      curves.push_back({&figures.tangential[k], frequency + " T", roles[k % 3], Mark::kCross});
      curves.push_back({&figures.sagittal[k], frequency + " S", roles[k % 3], Mark::kCircle});
    }
    for (const RayCount& count : figures.mtfRays) rays += count;
    bands = BandText(context, WavelengthBand::kMiddle) + ", frequencies in cycles/" + unit;
  }
  double hi = 0;
  for (const Curve& curve : curves) {
    Series line{{}, curve.role, Mark::kNone, true};
    Series marks{{}, curve.role, curve.mark, false};
    for (size_t f = 0; f < figures.field.size() && f < curve.values->size(); ++f) {
      const PlotPoint p{figures.field[f], (*curve.values)[f]};
      if (!std::isfinite(p.y)) continue;
      hi = std::max(hi, p.y);
      line.points.push_back(p);
      marks.points.push_back(p);
    }
    picture.series.push_back(std::move(line));
    if (!marks.points.empty()) picture.series.push_back(std::move(marks));
    picture.legend.push_back({curve.label, curve.role, curve.mark});
  }
  picture.x = PaddedAxis("Relative field", 0, 1);
  const std::string yLabel = which == FieldFigure::kMtf ? "Modulation" : picture.y.label;
  picture.y = which == FieldFigure::kMtf ? PaddedAxis(yLabel, 0, 1)
                                         : PaddedAxis(yLabel, 0, hi > 0 ? hi : 1, 0.05);
  picture.caption = Caption({context.systemName, bands, FailedRaysText(rays)});
  picture.failedRays = rays.failed;
  return picture;
}

}  // namespace lumivane
