#include "core/plot/svg_picture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "core/text/utf8_text.h"

namespace lumivane {
namespace {

// Frame of the plot area inside the picture, in pixels.
constexpr double kLeftMargin = 78;
constexpr double kRightMargin = 24;
constexpr double kTopMargin = 46;
constexpr double kBottomMargin = 74;
constexpr int kFontSize = 13;

struct RoleStyle {
  const char* colour;
  const char* dash;  // stroke-dasharray, "" for solid
  double width;
};

RoleStyle StyleOf(ColourRole role) {
  switch (role) {
    case ColourRole::kText:
      return {"#222222", "", 1};
    case ColourRole::kGrid:
      return {"#dddddd", "", 1};
    case ColourRole::kAxis:
      return {"#888888", "8 3 2 3", 1};
    case ColourRole::kShort:
      return {"#1f5fbf", "7 3", 1.6};
    case ColourRole::kMiddle:
      return {"#2a9d3a", "", 1.6};
    case ColourRole::kLong:
      return {"#d1332e", "2 2.5", 1.8};
    case ColourRole::kTangential:
      return {"#1f5fbf", "", 1.6};
    case ColourRole::kSagittal:
      return {"#d1332e", "7 3", 1.6};
    case ColourRole::kGlass:
      return {"#cfe2f3", "", 1};
    case ColourRole::kOutline:
      return {"#33415c", "", 1.3};
    case ColourRole::kPlane:
      return {"#777777", "4 3", 1.2};
    case ColourRole::kRay:
      return {"#e07000", "", 1};
    case ColourRole::kFieldRay:
      return {"#7b3fa8", "", 1};
    case ColourRole::kHighlight:
      return {"#222222", "", 1.2};
  }
  return {"#000000", "", 1};
}

// A pixel coordinate as text: two decimals are a hundredth of a pixel, trailing zeros
// dropped, written straight into `out` (the SVG of a layout holds thousands).  Far outside
// the picture a coordinate is held at a million pixels, which the clip hides just the same.
void AppendCoordinate(std::string& out, double value) {
  constexpr double kFarPixels = 1e6;
  value = std::isfinite(value) ? std::clamp(value, -kFarPixels, kFarPixels) : 0.0;
  // In whole hundredths, as integers: exact, and much faster than formatting a double.
  const long long hundredths = std::llround(value * 100);
  if (hundredths < 0) out += '-';
  const unsigned long long magnitude = hundredths < 0 ? -hundredths : hundredths;
  char buffer[24];
  out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, magnitude / 100).ptr);
  const int fraction = static_cast<int>(magnitude % 100);
  if (fraction != 0) {
    out += '.';
    out += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) out += static_cast<char>('0' + fraction % 10);
  }
}

std::string Coordinate(double value) {
  std::string text;
  AppendCoordinate(text, value);
  return text;
}

// Eight hex digits of the FNV-1a hash of `text`: a stable name for it.
std::string ContentKey(std::string_view text) {
  uint32_t hash = 2166136261u;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key(8, '0');
  for (int k = 7; k >= 0; --k, hash >>= 4) key[k] = kHex[hash & 0xF];
  return key;
}

// A small writer of well-formed XML: elements open and close in order, every attribute value
// and text escaped.
class XmlWriter {
 public:
  using Attributes = std::initializer_list<std::pair<const char*, std::string>>;

  void Open(const char* name, Attributes attributes) {
    Start(name, attributes);
    out_ += ">\n";
    open_.push_back(name);
  }
  void Empty(const char* name, Attributes attributes) {
    Start(name, attributes);
    out_ += "/>\n";
  }
  void TextElement(const char* name, Attributes attributes, std::string_view text) {
    Start(name, attributes);
    out_ += '>';
    out_ += EscapeXml(text);
    out_ += "</";
    out_ += name;
    out_ += ">\n";
  }
  void Close() {
    out_ += "</";
    out_ += open_.back();
    out_ += ">\n";
    open_.pop_back();
  }
  std::string Finish() {
    while (!open_.empty()) Close();
    return std::move(out_);
  }
  void Raw(std::string_view text) { out_ += text; }

 private:
  void Start(const char* name, Attributes attributes) {
    out_ += '<';
    out_ += name;
    for (const auto& [key, value] : attributes) {
      if (value.empty()) continue;
      out_ += ' ';
      out_ += key;
      out_ += "=\"";
      out_ += EscapeXml(value);
      out_ += '"';
    }
  }
  std::string out_;
  std::vector<const char*> open_;
};

