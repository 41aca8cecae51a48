#include "core/plot/cell_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace lumivane {
namespace {

constexpr int kMinColumns = 20;
constexpr int kMinRows = 10;
constexpr int kDotsAcross = 2;  // braille dots across a cell
constexpr int kDotsDown = 4;    // and down

// The bit of the braille dot at (column, row) of a cell, in Unicode's numbering 1-8.
constexpr uint8_t kBrailleBit[kDotsDown][kDotsAcross] = {
    {0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

std::string BrailleGlyph(uint8_t bits) {
  // U+2800 + bits in UTF-8: 1110 0010, 1010 00bb, 10bb bbbb.
  std::string glyph(3, '\0');
  glyph[0] = static_cast<char>(0xE2);
  glyph[1] = static_cast<char>(0xA0 | (bits >> 6));
  glyph[2] = static_cast<char>(0x80 | (bits & 0x3F));
  return glyph;
}

char MarkGlyph(Mark mark) {
  switch (mark) {
    case Mark::kNone:
      return ' ';
    case Mark::kDot:
      return '*';
    case Mark::kCross:
      return 'x';
    case Mark::kCircle:
      return 'o';
    case Mark::kPlus:
      return '+';
  }
  return ' ';
}

// The drawing area: a grid of dots (braille) or of cells (ASCII, one dot a cell), with the
// role of the last thing drawn into each cell, and marks and text laid over it.
class Canvas {
 public:
  Canvas(int columns, int rows, int plotLeft, int plotTop, int plotColumns, int plotRows,
         CellMode mode)
      : mode_(mode),
        plotLeft_(plotLeft),
        plotTop_(plotTop),
        plotColumns_(plotColumns),
        plotRows_(plotRows),
        bits_(rows, std::vector<uint8_t>(columns, 0)),
        result_{columns, rows, std::vector<std::vector<Cell>>(rows, std::vector<Cell>(columns))},
        overlaid_(rows, std::vector<bool>(columns, false)) {}

  int DotsAcross() const { return plotColumns_ * (mode_ == CellMode::kBraille ? kDotsAcross : 1); }
  int DotsDown() const { return plotRows_ * (mode_ == CellMode::kBraille ? kDotsDown : 1); }

  // One dot of the drawing; `glyph` is what an ASCII cell shows for it.
  void Dot(int x, int y, ColourRole role, char glyph) {
    if (x < 0 || y < 0 || x >= DotsAcross() || y >= DotsDown()) return;
    const bool braille = mode_ == CellMode::kBraille;
    const int column = plotLeft_ + (braille ? x / kDotsAcross : x);
    const int row = plotTop_ + (braille ? y / kDotsDown : y);
    if (overlaid_[row][column]) return;
    Cell& cell = result_.cells[row][column];
    if (braille) {
      bits_[row][column] |= kBrailleBit[y % kDotsDown][x % kDotsAcross];
      cell.role = role;
    } else if (cell.glyph == " " || role != ColourRole::kAxis) {
      cell.glyph = std::string(1, glyph);
      cell.role = role;
    }
  }

  // A line between two dots, Bresenham's way.  With `every` > 1 only every n-th dot (a
  // dotted line).
  void Line(int x0, int y0, int x1, int y1, ColourRole role, char glyph, int every = 1) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (int n = 0;; ++n) {
      if (n % every == 0) Dot(x0, y0, role, glyph);
      if (x0 == x1 && y0 == y1) return;
      const int e2 = 2 * error;
      if (e2 >= dy) error += dy, x0 += sx;
      if (e2 <= dx) error += dx, y0 += sy;
    }
  }

  // A glyph laid over a cell of the drawing area, at the cell of dot (x, y).
  void MarkAt(int x, int y, ColourRole role, char glyph) {
    if (x < 0 || y < 0 || x >= DotsAcross() || y >= DotsDown()) return;
    const bool braille = mode_ == CellMode::kBraille;
    Put(plotTop_ + (braille ? y / kDotsDown : y), plotLeft_ + (braille ? x / kDotsAcross : x),
        std::string(1, glyph), role);
  }

  void Put(int row, int column, std::string glyph, ColourRole role) {
    if (row < 0 || column < 0 || row >= result_.rows || column >= result_.columns) return;
    result_.cells[row][column] = {std::move(glyph), role};
    overlaid_[row][column] = true;
  }
  // Text from `column` on, cut at the right edge; bytes beyond ASCII show as '?'.
  void Text(int row, int column, const std::string& text, ColourRole role) {
    for (size_t k = 0; k < text.size(); ++k) {
      const unsigned char c = static_cast<unsigned char>(text[k]);
      Put(row, column + static_cast<int>(k), std::string(1, c >= 0x20 && c < 0x7F ? c : '?'), role);
    }
  }
  CellPicture Finish() {
    if (mode_ == CellMode::kBraille) {
      for (int row = 0; row < result_.rows; ++row)
        for (int column = 0; column < result_.columns; ++column)
          if (!overlaid_[row][column] && bits_[row][column] != 0)
            result_.cells[row][column].glyph = BrailleGlyph(bits_[row][column]);
    }
    return std::move(result_);
  }

 private:
  CellMode mode_;
  int plotLeft_, plotTop_, plotColumns_, plotRows_;
  std::vector<std::vector<uint8_t>> bits_;
  CellPicture result_;
  std::vector<std::vector<bool>> overlaid_;
};

// The part of the segment a-b inside [0, w] x [0, h] (Liang and Barsky); false when none is.
bool ClipSegment(double& ax, double& ay, double& bx, double& by, double w, double h) {
  if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by))
    return false;
  double t0 = 0, t1 = 1;
  const double dx = bx - ax, dy = by - ay;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {ax, w - ax, ay, h - ay};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  const double x0 = ax + t0 * dx, y0 = ay + t0 * dy;
  bx = ax + t1 * dx, by = ay + t1 * dy;
  ax = x0, ay = y0;
  return true;
}

