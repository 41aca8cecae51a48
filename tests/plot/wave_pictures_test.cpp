// The pictures of the wave-optics analyses and the raster they draw their maps with: the
// raster's shades in SVG and as braille or ASCII density, and each picture against the result
// it shows.

#include "core/plot/wave_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "core/files/system_file.h"
#include "core/lens/lens_builder.h"
#include "core/plot/cell_picture.h"
#include "core/plot/svg_picture.h"
#include "parsed_xml.h"
#include "sample_lenses.h"
#include "wave/wave_lenses.h"

namespace lumivane {
namespace {

using testing_samples::LoadSample;

LensSystem Cooke() { return LoadSample("cooke-triplet.lens"); }

// A plano-convex crown singlet of focal length 100 stopped down to f/50 for a distant object:
// its wavefront is flat to a thousandth of a wave, so it is as good as perfect.
LensSystem SlowSinglet() {
  return MakeLens(1e10, 0.05, {{1 / 51.68, 4, 1, 1.5168, 64.17}, {0, 0, 20}});
}

// A picture over exactly [0, xHi] x [0, 1] (no padding, so the plot area is the raster's
// extent) holding one raster of one row.
Picture RasterPicture(std::vector<double> values, double xHi) {
  Picture picture;
  picture.title = "Raster";
  picture.x = {"x", 0, xHi, TicksWithin(0, xHi)};
  picture.y = {"y", 0, 1, TicksWithin(0, 1)};
  Raster raster;
  raster.rows = 1;
  raster.columns = static_cast<int>(values.size());
  raster.values = std::move(values);
  raster.xHi = xHi;
  raster.role = ColourRole::kHighlight;
  picture.rasters.push_back(raster);
  return picture;
}

int PlotLeft(const CellPicture& cells) {
  const int row = CellLayoutOf(cells.rows).axisRow;
  for (int column = 0; column < cells.columns; ++column)
    if (cells.cells[row][column].glyph != " ") return column + 1;
  return -1;
}

// The dots of a braille glyph as a bit mask (0 for any other glyph).
int BrailleBits(const std::string& glyph) {
  if (glyph.size() != 3 || static_cast<unsigned char>(glyph[0]) != 0xE2) return 0;
  return ((static_cast<unsigned char>(glyph[1]) & 0x03) << 6) |
         (static_cast<unsigned char>(glyph[2]) & 0x3F);
}

TEST(Raster, LevelsAndCellsOfPicturePoints) {
  Raster raster;
  raster.rows = 2;
  raster.columns = 3;
  raster.values = {1, 2, 3, 4, 5, 6};
  raster.lo = 2;
  raster.hi = 6;
  raster.xLo = -3, raster.xHi = 3, raster.yLo = 0, raster.yHi = 2;
  EXPECT_EQ(raster.Level(1), 0);  // below lo
  EXPECT_EQ(raster.Level(4), 0.5);
  EXPECT_EQ(raster.Level(7), 1);
  EXPECT_EQ(raster.Level(NAN), -1);
  // Row 0 is the top (y 1..2), each column two units wide; the far edges belong to the grid.
  EXPECT_EQ(raster.ValueAt(-2.5, 1.5), 1);
  EXPECT_EQ(raster.ValueAt(0.5, 1.5), 2);
  EXPECT_EQ(raster.ValueAt(2.9, 0.1), 6);
  EXPECT_EQ(raster.ValueAt(3, 0), 6);
  EXPECT_TRUE(std::isnan(raster.ValueAt(3.1, 1)));
  EXPECT_TRUE(std::isnan(raster.ValueAt(0, -0.1)));
}

// Ordered dithering lights a shade of k/16 on k dots of every 4 x 4 block: a region at half
// shade has exactly half its dots on, a full one all, an empty one (at lo, or not finite) none.
TEST(RenderToCells, ARasterIsABrailleDensityOfItsShades) {
  const Picture picture = RasterPicture({0, 0.5, 1, NAN}, 4);
  const CellPicture cells = RenderToCells(picture, 80, 25, CellMode::kBraille);
  const CellLayout layout = CellLayoutOf(25);
  const int left = PlotLeft(cells);
  ASSERT_GT(left, 0);
  const int across = 2 * (80 - left), down = 4 * (layout.lastPlotRow - layout.firstPlotRow + 1);
  // Dot x lies over raster column floor(4 x / (across - 1)).
  int on[4] = {}, total[4] = {};
  constexpr int kBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  for (int y = 0; y < down; ++y) {
    for (int x = 0; x < across; ++x) {
      const int region = std::min(3, 4 * x / (across - 1));
      const Cell& cell = cells.cells[layout.firstPlotRow + y / 4][left + x / 2];
      ++total[region];
      if (BrailleBits(cell.glyph) & kBit[y % 4][x % 2]) {
        ++on[region];
        EXPECT_EQ(cell.role, ColourRole::kHighlight);
      }
    }
  }
  EXPECT_EQ(on[0], 0);
  EXPECT_NEAR(static_cast<double>(on[1]) / total[1], 0.5, 0.02);
  EXPECT_EQ(on[2], total[2]);
  EXPECT_EQ(on[3], 0);
  // Inside the half-shaded region every cell has four of its eight dots.
  const int row = layout.firstPlotRow + 4;
  const int column = left + (80 - left) * 3 / 8;
  EXPECT_EQ(std::popcount(static_cast<unsigned>(BrailleBits(cells.cells[row][column].glyph))), 4);
}

TEST(RenderToCells, ARasterInAsciiTakesTheDensityScale) {
  const Picture picture = RasterPicture({0, 0.5, 1, NAN}, 4);
  const CellPicture cells = RenderToCells(picture, 80, 25, CellMode::kAscii);
  const CellLayout layout = CellLayoutOf(25);
  const int left = PlotLeft(cells);
  const int width = 80 - left;
  const std::string scale = " .:-=+*#%@";
  const int row = layout.firstPlotRow + 5;
  auto glyphAt = [&](double fraction) {
    return cells.cells[row][left + static_cast<int>(fraction * width)].glyph;
  };
  EXPECT_EQ(glyphAt(0.125), " ");
  const size_t middle = scale.find(glyphAt(0.375));
  EXPECT_GT(middle, 2u);
  EXPECT_LT(middle, 7u);
  EXPECT_EQ(glyphAt(0.625), "@");
  EXPECT_EQ(glyphAt(0.875), " ");
}

// One path per shade; the top-left cell at hi is the darkest, the top-right at half shade a
// lighter one, and the bottom row (not finite, and lo, the background) draws nothing.  The
// raster covers the plot area exactly, so its cells are the quarters of the clip rectangle.
TEST(RenderSvg, ARasterIsAPathOfRectanglesPerShade) {
  Picture picture = RasterPicture({}, 1);
  Raster& raster = picture.rasters[0];
  raster.rows = 2;
  raster.columns = 2;
  raster.values = {1, 0.5, NAN, 0};
  const ParsedXml parsed = ParseXml(RenderSvg(picture));
  ASSERT_EQ(parsed.error, "");
  double x = 0, y = 0, w = 0, h = 0;
  std::vector<const Element*> paths;
  bool inClip = false;
  for (const Element& element : parsed.elements) {
    if (element.name == "clipPath") inClip = true;
    if (inClip && element.name == "rect") {
      x = std::stod(element.attributes.at("x"));
      y = std::stod(element.attributes.at("y"));
      w = std::stod(element.attributes.at("width"));
      h = std::stod(element.attributes.at("height"));
      inClip = false;
    }
    if (element.name == "path" && element.attributes.count("fill")) paths.push_back(&element);
  }
  ASSERT_GT(w, 0);
  ASSERT_EQ(paths.size(), 2u);
  auto coordinate = [](double value) {
    std::string text = std::to_string(std::round(value * 100) / 100);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
  };
  const std::string half = "M" + coordinate(x + w / 2) + "," + coordinate(y) + "H" +
                           coordinate(x + w) + "V" + coordinate(y + h / 2) + "H" +
                           coordinate(x + w / 2) + "Z";
  const std::string full = "M" + coordinate(x) + "," + coordinate(y) + "H" + coordinate(x + w / 2) +
                           "V" + coordinate(y + h / 2) + "H" + coordinate(x) + "Z";
  EXPECT_EQ(paths[0]->attributes.at("d"), half);
  EXPECT_EQ(paths[1]->attributes.at("d"), full);
  EXPECT_NE(paths[0]->attributes.at("fill"), paths[1]->attributes.at("fill"));
  EXPECT_NE(paths[1]->attributes.at("fill"), "#ffffff");
}

// A raster of the values 0, 1/4, 1/2, 3/4 and 1 over [0, 1], each a level of its own (0, 8,
// 16, 24, 32 of 32), keyed by a colour scale with ticks at 0, 1/2 and 1.
Picture KeyedRasterPicture(RasterPalette palette) {
  Picture picture = RasterPicture({0, 0.25, 0.5, 0.75, 1}, 5);
  Raster& raster = picture.rasters[0];
  raster.palette = palette;
  raster.scale = {"value", {{0, "lo"}, {0.5, "mid"}, {1, "hi"}}};
  return picture;
}

double Attribute(const Element& element, const char* name) {
  return std::stod(element.attributes.at(name));
}

std::string Text(const Element& element, const char* name) {
  const auto found = element.attributes.find(name);
  return found == element.attributes.end() ? "" : found->second;
}

// The glyphs of `count` cells of a row from `column` on.
std::string CellsText(const CellPicture& cells, int row, int column, int count) {
  std::string text;
  for (int k = column; k < column + count && k < cells.columns; ++k)
    text += cells.cells[row][k].glyph;
  return text;
}

// The colour bar beside the plot holds the map's own shades: at the height of each of the
// map's values the bar has the colour the map gives that value, and each tick's label stands
// at its value's height.  The bar takes room from the plot, not from the picture.
TEST(RenderSvg, AColourScaleShowsTheMapsOwnShadesAtItsValues) {
  for (const RasterPalette palette : {RasterPalette::kDiverging, RasterPalette::kSequential}) {
    SCOPED_TRACE(palette == RasterPalette::kDiverging ? "diverging" : "sequential");
    const Picture picture = KeyedRasterPicture(palette);
    const ParsedXml parsed = ParseXml(RenderSvg(picture));
    ASSERT_EQ(parsed.error, "");
    double plotRight = 0;
    const Element* outline = nullptr;
    std::vector<const Element*> mapPaths, barBands;
    for (const Element& element : parsed.elements) {
      const std::string fill = Text(element, "fill");
      if (element.name == "rect" && !Text(element, "stroke").empty() && fill == "none") {
        if (plotRight == 0) {
          plotRight = Attribute(element, "x") + Attribute(element, "width");  // the plot frame
        } else {
          outline = &element;  // then the bar's
        }
      }
      if (element.name == "path" && !fill.empty()) mapPaths.push_back(&element);
      if (element.name == "rect" && Text(element, "stroke").empty() && !fill.empty() &&
          fill != "white" && fill != "none")
        barBands.push_back(&element);
    }
    ASSERT_NE(outline, nullptr);
    EXPECT_GT(Attribute(*outline, "x"), plotRight) << "the bar stands right of the plot";
    EXPECT_LT(plotRight, 800 - 24 - 40) << "the plot made room for it";
    const double top = Attribute(*outline, "y"), height = Attribute(*outline, "height");
    EXPECT_EQ(barBands.size(), 33u) << "one band per shade";
    // The fill of the band at pixel height y.
    auto barFill = [&](double y) {
      for (const Element* band : barBands)
        if (y >= Attribute(*band, "y") && y <= Attribute(*band, "y") + Attribute(*band, "height"))
          return band->attributes.at("fill");
      return std::string();
    };
    // The map's paths come one per drawn shade in the order of the values (the lowest of the
    // sequential scale is the background, not drawn).
    const std::vector<double> values = {0, 0.25, 0.5, 0.75, 1};
    const size_t first = palette == RasterPalette::kSequential ? 1 : 0;
    ASSERT_EQ(mapPaths.size(), values.size() - first);
    for (size_t k = first; k < values.size(); ++k)
      EXPECT_EQ(barFill(top + height * (1 - values[k])), mapPaths[k - first]->attributes.at("fill"))
          << values[k];
    if (first == 1) {
      EXPECT_EQ(barFill(top + height - 1), "#ffffff");
    }
    // Each label beside the bar at its value's height (the text's baseline 4 below).
    for (const Tick& tick : picture.rasters[0].scale.ticks) {
      bool found = false;
      for (const Element* text : parsed.All("text")) {
        if (text->text != tick.label) continue;
        found = true;
        EXPECT_NEAR(Attribute(*text, "y") - 4, top + height * (1 - tick.value), 0.01);
        EXPECT_GT(Attribute(*text, "x"), Attribute(*outline, "x") + 16);
      }
      EXPECT_TRUE(found) << tick.label;
    }
    const std::vector<std::string> texts = parsed.Texts("text");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "value"), texts.end());
  }
}