std::string PointList(const PlotView& view, const std::vector<PlotPoint>& points) {
  std::string text;
  for (PlotPoint p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    if (!text.empty()) text += ' ';
    AppendCoordinate(text, view.ToFrameX(p.x));
    text += ',';
    AppendCoordinate(text, view.ToFrameY(p.y));
  }
  return text;
}

// A mark of `kind` at pixel (x, y).
void WriteMark(XmlWriter& xml, Mark mark, double x, double y, const RoleStyle& style) {
  constexpr double r = 3.5;
  const std::string colour = style.colour;
  switch (mark) {
    case Mark::kNone:
      return;
    case Mark::kDot:
      xml.Empty("circle",
                {{"cx", Coordinate(x)}, {"cy", Coordinate(y)}, {"r", "1.8"}, {"fill", colour}});
      return;
    case Mark::kCircle:
      xml.Empty("circle", {{"cx", Coordinate(x)},
                           {"cy", Coordinate(y)},
                           {"r", Coordinate(r)},
                           {"fill", "white"},
                           {"stroke", colour},
                           {"stroke-width", "1.2"}});
      return;
    case Mark::kCross:
    case Mark::kPlus: {
      const bool cross = mark == Mark::kCross;
      const std::string d = cross ? "M" + Coordinate(x - r) + ',' + Coordinate(y - r) + "L" +
                                        Coordinate(x + r) + ',' + Coordinate(y + r) + "M" +
                                        Coordinate(x - r) + ',' + Coordinate(y + r) + "L" +
                                        Coordinate(x + r) + ',' + Coordinate(y - r)
                                  : "M" + Coordinate(x - r - 0.5) + ',' + Coordinate(y) + "H" +
                                        Coordinate(x + r + 0.5) + "M" + Coordinate(x) + ',' +
                                        Coordinate(y - r - 0.5) + "V" + Coordinate(y + r + 0.5);
      xml.Empty("path", {{"d", d}, {"stroke", colour}, {"stroke-width", "1.4"}});
      return;
    }
  }
}

void WriteSeries(XmlWriter& xml, const PlotView& view, const Series& series) {
  const RoleStyle style = StyleOf(series.role);
  if (series.joined && series.points.size() >= 2) {
    xml.Empty("polyline", {{"points", PointList(view, series.points)},
                           {"fill", "none"},
                           {"stroke", style.colour},
                           {"stroke-width", Coordinate(style.width)},
                           {"stroke-dasharray", style.dash},
                           {"stroke-linejoin", "round"}});
  }
  for (PlotPoint p : series.points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    WriteMark(xml, series.mark, view.ToFrameX(p.x), view.ToFrameY(p.y), style);
  }
}

// The shades of a raster: level 0 is the colour of lo, the last level that of hi.  An odd
// count puts the white of a diverging scale on a level of its own.
constexpr int kRasterLevels = 33;

struct Rgb {
  double r, g, b;
};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kSequentialDark{8, 48, 107};
constexpr Rgb kDivergingLow{33, 102, 172};
constexpr Rgb kDivergingHigh{178, 24, 43};

Rgb Mix(Rgb a, Rgb b, double t) {
  return {a.r + t * (b.r - a.r), a.g + t * (b.g - a.g), a.b + t * (b.b - a.b)};
}

std::string HexColour(Rgb colour) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text = "#";
  for (const double channel : {colour.r, colour.g, colour.b}) {
    const int value = std::clamp(static_cast<int>(std::lround(channel)), 0, 255);
    text += kHex[value >> 4];
    text += kHex[value & 0xF];
  }
  return text;
}

std::string LevelColour(RasterPalette palette, int level) {
  const double t = static_cast<double>(level) / (kRasterLevels - 1);
  if (palette == RasterPalette::kSequential) return HexColour(Mix(kWhite, kSequentialDark, t));
  return HexColour(t < 0.5 ? Mix(kDivergingLow, kWhite, 2 * t)
                           : Mix(kWhite, kDivergingHigh, 2 * t - 1));
}