// The glyph of a line of `role` in an ASCII cell.
char LineGlyph(ColourRole role, double dx, double dy) {
  if (role == ColourRole::kAxis) return std::fabs(dx) >= std::fabs(dy) ? '-' : '|';
  if (role == ColourRole::kOutline || role == ColourRole::kGlass || role == ColourRole::kPlane)
    return '*';
  return '.';
}

// The 4 x 4 ordered-dither (Bayer) thresholds: a dot is on where the shade exceeds
// (threshold + 0.5) / 16, so a shade of k/16 lights k dots of every 4 x 4 block, spread evenly.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
// The ASCII density scale, from empty to full.
constexpr char kDensityGlyphs[] = " .:-=+*#%@";
constexpr int kDensitySteps = sizeof kDensityGlyphs - 2;  // the glyphs after the blank

// The colour scale right of the plot: a blank, the bar two cells wide, a blank, the labels.
constexpr int kScaleGap = 1;
constexpr int kScaleBarCells = 2;

// The columns the colour scale of `raster` takes.
int ScaleColumns(const Raster& raster) {
  return kScaleGap + kScaleBarCells + 1 + static_cast<int>(raster.scale.LongestTickLabel());
}

// The bar of the raster's shades from hi in the top row to lo in the bottom one, in `rows` rows
// from `top` and two columns from `left`, shaded the way the raster's cells are (ordered
// dithering of braille dots, or the ASCII density scale), and beside it the labels of its
// ticks, each on the row whose shade its value takes (one label a row).
void DrawColourScale(Canvas& canvas, const Raster& raster, int left, int top, int rows,
                     bool braille) {
  const int dotRows = rows * (braille ? kDotsDown : 1);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < kScaleBarCells; ++column) {
      std::string glyph = " ";
      if (braille) {
        uint8_t bits = 0;
        for (int dy = 0; dy < kDotsDown; ++dy) {
          for (int dx = 0; dx < kDotsAcross; ++dx) {
            const int y = row * kDotsDown + dy, x = column * kDotsAcross + dx;
            const double t = 1 - (y + 0.5) / dotRows;
            if (t * 16 > kBayer[y % 4][x % 4] + 0.5) bits |= kBrailleBit[dy][dx];
          }
        }
        if (bits != 0) glyph = BrailleGlyph(bits);
      } else {
        const double t = 1 - (row + 0.5) / dotRows;
        const int step = static_cast<int>(std::lround(t * kDensitySteps));
        if (step > 0) glyph = std::string(1, kDensityGlyphs[step]);
      }
      canvas.Put(top + row, left + column, glyph, raster.role);
    }
  }
  std::vector<bool> labelled(rows, false);
  for (const Tick& tick : raster.scale.ticks) {
    const double t = raster.Level(tick.value);
    if (t < 0) continue;
    const int row = std::clamp(static_cast<int>(std::floor((1 - t) * rows)), 0, rows - 1);
    if (labelled[row]) continue;
    labelled[row] = true;
    canvas.Text(top + row, left + kScaleBarCells + 1, tick.label, ColourRole::kText);
  }
}