// On a terminal the scale is a bar two cells wide at the right, shaded as the map's cells are,
// densest at the top (hi), each tick's label on the row its value falls in.  The label of the
// scale ends the label row; the plot and its axis end before the bar.
TEST(RenderToCells, AColourScaleIsAShadedBarWithItsValues) {
  const CellLayout layout = CellLayoutOf(25);
  const int rows = layout.lastPlotRow - layout.firstPlotRow + 1;
  for (const CellMode mode : {CellMode::kAscii, CellMode::kBraille}) {
    SCOPED_TRACE(mode == CellMode::kAscii ? "ascii" : "braille");
    const Picture picture = KeyedRasterPicture(RasterPalette::kDiverging);
    const CellPicture cells = RenderToCells(picture, 80, 25, mode);
    // The labels from one column, the widest ("mid") ending the row; the bar two cells before
    // them after a blank.
    const int labelColumn = 80 - 3;
    const int barLeft = labelColumn - 3;
    EXPECT_EQ(CellsText(cells, layout.firstPlotRow, labelColumn - 1, 4), " hi ");
    EXPECT_EQ(CellsText(cells, layout.firstPlotRow + rows / 2, labelColumn - 1, 4), " mid");
    EXPECT_EQ(CellsText(cells, layout.lastPlotRow, labelColumn - 1, 4), " lo ");
    EXPECT_EQ(CellsText(cells, layout.firstPlotRow + 1, labelColumn - 1, 4), "    ");
    EXPECT_EQ(CellsText(cells, layout.firstPlotRow, barLeft - 1, 1), " ");
    const std::string labelRow = cells.RowText(layout.labelRow);
    EXPECT_EQ(labelRow.substr(labelRow.size() - 5), "value");
    // The axis line stops before the bar.
    EXPECT_EQ(cells.cells[layout.axisRow][barLeft].glyph, " ");
    // The density of each bar row: braille dots lit, or the place of the ASCII glyph in the
    // density scale; it falls from full at the top to (next to) nothing at the bottom.
    const std::string scale = " .:-=+*#%@";
    auto density = [&](int row) {
      int total = 0;
      for (int column = barLeft; column < barLeft + 2; ++column) {
        const Cell& cell = cells.cells[row][column];
        if (cell.glyph != " ") {
          EXPECT_EQ(cell.role, ColourRole::kHighlight);
        }
        total += mode == CellMode::kBraille
                     ? std::popcount(static_cast<unsigned>(BrailleBits(cell.glyph)))
                     : static_cast<int>(scale.find(cell.glyph));
      }
      return total;
    };
    const int full = mode == CellMode::kBraille ? 16 : 18;
    EXPECT_GE(density(layout.firstPlotRow), full - 2);
    EXPECT_LE(density(layout.lastPlotRow), full / 8);
    for (int row = layout.firstPlotRow + 1; row <= layout.lastPlotRow; ++row)
      EXPECT_LE(density(row), density(row - 1)) << row;
    // In ASCII the middle row of the bar has the glyph of the map's cells at 1/2.
    if (mode == CellMode::kAscii) {
      const int middle = layout.firstPlotRow + rows / 2;
      EXPECT_EQ(cells.cells[middle][barLeft].glyph, "+");
      EXPECT_NE(CellsText(cells, middle, 0, barLeft).find('+'), std::string::npos);
    }
  }
}