// A raster as one path per shade, each a list of rectangles: the runs of cells of that shade
// along each row.  The white of a sequential scale is the background and is not drawn.
void WriteRaster(XmlWriter& xml, const PlotView& view, const Raster& raster) {
  if (raster.rows <= 0 || raster.columns <= 0 ||
      raster.values.size() < static_cast<size_t>(raster.rows) * raster.columns)
    return;
  const double dx = (raster.xHi - raster.xLo) / raster.columns;
  const double dy = (raster.yHi - raster.yLo) / raster.rows;
  if (!std::isfinite(dx) || !std::isfinite(dy) || !(dx > 0) || !(dy > 0)) return;
  std::vector<std::string> paths(kRasterLevels);
  auto levelOf = [&](int row, int column) {
    const double t =
        raster.Level(raster.values[static_cast<size_t>(row) * raster.columns + column]);
    return t < 0 ? -1 : static_cast<int>(std::lround(t * (kRasterLevels - 1)));
  };
  for (int row = 0; row < raster.rows; ++row) {
    const double top = view.ToFrameY(raster.yHi - row * dy);
    const double bottom = view.ToFrameY(raster.yHi - (row + 1) * dy);
    for (int column = 0; column < raster.columns;) {
      const int level = levelOf(row, column);
      int end = column + 1;
      while (end < raster.columns && levelOf(row, end) == level) ++end;
      const bool background = raster.palette == RasterPalette::kSequential && level == 0;
      if (level >= 0 && !background) {
        std::string& d = paths[level];
        const double left = view.ToFrameX(raster.xLo + column * dx);
        d += 'M';
        AppendCoordinate(d, left);
        d += ',';
        AppendCoordinate(d, top);
        d += 'H';
        AppendCoordinate(d, view.ToFrameX(raster.xLo + end * dx));
        d += 'V';
        AppendCoordinate(d, bottom);
        d += 'H';
        AppendCoordinate(d, left);
        d += 'Z';
      }
      column = end;
    }
  }
  xml.Open("g", {{"shape-rendering", "crispEdges"}});
  for (int level = 0; level < kRasterLevels; ++level) {
    if (paths[level].empty()) continue;
    xml.Empty("path", {{"d", paths[level]}, {"fill", LevelColour(raster.palette, level)}});
  }
  xml.Close();
}

// The colour scale right of the plot: a gap, the bar, its ticks and their labels, then the
// scale's label turned upright along it.
constexpr double kScaleGap = 18;
constexpr double kScaleBarWidth = 16;
constexpr double kScaleTickLength = 5;
constexpr double kScaleLabelRoom = 24;       // for the upright label
constexpr double kTickCharacterWidth = 7.2;  // of a tick label's characters at 12 pixels

// How much wider the right margin grows for the raster's colour scale.
double ScaleMargin(const Raster& raster) {
  return kScaleGap + kScaleBarWidth + kScaleTickLength + 4 +
         kTickCharacterWidth * raster.scale.LongestTickLabel() + kScaleLabelRoom;
}

// The bar of the raster's shades from lo at the bottom to hi at the top, beside the plot area
// whose right edge is at `left` and which spans `top` to `bottom`: each shade a band where the
// raster's cells take it, the ticks at their values, the label upright at the far side.
void WriteColourScale(XmlWriter& xml, const Raster& raster, double left, double top,
                      double bottom) {
  const double barLeft = left + kScaleGap;
  const double height = bottom - top;
  auto yOf = [&](double level) { return bottom - level * height; };
  xml.Open("g", {{"shape-rendering", "crispEdges"}});
  for (int level = 0; level < kRasterLevels; ++level) {
    // A cell takes shade `level` for levels within half a step of it.
    const double lo = std::max(0.0, (level - 0.5) / (kRasterLevels - 1));
    const double hi = std::min(1.0, (level + 0.5) / (kRasterLevels - 1));
    xml.Empty("rect", {{"x", Coordinate(barLeft)},
                       {"y", Coordinate(yOf(hi))},
                       {"width", Coordinate(kScaleBarWidth)},
                       {"height", Coordinate(yOf(lo) - yOf(hi))},
                       {"fill", LevelColour(raster.palette, level)}});
  }
  xml.Close();
  xml.Empty("rect", {{"x", Coordinate(barLeft)},
                     {"y", Coordinate(top)},
                     {"width", Coordinate(kScaleBarWidth)},
                     {"height", Coordinate(height)},
                     {"fill", "none"},
                     {"stroke", "#444444"}});
  const std::string textColour = StyleOf(ColourRole::kText).colour;
  const double tickLeft = barLeft + kScaleBarWidth;
  xml.Open("g", {{"font-size", "12"}, {"fill", textColour}});
  for (const Tick& tick : raster.scale.ticks) {
    const double level = raster.Level(tick.value);
    if (level < 0) continue;
    const std::string y = Coordinate(yOf(level));
    xml.Empty("line", {{"x1", Coordinate(tickLeft)},
                       {"y1", y},
                       {"x2", Coordinate(tickLeft + kScaleTickLength)},
                       {"y2", y},
                       {"stroke", "#444444"}});
    xml.TextElement(
        "text",
        {{"x", Coordinate(tickLeft + kScaleTickLength + 3)}, {"y", Coordinate(yOf(level) + 4)}},
        tick.label);
  }
  xml.Close();
  const std::string labelX =
      Coordinate(tickLeft + kScaleTickLength + 4 +
                 kTickCharacterWidth * raster.scale.LongestTickLabel() + kScaleLabelRoom / 2 + 4);
  const std::string labelY = Coordinate(top + height / 2);
  xml.TextElement("text",
                  {{"x", labelX},
                   {"y", labelY},
                   {"text-anchor", "middle"},
                   {"transform", "rotate(-90 " + labelX + ' ' + labelY + ')'},
                   {"fill", textColour}},
                  raster.scale.label);
}