class Drawing {
 public:
  Drawing(Canvas& canvas, const PlotView& view) : canvas_(canvas), view_(view) {}

  void Segment(PlotPoint a, PlotPoint b, ColourRole role) {
    double ax = view_.ToFrameX(a.x), ay = view_.ToFrameY(a.y);
    double bx = view_.ToFrameX(b.x), by = view_.ToFrameY(b.y);
    if (!ClipSegment(ax, ay, bx, by, view_.width, view_.height)) return;
    // The zero lines stay light: every other dot.
    const int every = role == ColourRole::kAxis ? 2 : 1;
    canvas_.Line(static_cast<int>(std::lround(ax)), static_cast<int>(std::lround(ay)),
                 static_cast<int>(std::lround(bx)), static_cast<int>(std::lround(by)), role,
                 LineGlyph(role, bx - ax, (by - ay) / 2), every);
  }

  // A light shading of the inside of a polygon (even-odd rule): one dot in eight, on every
  // other dot column of every fourth dot row, so lines drawn over it stay readable.
  void Shade(const std::vector<PlotPoint>& vertices, ColourRole role) {
    std::vector<PlotPoint> frame;
    for (PlotPoint p : vertices) {
      const double x = view_.ToFrameX(p.x), y = view_.ToFrameY(p.y);
      if (!std::isfinite(x) || !std::isfinite(y)) return;
      frame.push_back({x, y});
    }
    if (frame.size() < 3) return;
    std::vector<double> crossings;
    for (int y = 2; y <= static_cast<int>(view_.height); y += 4) {
      crossings.clear();
      for (size_t k = 0; k < frame.size(); ++k) {
        const PlotPoint a = frame[k], b = frame[(k + 1) % frame.size()];
        if ((a.y <= y) == (b.y <= y)) continue;
        crossings.push_back(a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x));
      }
      std::sort(crossings.begin(), crossings.end());
      for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
        const int from = std::max(0, static_cast<int>(std::ceil(crossings[k])));
        const int to = std::min(static_cast<int>(view_.width), static_cast<int>(crossings[k + 1]));
        for (int x = from + (from % 2); x <= to; x += 2) canvas_.Dot(x, y, role, ' ');
      }
    }
  }

  // A raster as a density of dots: each dot (or ASCII cell) takes the shade of the raster cell
  // under its centre; braille dots are switched on by ordered dithering, ASCII cells take a
  // glyph of the density scale.
  void Density(const Raster& raster, bool braille) {
    const int across = static_cast<int>(std::lround(view_.width)) + 1;
    const int down = static_cast<int>(std::lround(view_.height)) + 1;
    const double xScale = (view_.x.hi - view_.x.lo) / view_.width;
    const double yScale = (view_.y.hi - view_.y.lo) / view_.height;
    for (int y = 0; y < down; ++y) {
      const double py = view_.y.hi - y * yScale;
      for (int x = 0; x < across; ++x) {
        const double t = raster.Level(raster.ValueAt(view_.x.lo + x * xScale, py));
        if (!(t > 0)) continue;
        if (braille) {
          if (t * 16 > kBayer[y % 4][x % 4] + 0.5) canvas_.Dot(x, y, raster.role, ' ');
        } else {
          const int step = static_cast<int>(std::lround(t * kDensitySteps));
          if (step > 0) canvas_.Dot(x, y, raster.role, kDensityGlyphs[step]);
        }
      }
    }
  }

  void Polyline(const std::vector<PlotPoint>& points, ColourRole role, bool closed) {
    for (size_t k = 1; k < points.size(); ++k) Segment(points[k - 1], points[k], role);
    if (closed && points.size() > 2) Segment(points.back(), points.front(), role);
  }

  // The dot of a point, and its mark laid over its cell unless the mark is a plain dot.
  void Point(PlotPoint p, ColourRole role, Mark mark, bool braille) {
    const double x = view_.ToFrameX(p.x), y = view_.ToFrameY(p.y);
    if (!std::isfinite(x) || !std::isfinite(y) || x < -0.5 || y < -0.5 || x > view_.width + 0.5 ||
        y > view_.height + 0.5)
      return;
    const int ix = static_cast<int>(std::lround(x)), iy = static_cast<int>(std::lround(y));
    if (mark == Mark::kNone) return;
    if (mark == Mark::kDot && braille)
      canvas_.Dot(ix, iy, role, '*');
    else
      canvas_.MarkAt(ix, iy, role, MarkGlyph(mark));
  }

 private:
  Canvas& canvas_;
  const PlotView& view_;
};