// The wavefront's scale in waves, symmetric about 0 as its shades are; the PSF's from 0 to its
// peak; both of round values inside the range they shade.
TEST(WavePictures, TheMapsCarryTheirColourScales) {
  WaveSettings settings;
  settings.fieldFraction = 1;
  settings.gridSize = 32;
  const WavefrontMap map = ComputeWavefrontMap(ImageSystem(Cooke()), settings);
  const Picture wavefront = WavefrontPicture(map, settings, {});
  const Picture psf = PsfPicture(ComputePsf(map), settings, {});
  for (const Picture* picture : {&wavefront, &psf}) {
    SCOPED_TRACE(picture->title);
    ASSERT_EQ(KeyedRaster(*picture), &picture->rasters[0]);
    const Raster& raster = picture->rasters[0];
    ASSERT_GE(raster.scale.ticks.size(), 3u);
    for (const Tick& tick : raster.scale.ticks) {
      EXPECT_GE(tick.value, raster.lo);
      EXPECT_LE(tick.value, raster.hi);
      // The label reads the value (the values are round, so no digit is lost).
      EXPECT_NEAR(std::stod(tick.label), tick.value, 1e-12 * (raster.hi - raster.lo));
    }
  }
  EXPECT_EQ(wavefront.rasters[0].scale.label, "OPD (waves)");
  const std::vector<Tick>& ticks = wavefront.rasters[0].scale.ticks;
  EXPECT_EQ(ticks.front().value, -ticks.back().value);
  EXPECT_EQ(psf.rasters[0].scale.ticks.front().value, 0);
  // The scale is the key to the shades now, not a range in the caption.
  EXPECT_EQ(wavefront.caption.find("scale"), std::string::npos);
  // The other pictures have no key.
  EXPECT_EQ(KeyedRaster(MtfPicture(ComputeMtf(map), settings, false, {})), nullptr);
}