// The corner of the plot area where a legend box of that size covers the fewest points of the
// drawing (the upper right one when several are equally free).
std::pair<double, double> LegendCorner(const Picture& picture, const PlotView& view,
                                       double boxWidth, double boxHeight) {
  constexpr double kInset = 8;
  const double left = view.left + kInset, right = view.left + view.width - boxWidth - kInset;
  const double top = view.top + kInset, bottom = view.top + view.height - boxHeight - kInset;
  const std::pair<double, double> corners[4] = {
      {right, top}, {left, top}, {right, bottom}, {left, bottom}};
  // The drawing in pixels once, with points along the lines between far-apart points,
  // which cover the box too.
  std::vector<PlotPoint> pixels;
  for (const Series& series : picture.series) {
    if (series.role == ColourRole::kAxis) continue;
    PlotPoint previous{};
    for (size_t n = 0; n < series.points.size(); ++n) {
      const PlotPoint p{view.ToFrameX(series.points[n].x), view.ToFrameY(series.points[n].y)};
      pixels.push_back(p);
      if (series.joined && n > 0) {
        for (int step = 1; step < 8; ++step) {
          const double t = step / 8.0;
          pixels.push_back(
              {previous.x + t * (p.x - previous.x), previous.y + t * (p.y - previous.y)});
        }
      }
      previous = p;
    }
  }
  int best = 0, fewest = -1;
  for (int k = 0; k < 4; ++k) {
    const auto [x0, y0] = corners[k];
    int covered = 0;
    for (PlotPoint p : pixels)
      covered +=
          p.x >= x0 - 4 && p.x <= x0 + boxWidth + 4 && p.y >= y0 - 4 && p.y <= y0 + boxHeight + 4;
    if (fewest < 0 || covered < fewest) best = k, fewest = covered;
  }
  return corners[best];
}

}  // namespace

std::string EscapeXml(std::string_view text) {
  // Most values (coordinates, colours) are plain ASCII that needs nothing done.
  bool plain = true;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    plain = plain && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'' && byte >= 0x20 &&
            byte < 0x80;
  }
  if (plain) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const char32_t character = NextCharacter(text, at);
    switch (character) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '\r':
        // A parser turns a bare carriage return into a line feed: the reference keeps it.
        out += "&#13;";
        break;
      default:
        // Bytes that are no UTF-8 read as U+FFFD; what XML does not allow at all (most control
        // characters, U+FFFE and U+FFFF) becomes U+FFFD too, so that the document stays
        // well-formed and the reader still sees that something stood there.
        AppendUtf8(out, IsXmlCharacter(character) ? character : kReplacementCharacter);
    }
  }
  return out;
}