// The caption in at most `room` characters.  One too long keeps its first parts (the settings,
// between ", ") and its last (where the count of failed rays stands) whole, with "..." for
// those between; if not even the first and the last fit, it keeps its end.
std::string ShortenedCaption(const std::string& caption, size_t room) {
  if (caption.size() <= room) return caption;
  constexpr std::string_view kSeparator = ", ";
  constexpr std::string_view kLeftOut = ", ..., ";
  const size_t lastStart = caption.rfind(kSeparator);
  if (lastStart != std::string::npos) {
    const std::string last = caption.substr(lastStart + kSeparator.size());
    size_t keep = std::string::npos;  // the length of the first parts that fit
    for (size_t end = caption.find(kSeparator); end < lastStart;
         end = caption.find(kSeparator, end + kSeparator.size())) {
      if (end + kLeftOut.size() + last.size() > room) break;
      keep = end;
    }
    if (keep != std::string::npos) return caption.substr(0, keep) + std::string(kLeftOut) + last;
  }
  return "..." + caption.substr(caption.size() - (room - 3));
}

}  // namespace

std::string CellPicture::RowText(int row) const {
  std::string text;
  if (row < 0 || row >= rows) return text;
  for (const Cell& cell : cells[row]) text += cell.glyph;
  return text;
}

CellLayout CellLayoutOf(int rows) {
  rows = std::max(rows, kMinRows);
  CellLayout layout;
  layout.freeRow = rows - 1;
  layout.xLabelRow = rows - 2;
  layout.tickLabelRow = rows - 3;
  layout.axisRow = rows - 4;
  layout.lastPlotRow = rows - 5;
  return layout;
}