// The first row of a wave picture on the terminal is its title and settings as they read: the
// Cooke triplet's wavefront at full field in full; a lens where most rays fail keeps the
// wavelength and field in front and the count at the end, whole, with "..." for what had to go.
TEST(WavePictures, TheTitleRowReadsAsATitle) {
  WaveSettings settings;
  settings.fieldFraction = 1;
  const WavefrontMap map = ComputeWavefrontMap(ImageSystem(Cooke()), settings);
  const std::string full = "Wavefront  (d 587.6 nm, field 1.00, rms " +
                           PlotNumber(map.rmsWaves, 3) + ", P-V " +
                           PlotNumber(map.peakToValleyWaves, 3) + ")";
  for (const CellMode mode : {CellMode::kBraille, CellMode::kAscii}) {
    const std::string title =
        RenderToCells(WavefrontPicture(map, settings, {}), 80, 25, mode).RowText(0);
    EXPECT_EQ(title, full + std::string(80 - full.size(), ' '));
  }

  WaveSettings overfilled;
  const WavefrontMap dark =
      ComputeWavefrontMap(ImageSystem(wave_testing::OverfilledSinglet()), overfilled);
  ASSERT_GT(dark.rays.failed, 0);
  const std::string count = std::to_string(dark.rays.failed) + " of " +
                            std::to_string(dark.rays.traced) + " rays failed)";
  const Picture pictures[] = {WavefrontPicture(dark, overfilled, {}),
                              PsfPicture(ComputePsf(dark), overfilled, {}),
                              MtfPicture(ComputeMtf(dark), overfilled, false, {})};
  for (const Picture& picture : pictures) {
    SCOPED_TRACE(picture.title);
    std::string title = RenderToCells(picture, 80, 25, CellMode::kAscii).RowText(0);
    title.erase(title.find_last_not_of(' ') + 1);
    EXPECT_EQ(title.rfind(picture.title + "  (d 587.6 nm, field 0.00, ", 0), 0u) << title;
    EXPECT_EQ(title.substr(title.size() - count.size()), count) << title;
    // What had to go went whole, between the first parts and the count.
    const size_t dots = title.find("...");
    if (dots != std::string::npos) {
      EXPECT_EQ(title.substr(dots - 2, 7), ", ..., ") << title;
    }
    EXPECT_LE(title.size(), 80u);
  }
  EXPECT_NE(RenderToCells(pictures[0], 80, 25, CellMode::kAscii).RowText(0).find(", ..., "),
            std::string::npos)
      << "the wavefront's caption is too long for the row";
}