std::string RenderSvg(const Picture& picture, SvgSize size) {
  const double width = std::max(size.width, 200);
  const Raster* keyed = KeyedRaster(picture);
  const double plotWidth =
      width - kLeftMargin - kRightMargin - (keyed ? std::min(ScaleMargin(*keyed), width / 3) : 0);
  double height = size.height > 0 ? std::max(size.height, 160) : 560;
  if (size.height <= 0 && picture.equalScale) {
    const double xSpan = picture.x.hi - picture.x.lo, ySpan = picture.y.hi - picture.y.lo;
    if (xSpan > 0 && ySpan > 0 && std::isfinite(xSpan / ySpan))
      height = std::clamp(plotWidth * ySpan / xSpan + kTopMargin + kBottomMargin, 300.0, 700.0);
  }
  const double plotHeight = height - kTopMargin - kBottomMargin;
  const PlotView view = MakePlotView(picture, kLeftMargin, kTopMargin, plotWidth, plotHeight, 8, 6);
  const double right = kLeftMargin + plotWidth, bottom = kTopMargin + plotHeight;

  XmlWriter xml;
  xml.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  xml.Open("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
                   {"width", Coordinate(width)},
                   {"height", Coordinate(height)},
                   {"viewBox", "0 0 " + Coordinate(width) + ' ' + Coordinate(height)},
                   {"font-family", "DejaVu Sans, Helvetica, Arial, sans-serif"},
                   {"font-size", std::to_string(kFontSize)}});
  xml.TextElement("title", {}, picture.title);
  if (!picture.caption.empty()) xml.TextElement("desc", {}, picture.caption);
  xml.Empty("rect", {{"width", "100%"}, {"height", "100%"}, {"fill", "white"}});

  // Grid and tick labels.
  xml.Open("g", {{"stroke", StyleOf(ColourRole::kGrid).colour}, {"stroke-width", "1"}});
  for (const Tick& tick : view.x.ticks) {
    const std::string x = Coordinate(view.ToFrameX(tick.value));
    xml.Empty("line",
              {{"x1", x}, {"y1", Coordinate(kTopMargin)}, {"x2", x}, {"y2", Coordinate(bottom)}});
  }
  for (const Tick& tick : view.y.ticks) {
    const std::string y = Coordinate(view.ToFrameY(tick.value));
    xml.Empty("line",
              {{"x1", Coordinate(kLeftMargin)}, {"y1", y}, {"x2", Coordinate(right)}, {"y2", y}});
  }
  xml.Close();
  xml.Open("g", {{"fill", StyleOf(ColourRole::kText).colour}, {"font-size", "12"}});
  for (const Tick& tick : view.x.ticks) {
    xml.TextElement("text",
                    {{"x", Coordinate(view.ToFrameX(tick.value))},
                     {"y", Coordinate(bottom + 17)},
                     {"text-anchor", "middle"}},
                    tick.label);
  }
  for (const Tick& tick : view.y.ticks) {
    xml.TextElement("text",
                    {{"x", Coordinate(kLeftMargin - 6)},
                     {"y", Coordinate(view.ToFrameY(tick.value) + 4)},
                     {"text-anchor", "end"}},
                    tick.label);
  }
  xml.Close();

  // The drawing, clipped to the plot area.
  // The clip path's id: the same for the same picture, different for pictures of other
  // titles or sizes, so several pictures can stand inline in one HTML page.
  const std::string clipId =
      "plot-area-" + ContentKey(picture.title + '|' + picture.caption + '|' + Coordinate(width) +
                                'x' + Coordinate(height));
  xml.Open("clipPath", {{"id", clipId}});
  xml.Empty("rect", {{"x", Coordinate(kLeftMargin)},
                     {"y", Coordinate(kTopMargin)},
                     {"width", Coordinate(plotWidth)},
                     {"height", Coordinate(plotHeight)}});
  xml.Close();
  xml.Open("g", {{"clip-path", "url(#" + clipId + ")"}});
  for (const Raster& raster : picture.rasters) WriteRaster(xml, view, raster);
  for (const FilledPolygon& polygon : picture.polygons) {
    xml.Empty("polygon", {{"points", PointList(view, polygon.vertices)},
                          {"fill", StyleOf(polygon.role).colour},
                          {"stroke", StyleOf(ColourRole::kOutline).colour},
                          {"stroke-width", "1"},
                          {"stroke-linejoin", "round"}});
  }
  for (const Series& series : picture.series) WriteSeries(xml, view, series);
  for (const PlotCircle& circle : picture.circles) {
    if (!std::isfinite(circle.radius) || !std::isfinite(circle.centre.x) ||
        !std::isfinite(circle.centre.y))
      continue;
    const RoleStyle style = StyleOf(circle.role);
    const double rx = circle.radius / (view.x.hi - view.x.lo) * plotWidth;
    const double ry = circle.radius / (view.y.hi - view.y.lo) * plotHeight;
    xml.Empty("ellipse", {{"cx", Coordinate(view.ToFrameX(circle.centre.x))},
                          {"cy", Coordinate(view.ToFrameY(circle.centre.y))},
                          {"rx", Coordinate(rx)},
                          {"ry", Coordinate(ry)},
                          {"fill", "none"},
                          {"stroke", style.colour},
                          {"stroke-width", Coordinate(style.width)},
                          {"stroke-dasharray", "5 3"}});
  }
  xml.Close();
  xml.Empty("rect", {{"x", Coordinate(kLeftMargin)},
                     {"y", Coordinate(kTopMargin)},
                     {"width", Coordinate(plotWidth)},
                     {"height", Coordinate(plotHeight)},
                     {"fill", "none"},
                     {"stroke", "#444444"}});

  if (keyed) WriteColourScale(xml, *keyed, right, kTopMargin, bottom);

  // Title, axis labels, caption.
  const std::string textColour = StyleOf(ColourRole::kText).colour;
  xml.TextElement("text",
                  {{"x", Coordinate(kLeftMargin)},
                   {"y", "28"},
                   {"font-size", "17"},
                   {"font-weight", "bold"},
                   {"fill", textColour}},
                  picture.title);
  xml.TextElement("text",
                  {{"x", Coordinate(kLeftMargin + plotWidth / 2)},
                   {"y", Coordinate(bottom + 38)},
                   {"text-anchor", "middle"},
                   {"fill", textColour}},
                  view.x.label);
  const std::string yLabelX = "18", yLabelY = Coordinate(kTopMargin + plotHeight / 2);
  xml.TextElement("text",
                  {{"x", yLabelX},
                   {"y", yLabelY},
                   {"text-anchor", "middle"},
                   {"transform", "rotate(-90 " + yLabelX + ' ' + yLabelY + ')'},
                   {"fill", textColour}},
                  view.y.label);
  xml.TextElement("text",
                  {{"x", Coordinate(kLeftMargin)},
                   {"y", Coordinate(height - 12)},
                   {"font-size", "12"},
                   {"fill", "#555555"}},
                  picture.caption);

  // Legend in the upper right corner of the plot area, on a white box.
  if (!picture.legend.empty()) {
    size_t longest = 0;
    for (const LegendEntry& entry : picture.legend) longest = std::max(longest, entry.label.size());
    const double boxWidth = 46 + 7.2 * longest;
    const double boxHeight = 8 + 18.0 * picture.legend.size();
    const auto [x0, y0] = LegendCorner(picture, view, boxWidth, boxHeight);
    xml.Open("g", {{"font-size", "12"}});
    xml.Empty("rect", {{"x", Coordinate(x0)},
                       {"y", Coordinate(y0)},
                       {"width", Coordinate(boxWidth)},
                       {"height", Coordinate(boxHeight)},
                       {"fill", "white"},
                       {"fill-opacity", "0.9"},
                       {"stroke", "#bbbbbb"}});
    for (size_t k = 0; k < picture.legend.size(); ++k) {
      const LegendEntry& entry = picture.legend[k];
      const RoleStyle style = StyleOf(entry.role);
      const double y = y0 + 13 + 18.0 * k;
      if (entry.mark != Mark::kDot) {
        xml.Empty("line", {{"x1", Coordinate(x0 + 8)},
                           {"y1", Coordinate(y)},
                           {"x2", Coordinate(x0 + 34)},
                           {"y2", Coordinate(y)},
                           {"stroke", style.colour},
                           {"stroke-width", Coordinate(style.width)},
                           {"stroke-dasharray",
                            entry.mark == Mark::kCircle && entry.role == ColourRole::kHighlight
                                ? "5 3"
                                : style.dash}});
      }
      if (entry.role != ColourRole::kHighlight || entry.mark != Mark::kCircle)
        WriteMark(xml, entry.mark, x0 + 21, y, style);
      xml.TextElement("text",
                      {{"x", Coordinate(x0 + 40)}, {"y", Coordinate(y + 4)}, {"fill", textColour}},
                      entry.label);
    }
    xml.Close();
  }
  return xml.Finish();
}

}  // namespace lumivane