CellPicture RenderToCells(const Picture& picture, int columns, int rows, CellMode mode) {
  columns = std::max(columns, kMinColumns);
  rows = std::max(rows, kMinRows);
  const CellLayout layout = CellLayoutOf(rows);
  const bool braille = mode == CellMode::kBraille;
  const int plotRows = layout.lastPlotRow - layout.firstPlotRow + 1;

  // A first view only for the y tick labels, whose width sets where the plot starts.
  const int ticksY = std::max(2, plotRows / 3);
  const int ticksX = std::max(2, columns / 12);
  size_t labelWidth = 1;
  {
    const PlotView probe = MakePlotView(picture, 0, 0, 2.0 * columns, 4.0 * plotRows, ticksX,
                                        ticksY, braille ? 1.0 : 2.0);
    for (const Tick& tick : probe.y.ticks) labelWidth = std::max(labelWidth, tick.label.size());
  }
  const int axisColumn = std::min<int>(labelWidth, 12);
  const int plotLeft = axisColumn + 1;
  // A colour scale takes the right edge, at most a third of the width.
  const Raster* keyed = KeyedRaster(picture);
  const int scaleColumns = keyed ? std::min(ScaleColumns(*keyed), columns / 3) : 0;
  const int plotColumns = columns - plotLeft - scaleColumns;
  const int plotRight = plotLeft + plotColumns;  // the first column past the plot

  Canvas canvas(columns, rows, plotLeft, layout.firstPlotRow, plotColumns, plotRows, mode);
  // One dot of braille is about square (a cell is twice as tall as wide); an ASCII cell is
  // a dot twice as tall as wide.
  const PlotView view = MakePlotView(picture, 0, 0, canvas.DotsAcross() - 1, canvas.DotsDown() - 1,
                                     ticksX, ticksY, braille ? 1.0 : 2.0);

  Drawing drawing(canvas, view);
  for (const Raster& raster : picture.rasters) drawing.Density(raster, braille);
  for (const FilledPolygon& polygon : picture.polygons) {
    if (braille) drawing.Shade(polygon.vertices, polygon.role);
    drawing.Polyline(polygon.vertices, polygon.role, true);
  }
  for (const Series& series : picture.series)
    if (series.joined) drawing.Polyline(series.points, series.role, false);
  for (const PlotCircle& circle : picture.circles) {
    if (!std::isfinite(circle.radius) || circle.radius <= 0) continue;
    std::vector<PlotPoint> outline;
    constexpr int kSegments = 72;
    for (int k = 0; k <= kSegments; ++k) {
      const double angle = 2 * 3.14159265358979 * k / kSegments;
      outline.push_back({circle.centre.x + circle.radius * std::cos(angle),
                         circle.centre.y + circle.radius * std::sin(angle)});
    }
    drawing.Polyline(outline, circle.role, false);
  }
  // The marks last, so no line hides them.
  for (const Series& series : picture.series)
    for (PlotPoint p : series.points) drawing.Point(p, series.role, series.mark, braille);

  // Axes: a line on the left and at the bottom, with the ticks on them.
  const char* vertical = braille ? "\u2502" : "|";
  const char* horizontal = braille ? "\u2500" : "-";
  for (int row = layout.firstPlotRow; row <= layout.lastPlotRow; ++row)
    canvas.Put(row, axisColumn, vertical, ColourRole::kAxis);
  for (int column = plotLeft; column < plotRight; ++column)
    canvas.Put(layout.axisRow, column, horizontal, ColourRole::kAxis);
  canvas.Put(layout.axisRow, axisColumn, braille ? "\u2514" : "+", ColourRole::kAxis);
  const int dotsPerRow = braille ? kDotsDown : 1;
  const int dotsPerColumn = braille ? kDotsAcross : 1;
  for (const Tick& tick : view.y.ticks) {
    const long dot = std::lround(view.ToFrameY(tick.value));
    if (dot < 0 || dot >= canvas.DotsDown()) continue;
    const int row = layout.firstPlotRow + static_cast<int>(dot) / dotsPerRow;
    canvas.Put(row, axisColumn, braille ? "\u2524" : "+", ColourRole::kAxis);
    const int length = static_cast<int>(tick.label.size());
    canvas.Text(row, std::max(0, axisColumn - length), tick.label, ColourRole::kText);
  }
  int freeFrom = 0;  // x tick labels never touch
  for (const Tick& tick : view.x.ticks) {
    const long dot = std::lround(view.ToFrameX(tick.value));
    if (dot < 0 || dot >= canvas.DotsAcross()) continue;
    const int column = plotLeft + static_cast<int>(dot) / dotsPerColumn;
    canvas.Put(layout.axisRow, column, braille ? "\u252c" : "+", ColourRole::kAxis);
    const int length = static_cast<int>(tick.label.size());
    const int start = std::clamp(column - length / 2, 0, plotRight - length);
    if (start < freeFrom) continue;
    canvas.Text(layout.tickLabelRow, start, tick.label, ColourRole::kText);
    freeFrom = start + length + 1;
  }

  // Title and caption, axis labels, legend.
  std::string heading = picture.title;
  if (static_cast<int>(heading.size()) > columns) heading.resize(columns);
  const int captionRoom = columns - static_cast<int>(heading.size()) - 4;
  if (!picture.caption.empty() && captionRoom >= 8)
    heading += "  (" + ShortenedCaption(picture.caption, static_cast<size_t>(captionRoom)) + ")";
  canvas.Text(layout.titleRow, 0, heading, ColourRole::kText);
  const int xLabelStart =
      plotLeft + std::max(0, (plotColumns - static_cast<int>(picture.x.label.size())) / 2);
  canvas.Text(layout.xLabelRow, xLabelStart, picture.x.label.substr(0, columns), ColourRole::kText);

  // The colour scale with its label at the right end of the label row, over the bar; the
  // legend to the left of it.
  int legendColumn = columns;
  if (keyed) {
    DrawColourScale(canvas, *keyed, plotRight + kScaleGap, layout.firstPlotRow, plotRows, braille);
    const std::string& label = keyed->scale.label;
    legendColumn = std::max(0, columns - static_cast<int>(label.size()));
    canvas.Text(layout.labelRow, legendColumn, label.substr(0, columns), ColourRole::kText);
  }
  for (auto entry = picture.legend.rbegin(); entry != picture.legend.rend(); ++entry) {
    const int length = static_cast<int>(entry->label.size()) + 2;
    if (legendColumn - length - 2 < 0) break;
    legendColumn -= length + 2;
    const char mark = entry->mark == Mark::kNone ? '-' : MarkGlyph(entry->mark);
    canvas.Put(layout.labelRow, legendColumn, std::string(1, mark), entry->role);
    canvas.Text(layout.labelRow, legendColumn + 2, entry->label, entry->role);
  }
  std::string yLabel = picture.y.label;
  const int room = std::max(0, legendColumn - 2);
  if (static_cast<int>(yLabel.size()) > room) yLabel.resize(room);
  canvas.Text(layout.labelRow, 0, yLabel, ColourRole::kText);
  return canvas.Finish();
}

}  // namespace lumivane