// A flat wavefront's MTF is the diffraction limit, (2/pi)(acos nu - nu sqrt(1 - nu^2)) with nu
// the frequency over the cutoff; the sampled pupil follows it within 0.005 at 128 points
// across (see the MTF's own tests), and so must every point the picture draws.
TEST(MtfPicture, APerfectLensLiesOnItsDiffractionLimit) {
  WaveSettings settings;
  settings.gridSize = 128;
  const ModulationTransfer mtf = ComputeMtf(ImageSystem(SlowSinglet()), settings);
  ASSERT_EQ(mtf.reference.status, WaveStatus::kOk);
  const Picture picture = MtfPicture(mtf, settings, false, {"singlet"});
  int curves = 0;
  for (const Series& series : picture.series) {
    if (series.points.empty()) continue;
    ++curves;
    for (const PlotPoint p : series.points) {
      const double nu = p.x / mtf.cutoffFrequency;
      ASSERT_LE(nu, 1 + 1e-12);
      const double limit = 2 / std::numbers::pi * (std::acos(nu) - nu * std::sqrt(1 - nu * nu));
      EXPECT_NEAR(p.y, limit, 0.005) << nu;
    }
  }
  EXPECT_EQ(curves, 5);  // three lines and the marks of two of them
  EXPECT_LE(picture.x.hi, 1.02 * mtf.cutoffFrequency);
  EXPECT_EQ(picture.legend.size(), 3u);
  EXPECT_NE(picture.caption.find("cycles/mm"), std::string::npos);
}

