#pragma once
// A picture as data: two axes with nicely labelled ticks, series of points or lines, filled
// polygons, circles, a legend, a title and a caption with the settings.  The renderers (SVG
// file, text cells) draw any picture; the builders in lens_pictures.h make one from a result.

#include <cstdint>
#include <string>
#include <vector>

namespace lumivane {

// What a stroke or a text stands for; each renderer maps roles to its own colours.
enum class ColourRole : uint8_t {
  kText,
  kGrid,
  kAxis,
  kShort,   // F line
  kMiddle,  // d line
  kLong,    // C line
  kTangential,
  kSagittal,
  kGlass,
  kOutline,
  kPlane,      // object and image planes
  kRay,        // the axial beam of the layout
  kFieldRay,   // the full-field beam of the layout
  kHighlight,  // spot centre and rms circle
};

// How each data point is marked; kNone for a bare line.
enum class Mark : uint8_t { kNone, kDot, kCross, kCircle, kPlus };

struct PlotPoint {
  double x = 0;
  double y = 0;
};

struct Series {
  std::vector<PlotPoint> points;
  ColourRole role = ColourRole::kMiddle;
  Mark mark = Mark::kNone;
  bool joined = true;  // a polyline through the points; false: the marks alone
};

struct FilledPolygon {
  std::vector<PlotPoint> vertices;
  ColourRole role = ColourRole::kGlass;
};

struct PlotCircle {
  PlotPoint centre;
  double radius = 0;
  ColourRole role = ColourRole::kHighlight;
};

// How a raster's values turn into shades in a file: from white to dark (an intensity), or from
// blue through white to red (a signed error about the middle of its range).  Text cells show
// either as a density that grows from lo to hi.
enum class RasterPalette : uint8_t { kSequential, kDiverging };

struct Tick {
  double value = 0;
  std::string label;
};

// The key to a raster's shades beside the plot: a bar of every shade from lo (at the bottom)
// to hi, drawn as the raster's cells are, with ticks at these values (within lo..hi) and a
// label that says what the values are.  No ticks: no key.
struct ColourScale {
  std::string label;
  std::vector<Tick> ticks;

  // The characters of the longest tick label, which sets how wide the key is drawn.
  size_t LongestTickLabel() const;
};

// A map of values over a rectangle of the picture: rows x columns equal cells, row 0 at the top
// (the largest y), each cell shaded by its value between lo (lightest) and hi (darkest).  A
// value that is not finite leaves its cell empty (outside a pupil, say).
struct Raster {
  int rows = 0;
  int columns = 0;
  std::vector<double> values;  // row by row, values[row * columns + column]
  double lo = 0;
  double hi = 1;
  // The extent of the whole grid in picture units: cell (row, column) covers
  // xLo + column * (xHi - xLo) / columns onwards, and from yHi downwards likewise.
  double xLo = 0, xHi = 1, yLo = 0, yHi = 1;
  RasterPalette palette = RasterPalette::kSequential;
  ColourRole role = ColourRole::kText;  // the colour of its cells on a terminal
  ColourScale scale;

  // The shade of a value: 0 at lo (or below), 1 at hi (or above); -1 for a value that is not
  // finite.  A range of no width shades everything at 1.
  double Level(double value) const;
  // The value of the cell holding the picture point (x, y), or NaN outside the grid.
  double ValueAt(double x, double y) const;
};

struct Axis {
  std::string label;
  double lo = 0;
  double hi = 1;
  std::vector<Tick> ticks;
  // The ticks mark things of the picture (the planes of a row of spots), not a scale: they
  // stay as given when an equal scale widens the range.
  bool fixedTicks = false;
};

struct LegendEntry {
  std::string label;
  ColourRole role = ColourRole::kMiddle;
  Mark mark = Mark::kNone;
};

struct Picture {
  std::string title;
  std::string caption;  // the settings: system, wavelength(s), field, rings, failed rays
  Axis x;
  Axis y;
  // One unit is as long across as up (a lens layout, a spot); the renderer widens one range
  // to the shape of its frame.
  bool equalScale = false;
  std::vector<Raster> rasters;          // drawn first, under everything
  std::vector<FilledPolygon> polygons;  // then the polygons
  std::vector<Series> series;
  std::vector<PlotCircle> circles;
  std::vector<LegendEntry> legend;
  int failedRays = 0;  // rays that missed a surface or were totally reflected, left out
};

// The raster whose colour scale the picture shows beside its plot (the first with one), or
// null.
const Raster* KeyedRaster(const Picture& picture);

// The tick step of a nice-numbers rule (Heckbert, "Nice numbers for graph labels", Graphics
// Gems 1990): 1, 2 or 5 times a power of ten.  `round` takes the nearest such number, otherwise
// the smallest one not below `value` (value > 0).
double NiceNumber(double value, bool round);

// An axis over [lo, hi] widened outwards to whole multiples of a nice step, about `targetTicks`
// ticks, labelled with as many decimals as the step needs.  A range of zero width, or a bound
// that is not finite, still gives a usable axis around the finite value (or [0, 1]).
Axis NiceAxis(const std::string& label, double lo, double hi, int targetTicks = 6);

// The ticks of a nice step that fall inside [lo, hi], which itself is kept.
std::vector<Tick> TicksWithin(double lo, double hi, int targetTicks = 6);

// A number for a picture: fixed-point with `decimals` places, independent of the locale, never
// "-0", and "" for a value that is not finite.
std::string PlotNumber(double value, int decimals);

// The mapping of picture units onto a frame of width x height drawing units (pixels, dots),
// with y growing upwards in the picture and downwards in the frame.
struct PlotView {
  Axis x;
  Axis y;
  double left = 0;
  double top = 0;
  double width = 1;
  double height = 1;
  double ToFrameX(double value) const { return left + (value - x.lo) / (x.hi - x.lo) * width; }
  double ToFrameY(double value) const { return top + (y.hi - value) / (y.hi - y.lo) * height; }
};

// The view of `picture` in the frame.  For an equal-scale picture the range that is too short
// for the frame's shape is widened about its middle, so one unit spans the same number of
// drawing units both ways, and its ticks are chosen again inside the new ranges, at one step
// for both axes.
// `yUnitAspect` is the height of a drawing unit over its width (2 for a text cell).
PlotView MakePlotView(const Picture& picture, double left, double top, double width, double height,
                      int targetTicksX = 6, int targetTicksY = 6, double yUnitAspect = 1.0);

}  // namespace lumivane
