// The text-cell pictures: braille dots where the lines run, the ASCII marks without UTF-8,
// the texts on their rows and the last row left free.

#include "core/plot/cell_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace lumivane {
namespace {

// A picture over [0, 1] x [0, 1] with a horizontal line at y = 0.5 across it.
Picture HorizontalLine() {
  Picture picture;
  picture.title = "Line";
  picture.caption = "test";
  picture.x = NiceAxis("x label", 0, 1);
  picture.y = NiceAxis("y label", 0, 1);
  picture.series.push_back({{{0, 0.5}, {1, 0.5}}, ColourRole::kLong, Mark::kNone, true});
  return picture;
}

bool IsBraille(const std::string& glyph) {
  return glyph.size() == 3 && static_cast<unsigned char>(glyph[0]) == 0xE2 &&
         (static_cast<unsigned char>(glyph[1]) & 0xFC) == 0xA0;
}

// The first column of the drawing: the one after the corner of the axes, which is the first
// thing on the axis row.
int PlotLeft(const CellPicture& cells) {
  const int row = CellLayoutOf(cells.rows).axisRow;
  for (int column = 0; column < cells.columns; ++column)
    if (cells.cells[row][column].glyph != " ") return column + 1;
  return -1;
}

TEST(RenderToCells, BrailleDotsFollowALineAtDotResolution) {
  const CellPicture cells = RenderToCells(HorizontalLine(), 80, 25, CellMode::kBraille);
  ASSERT_EQ(cells.rows, 25);
  ASSERT_EQ(cells.columns, 80);
  const CellLayout layout = CellLayoutOf(25);
  // 19 drawing rows are 76 dots, 0..75 from the top; y = 0.5 is dot 37.5, rounded to 38: the
  // third dot row (dots 3 and 6, bits 0x04 and 0x20) of drawing row 38 / 4 = 9.
  const int lineRow = layout.firstPlotRow + 9;
  const std::string expected = "\u2824";
  const int left = PlotLeft(cells);
  ASSERT_GT(left, 0);
  for (int row = layout.firstPlotRow; row <= layout.lastPlotRow; ++row) {
    for (int column = left; column < 80; ++column) {
      const Cell& cell = cells.cells[row][column];
      if (row == lineRow) {
        EXPECT_EQ(cell.glyph, expected) << column;
        EXPECT_EQ(cell.role, ColourRole::kLong);
      } else {
        EXPECT_FALSE(IsBraille(cell.glyph)) << row << "," << column;
      }
    }
  }
  // The ticks go in steps of 0.2; 0.4 is dot 0.6 * 75 = 45, on drawing row 11, its label left
  // of the axis.
  EXPECT_EQ(cells.RowText(layout.firstPlotRow + 11).substr(0, 3), "0.4");
  EXPECT_EQ(cells.RowText(layout.titleRow).substr(0, 12), "Line  (test)");
  EXPECT_EQ(cells.RowText(layout.labelRow).substr(0, 7), "y label");
  EXPECT_NE(cells.RowText(layout.xLabelRow).find("x label"), std::string::npos);
  EXPECT_EQ(cells.RowText(24), std::string(80, ' '));  // row 25 stays free
}

// Three curves in three roles and three marks, in both modes.
Picture ThreeCurves() {
  Picture picture;
  picture.x = NiceAxis("h", -1, 1);
  picture.y = NiceAxis("e", -1, 1);
  const std::pair<ColourRole, Mark> styles[] = {{ColourRole::kShort, Mark::kCross},
                                                {ColourRole::kMiddle, Mark::kPlus},
                                                {ColourRole::kLong, Mark::kCircle}};
  double offset = -0.6;
  for (auto [role, mark] : styles) {
    Series series{{}, role, mark, true};
    for (double h = -1; h <= 1.001; h += 0.5) series.points.push_back({h, offset + 0.1 * h});
    picture.series.push_back(series);
    picture.legend.push_back({role == ColourRole::kShort    ? "F"
                              : role == ColourRole::kMiddle ? "d"
                                                            : "C",
                              role, mark});
    offset += 0.6;
  }
  // Points that are not finite or far outside are not drawn.
  picture.series.push_back(
      {{{std::nan(""), 0}, {1e300, -1e300}, {0, INFINITY}}, ColourRole::kRay, Mark::kCross, true});
  return picture;
}

TEST(RenderToCells, EachCurveKeepsItsMarkAndRoleInBothModes) {
  for (const CellMode mode : {CellMode::kBraille, CellMode::kAscii}) {
    const CellPicture cells = RenderToCells(ThreeCurves(), 80, 25, mode);
    int marks[3] = {};
    for (const auto& row : cells.cells) {
      for (const Cell& cell : row) {
        if (cell.glyph == "x" && cell.role == ColourRole::kShort) ++marks[0];
        if (cell.glyph == "+" && cell.role == ColourRole::kMiddle) ++marks[1];
        if (cell.glyph == "o" && cell.role == ColourRole::kLong) ++marks[2];
        EXPECT_NE(cell.role, ColourRole::kRay);  // the unusable series drew nothing
      }
    }
    // Five points each on the drawing, and one mark each in the legend.
    for (int count : marks) EXPECT_EQ(count, 6) << (mode == CellMode::kAscii ? "ascii" : "braille");
  }
}

TEST(RenderToCells, AsciiModeWritesOnlyPlainCharacters) {
  const CellPicture cells = RenderToCells(HorizontalLine(), 80, 25, CellMode::kAscii);
  const CellLayout layout = CellLayoutOf(25);
  for (int row = 0; row < cells.rows; ++row) {
    for (const Cell& cell : cells.cells[row]) {
      ASSERT_EQ(cell.glyph.size(), 1u);
      EXPECT_LT(static_cast<unsigned char>(cell.glyph[0]), 0x80);
    }
  }
  // An ASCII cell is one dot: 19 rows, y = 0.5 at row 9 of the drawing; the line is dots.
  const int left = PlotLeft(cells);
  ASSERT_GT(left, 0);
  const std::string lineRow = cells.RowText(layout.firstPlotRow + 9);
  EXPECT_EQ(lineRow.substr(left), std::string(80 - left, '.'));
  EXPECT_EQ(cells.RowText(layout.axisRow).substr(left - 1, 2), "++");  // corner, first tick
  EXPECT_EQ(cells.RowText(24), std::string(80, ' '));
}

TEST(RenderToCells, TheLegendSitsOnTheLabelRowWithItsMarks) {
  const CellPicture cells = RenderToCells(ThreeCurves(), 80, 25, CellMode::kAscii);
  const std::string row = cells.RowText(CellLayoutOf(25).labelRow);
  EXPECT_NE(row.find("x F  + d  o C"), std::string::npos) << row;
}

// A caption too long for the title row keeps whole parts: as many of the first as fit and the
// last, where the count of failed rays stands, with "..." for the parts between; a first part
// too long to go with the last leaves the end alone.
TEST(RenderToCells, ALongCaptionKeepsItsEndWithTheFailedRays) {
  struct Case {
    const char* caption;
    const char* title;
  };
  const Case cases[] = {
      {"a-system-with-a-very-long-file-name-indeed.lens, d 587.6 nm, half-field 20.0 deg, "
       "2 rays failed",
       "Line  (a-system-with-a-very-long-file-name-indeed.lens, ..., 2 rays failed)"},
      {"d 587.6 nm, half-field 20.0 deg, rms 1.234, P-V 5.678, rings 4, "
       "many words that make it long, 12 of 3228 rays failed",
       "Line  (d 587.6 nm, half-field 20.0 deg, rms 1.234, ..., 12 of 3228 rays failed)"},
      {"d 587.6 nm, field 1.00, rms 1.000, P-V 3.678",
       "Line  (d 587.6 nm, field 1.00, rms "
       "1.000, P-V 3.678)"},
      {"an-even-longer-name-of-a-system-file-that-fills-the-row-by-itself.lens, 2 rays failed",
       "Line  (...ame-of-a-system-file-that-fills-the-row-by-itself.lens, 2 rays failed)"},
  };
  for (const Case& c : cases) {
    Picture picture = HorizontalLine();
    picture.caption = c.caption;
    std::string title = RenderToCells(picture, 80, 25, CellMode::kAscii).RowText(0);
    EXPECT_EQ(title.size(), 80u);
    title.erase(title.find_last_not_of(' ') + 1);
    EXPECT_EQ(title, c.title);
  }
}

}  // namespace
}  // namespace lumivane