TEST(WavefrontPicture, AShadedMapOfThePupilSymmetricAboutTheReferenceSphere) {
  const LensSystem lens = Cooke();
  WaveSettings settings;
  settings.fieldFraction = 0.7;
  settings.gridSize = 32;
  const WavefrontMap map = ComputeWavefrontMap(ImageSystem(lens), settings);
  ASSERT_EQ(map.reference.status, WaveStatus::kOk);
  const Picture picture = WavefrontPicture(map, settings, {"cooke"});
  ASSERT_EQ(picture.rasters.size(), 1u);
  const Raster& raster = picture.rasters[0];
  EXPECT_EQ(raster.rows, 32);
  EXPECT_EQ(raster.columns, 32);
  EXPECT_EQ(raster.xLo, -1);
  EXPECT_EQ(raster.xHi, 1);
  EXPECT_EQ(raster.yLo, -1);
  EXPECT_EQ(raster.yHi, 1);
  EXPECT_TRUE(picture.equalScale);
  // The corner of the square round the pupil passes no light.
  EXPECT_TRUE(std::isnan(raster.ValueAt(-0.99, 0.99)));
  // Every grid point of the pupil at its place: row j of the map is py.
  double reach = 0;
  for (int j = 0; j < 32; ++j) {
    for (int i = 0; i < 32; ++i) {
      const size_t k = static_cast<size_t>(j) * 32 + i;
      const double value = raster.ValueAt(GridPupilCoordinate(i, 32), GridPupilCoordinate(j, 32));
      if (map.amplitude[k] == 0) {
        EXPECT_TRUE(std::isnan(value));
        continue;
      }
      EXPECT_EQ(value, map.opdWaves[k]);
      reach = std::max(reach, std::fabs(map.opdWaves[k]));
    }
  }
  EXPECT_EQ(raster.hi, reach);
  EXPECT_EQ(raster.lo, -reach);
  EXPECT_EQ(raster.palette, RasterPalette::kDiverging);
}

