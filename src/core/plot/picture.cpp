#include "core/plot/picture.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace lumivane {
namespace {

// The decimals a tick label needs to show the steps of `step` apart.
int DecimalsForStep(double step) {
  const int decimals = static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  return std::clamp(decimals, 0, 12);
}

// A range that a tick rule can divide: ordered, finite and of non-zero width.
void MakeUsableRange(double& lo, double& hi) {
  if (!std::isfinite(lo) && !std::isfinite(hi)) lo = 0, hi = 1;
  if (!std::isfinite(lo)) lo = hi;
  if (!std::isfinite(hi)) hi = lo;
  if (lo > hi) std::swap(lo, hi);
  // Zero width (one value, or a point image): a tenth of the value either side, or a unit
  // about 0.
  const double scale = std::max(std::fabs(lo), std::fabs(hi));
  if (hi - lo <= scale * 1e-12) {
    const double half = scale > 0 ? scale * 0.1 : 1.0;
    const double middle = 0.5 * (lo + hi);
    lo = middle - half;
    hi = middle + half;
  }
}

// The step Heckbert's loose labelling gives for [lo, hi] with about `targetTicks` ticks.
double TickStep(double lo, double hi, int targetTicks) {
  const double range = NiceNumber(hi - lo, false);
  return NiceNumber(range / std::max(1, targetTicks - 1), true);
}

std::vector<Tick> TicksOfStep(double lo, double hi, double step) {
  std::vector<Tick> ticks;
  const int decimals = DecimalsForStep(step);
  const double first = std::ceil(lo / step - 1e-9);
  const double last = std::floor(hi / step + 1e-9);
  for (double k = first; k <= last && ticks.size() < 100; k += 1) {
    // k * step rather than a running sum, so no error builds up along the axis.
    const double value = k * step;
    ticks.push_back({value, PlotNumber(value, decimals)});
  }
  return ticks;
}

}  // namespace

double Raster::Level(double value) const {
  if (!std::isfinite(value)) return -1;
  if (!(hi > lo)) return 1;
  return std::clamp((value - lo) / (hi - lo), 0.0, 1.0);
}

double Raster::ValueAt(double x, double y) const {
  if (rows <= 0 || columns <= 0 || values.size() < static_cast<size_t>(rows) * columns ||
      !(xHi > xLo) || !(yHi > yLo))
    return NAN;
  const double u = (x - xLo) / (xHi - xLo), v = (yHi - y) / (yHi - yLo);
  if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1)) return NAN;
  // The far edges belong to the last cell.
  const int column = std::min(columns - 1, static_cast<int>(u * columns));
  const int row = std::min(rows - 1, static_cast<int>(v * rows));
  return values[static_cast<size_t>(row) * columns + column];
}

size_t ColourScale::LongestTickLabel() const {
  size_t longest = 0;
  for (const Tick& tick : ticks) longest = std::max(longest, tick.label.size());
  return longest;
}

const Raster* KeyedRaster(const Picture& picture) {
  for (const Raster& raster : picture.rasters)
    if (!raster.scale.ticks.empty()) return &raster;
  return nullptr;
}

double NiceNumber(double value, bool round) {
  if (!(value > 0) || !std::isfinite(value)) return 1.0;
  const double exponent = std::floor(std::log10(value));
  const double power = std::pow(10.0, exponent);
  const double fraction = value / power;  // 1 <= fraction < 10
  double nice;
  if (round)
    nice = fraction < 1.5 ? 1 : fraction < 3 ? 2 : fraction < 7 ? 5 : 10;
  else
    nice = fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10;
  return nice * power;
}

Axis NiceAxis(const std::string& label, double lo, double hi, int targetTicks) {
  MakeUsableRange(lo, hi);
  const double step = TickStep(lo, hi, targetTicks);
  Axis axis;
  axis.label = label;
  axis.lo = std::floor(lo / step + 1e-9) * step;
  axis.hi = std::ceil(hi / step - 1e-9) * step;
  axis.ticks = TicksOfStep(axis.lo, axis.hi, step);
  return axis;
}

std::vector<Tick> TicksWithin(double lo, double hi, int targetTicks) {
  MakeUsableRange(lo, hi);
  return TicksOfStep(lo, hi, TickStep(lo, hi, targetTicks));
}

std::string PlotNumber(double value, int decimals) {
  if (!std::isfinite(value)) return "";
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return "";
  std::string text(buffer, result.ptr);
  // A negative value that rounds to zero reads "0", not "-0.00".
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

PlotView MakePlotView(const Picture& picture, double left, double top, double width, double height,
                      int targetTicksX, int targetTicksY, double yUnitAspect) {
  PlotView view{picture.x, picture.y, left, top, width, height};
  MakeUsableRange(view.x.lo, view.x.hi);
  MakeUsableRange(view.y.lo, view.y.hi);
  if (!picture.equalScale) return view;
  // Picture units per drawing unit, the larger of the two so that everything still fits.
  const double frameHeight = height * yUnitAspect;
  const double scale =
      std::max((view.x.hi - view.x.lo) / width, (view.y.hi - view.y.lo) / frameHeight);
  const double xMiddle = 0.5 * (view.x.lo + view.x.hi);
  const double yMiddle = 0.5 * (view.y.lo + view.y.hi);
  view.x.lo = xMiddle - 0.5 * scale * width;
  view.x.hi = xMiddle + 0.5 * scale * width;
  view.y.lo = yMiddle - 0.5 * scale * frameHeight;
  view.y.hi = yMiddle + 0.5 * scale * frameHeight;
  // One tick step on both axes, the finer of the two, so that the grid is made of squares.
  // The widened ranges are not nice themselves: the step comes straight from the span over
  // the wanted number of ticks, which keeps about that many.
  // The finer step of the two, coarsened while the longer axis would get more than twice the
  // ticks it asked for (a long lens in a flat frame).
  const double xSpan = view.x.hi - view.x.lo, ySpan = view.y.hi - view.y.lo;
  const int xMost = 2 * std::max(1, targetTicksX), yMost = 2 * std::max(1, targetTicksY);
  double step = std::min(NiceNumber(xSpan / std::max(1, targetTicksX), true),
                         NiceNumber(ySpan / std::max(1, targetTicksY), true));
  while (xSpan / step > xMost || ySpan / step > yMost) step = NiceNumber(step * 1.01, false);
  if (!picture.x.fixedTicks) view.x.ticks = TicksOfStep(view.x.lo, view.x.hi, step);
  if (!picture.y.fixedTicks) view.y.ticks = TicksOfStep(view.y.lo, view.y.hi, step);
  return view;
}

}  // namespace lumivane
