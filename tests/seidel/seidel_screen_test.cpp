#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/paraxial/paraxial_core.h"
#include "core/seidel/seidel.h"
#include "core/text/number_format.h"
#include "paraxial/table_pages.h"
#include "screen_fixture.h"
#include "screens/seidel/seidel_screens.h"
#include "seidel/seidel_lenses.h"

namespace lumivane {
namespace {

constexpr const char* kHeader =
    "surf   S         C         A         P         D         AC        LC";
constexpr const char* kQuestion = "Send Seidel aberration coefficients to printer?  Yes  No";

// `count` thin lenses of power 0.005 in air, 2 apart, with an object of height 1 at 100; the
// first surface has the smallest opening and is the stop.
LensSystem ThinLensStack(int count) {
  std::vector<Surface> surfaces;
  for (int j = 1; j <= count; ++j) surfaces.push_back({0.005, 2.0, j == 1 ? 5.0 : 50.0});
  return MakeLens(100.0, 1.0, surfaces);
}

class SeidelScreenTest : public ScreenTest {
 protected:
  // The coefficients the screen shows, of the session's lens imaged.
  SeidelCoefficients Expected() const {
    return ComputeSeidelCoefficients(ImageSystem(session.lens));
  }
  // The row of seven values as the table writes it: a lead of two columns, then width 10 with
  // 6 decimals each.
  static std::string Row(std::string lead, const SeidelRow& values) {
    for (double v : values) lead += Fixed(v, 10, 6);
    return lead;
  }
  void RunUntilItWaits() { EXPECT_THROW(ShowSeidelCoefficients(session), ScriptExhausted); }
};

TEST_F(SeidelScreenTest, ShowsTheInvariantTheSurfacesTheSumsAndTheImageSpaceRow) {
  session.lens = testing_lenses::ThickSinglet(200.0, 10.0);
  const SeidelCoefficients seidel = Expected();
  console.Type("n");
  ShowSeidelCoefficients(session);
  EXPECT_EQ(RowText(1), "SEIDEL ABERRATION COEFFICIENTS");
  EXPECT_EQ(RowText(4), std::string(19, ' ') +
                            "The Optical Invariant is = " + Fixed(seidel.opticalInvariant, 10, 6));
  EXPECT_EQ(RowText(5), "");
  EXPECT_EQ(RowText(6), kHeader);
  EXPECT_EQ(RowText(7), "");
  EXPECT_EQ(RowText(8), Row(" 1", seidel.surface[1]));
  EXPECT_EQ(RowText(9), Row(" 2", seidel.surface[2]));
  EXPECT_EQ(RowText(10), "");
  EXPECT_EQ(RowText(11), Row("  ", seidel.sums));
  EXPECT_EQ(RowText(12), "");
  EXPECT_EQ(RowText(13), Row("  ", seidel.imageSpace));
  EXPECT_EQ(RowText(23), kQuestion);
  EXPECT_TRUE(printer.lines.empty());
  // n u ybar in object space: the marginal ray rises to the stop rim, u = 8 / 200, and the
  // chief ray, rising through the stop centre, starts at the foot of the object, ybar = -10.
  EXPECT_EQ(At(47, 4, 10), " -0.400000");
}

TEST_F(SeidelScreenTest, AThinLensInAirShowsZerosInItsMonochromaticColumns) {
  session.lens = ThinLensStack(1);
  console.Type("n");
  ShowSeidelCoefficients(session);
  // Between equal media S, C, A and P vanish, and without glass so does the colour.
  const std::string zero = "  0.000000";
  EXPECT_EQ(RowText(8).substr(0, 42), " 1" + zero + zero + zero + zero);
  EXPECT_EQ(RowText(8).substr(52), zero + zero);
}

TEST_F(SeidelScreenTest, PrintsTheTableWithTheMargin) {
  session.lens = testing_lenses::ThickSinglet(200.0, 10.0);
  const SeidelCoefficients seidel = Expected();
  console.Type("y");
  ShowSeidelCoefficients(session);
  const std::string m = "     ";
  const std::vector<std::string> expected = {
      "",  // the printer check
      m + "SEIDEL ABERRATION COEFFICIENTS",
      m + "The Optical Invariant is = " + Fixed(seidel.opticalInvariant, 10, 6),
      "",  // empty lines are empty, as in every other printout
      m + kHeader,
      "",
      m + Row(" 1", seidel.surface[1]),
      m + Row(" 2", seidel.surface[2]),
      "",
      m + Row("  ", seidel.sums),
      "",
      m + Row("  ", seidel.imageSpace),
      "",
      ""};
  EXPECT_EQ(printer.lines, expected);
}

TEST_F(SeidelScreenTest, ElevenSurfacesFitOnOneScreen) {
  session.lens = ThinLensStack(11);
  console.Type("n");
  ShowSeidelCoefficients(session);
  EXPECT_EQ(RowText(18).substr(0, 2), "11");
  EXPECT_EQ(RowText(22), Row("  ", Expected().imageSpace));
  EXPECT_EQ(RowText(23), kQuestion);
}

TEST_F(SeidelScreenTest, MoreThanElevenSurfacesArePagedEveryEight) {
  session.lens = ThinLensStack(20);
  const SeidelCoefficients seidel = Expected();
  RunUntilItWaits();  // the first page
  EXPECT_EQ(RowText(6), kHeader);
  EXPECT_EQ(RowText(8), Row(" 1", seidel.surface[1]));
  EXPECT_EQ(RowText(15), Row(" 8", seidel.surface[8]));
  EXPECT_EQ(RowText(16), "");
  EXPECT_EQ(RowText(23), "Hit any key to continue");

  console.Type(" ");
  RunUntilItWaits();  // the second page, with the head again
  EXPECT_EQ(RowText(1), "SEIDEL ABERRATION COEFFICIENTS");
  EXPECT_EQ(RowText(6), kHeader);
  EXPECT_EQ(RowText(8), Row(" 9", seidel.surface[9]));
  EXPECT_EQ(RowText(15), Row("16", seidel.surface[16]));

  console.Type(" ").Type(" ").Type("y");  // both pages again, then the last one and a printout
  ShowSeidelCoefficients(session);
  EXPECT_EQ(RowText(8), Row("17", seidel.surface[17]));
  EXPECT_EQ(RowText(11), Row("20", seidel.surface[20]));
  EXPECT_EQ(RowText(13), Row("  ", seidel.sums));
  EXPECT_EQ(RowText(15), Row("  ", seidel.imageSpace));
  EXPECT_EQ(RowText(23), kQuestion);
  // The printout is never paged: the title, 4 head lines, 20 surfaces, 4 lines of sums and 2
  // blank ones after the printer check's empty line.
  ASSERT_EQ(printer.lines.size(), 1u + 1 + 4 + 20 + 4 + 2);
  EXPECT_EQ(printer.lines[1], "     SEIDEL ABERRATION COEFFICIENTS");
  EXPECT_EQ(printer.lines[6], "     " + Row(" 1", seidel.surface[1]));
  EXPECT_EQ(printer.lines[25], "     " + Row("20", seidel.surface[20]));
}

TEST_F(SeidelScreenTest, AnImageAtInfinityIsNamedInsteadOfItsValues) {
  session.lens = testing_lenses::PlateFromInfinity();
  console.Type("n");
  ShowSeidelCoefficients(session);
  EXPECT_EQ(RowText(11), Row("  ", Expected().sums));
  EXPECT_EQ(RowText(13), "  IMAGE AT INFINITY: NO IMAGE-SPACE VALUES");
  EXPECT_EQ(RowText(23), kQuestion);
}

TEST_F(SeidelScreenTest, ASystemWithoutLensSurfaceIsRefusedWithAMessage) {
  console.Type(" ");
  ShowSeidelCoefficients(session);
  EXPECT_EQ(RowText(1), "SEIDEL ABERRATION COEFFICIENTS");
  EXPECT_EQ(RowText(22), "THE SYSTEM HAS NO LENS SURFACE");
  EXPECT_EQ(RowText(23), "Hit any key to continue");
  EXPECT_TRUE(printer.lines.empty());
}

TEST_F(SeidelScreenTest, AClosedApertureStopIsNamedInsteadOfAPerfectLens) {
  // The stop with a clear radius of 0 would make every coefficient 0 and the image seem to lie
  // at infinity.
  session.lens = ThinLensStack(3);
  session.lens.clrad[3] = 0;
  console.Type(" ");
  ShowSeidelCoefficients(session);
  EXPECT_EQ(RowText(1), "SEIDEL ABERRATION COEFFICIENTS");
  EXPECT_EQ(RowText(22), "THE APERTURE STOP, SURFACE 3, HAS A CLEAR RADIUS OF 0");
  EXPECT_EQ(RowText(23), "Hit any key to continue");
  for (int row = 2; row <= 21; ++row) EXPECT_EQ(RowText(row), "") << row;
  EXPECT_EQ(console.KeysLeft(), 0u);
  EXPECT_TRUE(printer.lines.empty());
}

TEST_F(SeidelScreenTest, EveryPageAndThePrintoutAreTheTable) {
  // Eleven surfaces on one screen; sixteen fill two pages exactly (no empty third page); twenty
  // leave four surfaces for a third.
  for (const int surfaces : {11, 16, 20}) {
    SCOPED_TRACE(std::to_string(surfaces) + " surfaces");
    session.lens = ThinLensStack(surfaces);
    const Table table = SeidelTable(Expected());
    const size_t pages = surfaces <= 11 ? 1 : (surfaces + 7) / 8;
    ASSERT_EQ(table.pages.size(), pages);
    for (size_t page = 0; page < pages; ++page) {
      console.Type(std::string(page, ' '));
      RunUntilItWaits();
      testing_tables::ExpectScreenShowsPage(console, table, page);
    }
    EXPECT_EQ(RowText(23), kQuestion);
    // The last page: its surfaces from row 8, the sums and the image-space values below them.
    const int onLastPage = surfaces <= 11 ? surfaces : surfaces - 8 * static_cast<int>(pages - 1);
    const SeidelCoefficients seidel = Expected();
    EXPECT_EQ(RowText(7 + onLastPage), Row(Integer(surfaces, 2), seidel.surface[surfaces]));
    EXPECT_EQ(RowText(8 + onLastPage), "");
    EXPECT_EQ(RowText(9 + onLastPage), Row("  ", seidel.sums));
    EXPECT_EQ(RowText(11 + onLastPage), Row("  ", seidel.imageSpace));
    console.Type(std::string(pages - 1, ' ')).Type("y");
    ShowSeidelCoefficients(session);
    testing_tables::ExpectPrinted(printer.lines, table);
    printer.lines.clear();
  }
}

}  // namespace
}  // namespace lumivane