// A perfect lens's PSF is the Airy pattern: its peak at the chief ray's point, the window at
// least five Airy radii 1.22 lambda N each way.
TEST(PsfPicture, CentredOnTheChiefRayWithItsPeakAsTheDarkestShade) {
  WaveSettings settings;
  const WavefrontMap map = ComputeWavefrontMap(ImageSystem(SlowSinglet()), settings);
  const PointSpreadFunction psf = ComputePsf(map);
  const Picture picture = PsfPicture(psf, settings, {});
  ASSERT_EQ(picture.rasters.size(), 1u);
  const Raster& raster = picture.rasters[0];
  double peak = 0;
  for (double value : psf.intensity) peak = std::max(peak, value);
  EXPECT_EQ(raster.hi, peak);
  EXPECT_EQ(raster.ValueAt(0, 0), peak);
  EXPECT_EQ(raster.xLo, -raster.xHi);
  EXPECT_EQ(raster.yLo, -raster.yHi);
  const double airy = 1.22 * map.reference.wavelength * map.reference.workingFNumber;
  EXPECT_GE(raster.xHi, 5 * airy);
  EXPECT_NEAR(raster.xHi / raster.columns * 2, psf.sampleSpacingX, 1e-12 * psf.sampleSpacingX);
  // The first dark ring of the Airy pattern is dark.
  EXPECT_LT(raster.ValueAt(airy, 0), 0.05 * peak);
}

// A failed ray is left out of the fan and counted; the others are drawn where the fan has them.
TEST(OpdFanPicture, DrawsTheFanAndCountsFailedRays) {
  OpdFan fan;
  fan.pupil = {-1, 0, 1};
  for (int b = 0; b < 3; ++b) {
    fan.tangential[b] = {0.5 * (b + 1), 0, -0.25};
    fan.sagittal[b] = {0.1, 0, 0.1};
    fan.tangentialResult[b] = {0, 0, 0};
    fan.sagittalResult[b] = {0, 0, 0};
  }
  fan.tangentialResult[2][2] = 3;  // the long wavelength's upper rim ray missed surface 3
  fan.tangential[2][2] = NAN;
  fan.tangentialRays = {9, 1};
  fan.sagittalRays = {9, 0};
  WaveSettings settings;
  settings.fieldFraction = 0.5;
  const Picture picture = OpdFanPicture(fan, 't', settings, {"test"});
  EXPECT_EQ(picture.failedRays, 1);
  EXPECT_NE(picture.caption.find("1 of 9 rays failed"), std::string::npos);
  EXPECT_NE(picture.caption.find("field 0.50"), std::string::npos);
  std::vector<const Series*> bands;
  for (const Series& series : picture.series)
    if (series.role == ColourRole::kShort || series.role == ColourRole::kMiddle ||
        series.role == ColourRole::kLong)
      bands.push_back(&series);
  ASSERT_EQ(bands.size(), 3u);
  EXPECT_EQ(bands[0]->points.size(), 3u);
  EXPECT_EQ(bands[2]->points.size(), 2u);
  EXPECT_EQ(bands[1]->points[0].y, 1.0);
  EXPECT_NE(bands[0]->mark, bands[1]->mark);
  EXPECT_NE(bands[1]->mark, bands[2]->mark);
  EXPECT_LE(picture.y.lo, -0.25);
  EXPECT_GE(picture.y.hi, 1.5);
  const Picture sagittal = OpdFanPicture(fan, 's', settings, {});
  EXPECT_EQ(sagittal.failedRays, 0);
  EXPECT_EQ(sagittal.caption.find("failed"), std::string::npos);
}

// Every wave picture of the Cooke triplet as a file: well-formed, no number that is not
// finite, the title and axis labels as text.
TEST(RenderSvg, TheWavePicturesOfTheCookeTripletAreWellFormed) {
  const LensSystem lens = Cooke();
  WaveSettings settings;
  settings.fieldFraction = 0.7;
  const WavefrontMap map = ComputeWavefrontMap(ImageSystem(lens), settings);
  const OpdFan fan = ComputeOpdFan(ImageSystem(lens), settings);
  const PictureContext context{"cooke-triplet.lens"};
  const Picture pictures[] = {
      OpdFanPicture(fan, 't', settings, context), OpdFanPicture(fan, 's', settings, context),
      WavefrontPicture(map, settings, context), PsfPicture(ComputePsf(map), settings, context),
      MtfPicture(ComputeMtf(map), settings, false, context)};
  for (const Picture& picture : pictures) {
    const std::string svg = RenderSvg(picture);
    const ParsedXml parsed = ParseXml(svg);
    ASSERT_EQ(parsed.error, "") << picture.title;
    ExpectNoNumberNotFinite(parsed);
    const std::vector<std::string> texts = parsed.Texts("text");
    EXPECT_NE(std::find(texts.begin(), texts.end(), picture.title), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), picture.x.label), texts.end());
    // The maps stay small: a path per shade, not an element per cell.
    EXPECT_LT(svg.size(), 200000u) << picture.title;
    EXPECT_EQ(svg, RenderSvg(picture));
  }
}

// Each figure against field draws a curve of every figure in its order (the three bands and
// the polychromatic figure; T and S at each frequency), through the fields that have one; its
// caption counts the rays that failed, and the file is well-formed.
TEST(FieldFiguresPicture, DrawsEachFigureThroughTheFieldsThatHaveOne) {
  WaveSettings settings;
  settings.gridSize = 32;
  for (const LensSystem& lens : {Cooke(), wave_testing::OverfilledSinglet()}) {
    const FieldFigures figures = ComputeFieldFigures(ImageSystem(lens), settings);
    ASSERT_TRUE(figures.Made());
    for (const FieldFigure which :
         {FieldFigure::kSpot, FieldFigure::kWavefront, FieldFigure::kMtf}) {
      const Picture picture = FieldFiguresPicture(figures, which, {"lens"});
      SCOPED_TRACE(picture.title);
      std::vector<const std::vector<double>*> curves;
      RayCount rays;
      if (which == FieldFigure::kMtf) {
        for (size_t k = 0; k < figures.frequency.size(); ++k)
          curves.insert(curves.end(), {&figures.tangential[k], &figures.sagittal[k]});
        for (const RayCount& count : figures.mtfRays) rays += count;
      } else {
        const bool spot = which == FieldFigure::kSpot;
        for (const auto& values : spot ? figures.rmsSpot : figures.rmsWavefront)
          curves.push_back(&values);
        rays = spot ? figures.SpotRayTotal() : figures.WavefrontRayTotal();
      }
      std::vector<const Series*> lines;
      for (const Series& series : picture.series)
        if (series.joined) lines.push_back(&series);
      ASSERT_EQ(lines.size(), curves.size());
      EXPECT_EQ(picture.legend.size(), curves.size());
      for (size_t c = 0; c < curves.size(); ++c) {
        std::vector<PlotPoint> expected;
        for (size_t f = 0; f < figures.field.size(); ++f)
          if (std::isfinite((*curves[c])[f]))
            expected.push_back({figures.field[f], (*curves[c])[f]});
        ASSERT_EQ(lines[c]->points.size(), expected.size()) << c;
        for (size_t k = 0; k < expected.size(); ++k) {
          EXPECT_EQ(lines[c]->points[k].x, expected[k].x);
          EXPECT_EQ(lines[c]->points[k].y, expected[k].y);
          EXPECT_LE(lines[c]->points[k].y, picture.y.hi);
        }
      }
      EXPECT_EQ(picture.failedRays, rays.failed);
      EXPECT_EQ(picture.caption.find("rays failed") != std::string::npos, rays.failed > 0);
      const ParsedXml parsed = ParseXml(RenderSvg(picture));
      ASSERT_EQ(parsed.error, "");
      ExpectNoNumberNotFinite(parsed);
    }
  }
}

}  // namespace
}  // namespace lumivane
