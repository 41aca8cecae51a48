#include "screens/paraxial/paraxial_screens.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "paraxial/lens_samples.h"
#include "paraxial/table_pages.h"
#include "screen_fixture.h"
#include "screens/paraxial/paraxial_screen_parts.h"

namespace lumivane {
namespace {

using testing_lenses::ChainOfLenses;
using testing_lenses::MakeLens;
using testing_lenses::TwoLensExample;

class ParaxialScreenTest : public ScreenTest {
 protected:
  // Row `row` from column 20, trailing blanks cut.
  std::string TableRow(int row) const { return RowText(row).substr(19); }
};

// ---- The menu ----

TEST_F(ParaxialScreenTest, MenuOpensOnTheFirstItemAndQuits) {
  session.paraxial.paraxialMenuChoice = 5;  // from an earlier visit
  console.Type("q");
  ParaxialRayTracing(session);
  EXPECT_EQ(RowText(1), "PARAXIAL RAY TRACING");
  EXPECT_EQ(At(25, 4, 12), "Table set-up");
  EXPECT_EQ(At(25, 16, 26), "Quit (return to main menu)");
}

TEST_F(ParaxialScreenTest, MenuRunsTheChosenScreen) {
  session.lens = TwoLensExample();
  console.Type("c").Enter().Type("q");  // cardinal points, No to the printer, quit
  ParaxialRayTracing(session);
  EXPECT_EQ(session.paraxial.paraxialMenuChoice, 7);
  EXPECT_EQ(console.KeysLeft(), 0u);
}

// ---- Table set-up ----

TEST_F(ParaxialScreenTest, TableListsMinusPowerAndReducedSeparation) {
  session.lens = MakeLens(1e10, 0.05, {{0.02, 3, 10, 1.5}, {-0.01, 0, 10}});
  console.Enter();
  ShowParaxialTable(session);
  EXPECT_EQ(RowText(1), "PARAXIAL RAY TRACE TABLE");
  EXPECT_EQ(TableRow(4), "Surf   -Phi         Tau");
  EXPECT_EQ(TableRow(6), " 0");
  EXPECT_EQ(TableRow(7), "                    INFINITY");  // object at infinity
  EXPECT_EQ(TableRow(8), " 1    -0.010000");               // -(1.5 - 1) * 0.02
  EXPECT_EQ(TableRow(9), "                    2.000000");  // 3 / 1.5
  EXPECT_EQ(TableRow(10), " 2    -0.005000");              // -(1 - 1.5) * -0.01
  EXPECT_EQ(RowText(11), "");                              // tau[N] is not listed
}

TEST_F(ParaxialScreenTest, TableOfSevenSurfacesHasOnePage) {
  session.lens = ChainOfLenses(7);
  console.Type("y");  // a pause would take it, and nothing would be printed
  ShowParaxialTable(session);
  EXPECT_EQ(TableRow(20), " 7    -0.010000");
  ASSERT_FALSE(printer.lines.empty());
}

TEST_F(ParaxialScreenTest, LaterTablePagesRunInSurfaceOrder) {
  session.lens = ChainOfLenses(16);
  console.Type("xx").Enter();  // two pauses, then No
  ShowParaxialTable(session);
  // The third page repeats surface 14, the last of the second, then 15 and 16 below it.
  EXPECT_EQ(TableRow(4), "Surf   -Phi         Tau");
  EXPECT_EQ(TableRow(6), "14    -0.010000");
  EXPECT_EQ(TableRow(7), "                    5.000000");
  EXPECT_EQ(TableRow(8), "15    -0.010000");
  EXPECT_EQ(TableRow(10), "16    -0.010000");
  EXPECT_EQ(RowText(12), "");
}

TEST_F(ParaxialScreenTest, TableOfEightSurfacesRepeatsSurfaceSeven) {
  session.lens = ChainOfLenses(8);
  console.Type("y").Type("y");  // the pause, then Yes
  ShowParaxialTable(session);
  EXPECT_EQ(TableRow(6), " 7    -0.010000");
  EXPECT_EQ(TableRow(8), " 8    -0.010000");
  // Printout: the title, header, empty line, surface 0, then gap and surface lines, two empty
  // lines.
  ASSERT_EQ(printer.lines.size(), 1 + 1 + 3 + 16 + 2u);
  EXPECT_EQ(printer.lines[1], "     PARAXIAL RAY TRACE TABLE");
  EXPECT_EQ(printer.lines[2], "     Surf   -Phi         Tau");
  EXPECT_EQ(printer.lines[3], "");
  EXPECT_EQ(printer.lines[4], "      0");
  EXPECT_EQ(printer.lines[5], "     " + std::string(15, ' ') + "   100.000000");
  EXPECT_EQ(printer.lines[6], "      1    -0.010000");
  EXPECT_EQ(printer.lines[20], "      8    -0.010000");
  EXPECT_EQ(printer.lines[21], "");
}

// ---- Image size and location ----

TEST_F(ParaxialScreenTest, ImageSizeAndLocationOfTheWorkedExample) {
  session.lens = TwoLensExample();
  console.Type("y");
  ShowImageSizeAndLocation(session);
  EXPECT_EQ(RowText(1), "IMAGE SIZE AND LOCATION");
  EXPECT_EQ(TableRow(4), "Image Is Located at:     27.272727");
  EXPECT_EQ(TableRow(6), "Image Size Is:           -4.545455");
  EXPECT_TRUE(session.unsavedChanges);
  EXPECT_EQ(printer.lines,
            (std::vector<std::string>{"", "     IMAGE SIZE AND LOCATION",
                                      "     Image Is Located at:     27.272727",
                                      "     Image Size Is:           -4.545455", "", ""}));
}

TEST_F(ParaxialScreenTest, AfocalImageIsAtInfinityWithAnAngle) {
  session.lens = MakeLens(1e10, 0.05, {{0, 5, 10, 1.5}, {0, 0, 10}});
  console.Enter();
  ShowImageSizeAndLocation(session);
  EXPECT_EQ(TableRow(4), "Image Is Located at:      INFINITY");
  EXPECT_EQ(TableRow(6), "Image Size Is:            0.050000");
}

// ---- Arbitrary ray ----

TEST_F(ParaxialScreenTest, ArbitraryRayDefaultsTraceTheAxialRay) {
  session.lens = TwoLensExample();
  console.Type("p").Enter().Type("q");
  TraceArbitraryRay(session);
  // After the trace the menu is shown again with the start values behind the items.
  EXPECT_EQ(At(51, 4, 2), " 0");
  EXPECT_EQ(At(45, 6, 22), " 0 . . .      0.000000");
  EXPECT_EQ(At(47, 8, 20), " 0 . .      0.100000");
}

TEST_F(ParaxialScreenTest, ArbitraryRayTableAndItsImageLine) {
  session.lens = TwoLensExample();
  console.Type("p").Type("y").Type("q");
  TraceArbitraryRay(session);
  // Printed: the title, the header with its tabs, then per surface a height line and a slope
  // line.
  ASSERT_GE(printer.lines.size(), 13u);
  EXPECT_EQ(printer.lines[1], "     ARBITRARY PARAXIAL RAY TRACE");
  EXPECT_EQ(printer.lines[2], "     Surf      y          alpha     \t\t\t\t\tu");
  EXPECT_EQ(printer.lines[4], "      0     0.000000");
  EXPECT_EQ(printer.lines[5], "                         0.100000     0.100000");
  // Axial ray from the object foot: 10 high on lens 1 (100 * 0.1), then slope 0.1 - 0.2.
  EXPECT_EQ(printer.lines[6], "      1    10.000000");
  EXPECT_EQ(printer.lines[7], "                        -0.100000    -0.100000");
  // On the image plane an axial ray from the object foot is back on the axis.
  EXPECT_EQ(printer.lines[12], "      4     0.000000");
}

TEST_F(ParaxialScreenTest, ArbitraryRayScreenRows) {
  session.lens = TwoLensExample();
  // The script ends at the printer question, so the table is still on screen.
  console.Type("p");
  EXPECT_THROW(TraceArbitraryRay(session), ScriptExhausted);
  EXPECT_EQ(RowText(1), "ARBITRARY PARAXIAL RAY TRACE");
  EXPECT_EQ(TableRow(4), "Surf         y          alpha          u");
  EXPECT_EQ(TableRow(6), " 0     0.000000");
  EXPECT_EQ(TableRow(7), "                    0.100000     0.100000");
  EXPECT_EQ(TableRow(8), " 1    10.000000");
  EXPECT_EQ(TableRow(14), " 4     0.000000");  // the image surface: height only
  EXPECT_EQ(RowText(15), "");
  EXPECT_EQ(At(1, 23, 40), "Send paraxial ray trace data to printer?");
}

TEST_F(ParaxialScreenTest, ArbitraryRayRefusesAStartSurfaceOutsideTheSystem) {
  session.lens = TwoLensExample();
  console.Type("b").Line("-1");
  EXPECT_THROW(TraceArbitraryRay(session), ScriptExhausted);
  EXPECT_EQ(RowText(22), "YOU MUST ENTER A NUMBER BETWEEN 0 AND 3");
  EXPECT_EQ(RowText(23), "Enter Surface Where Ray Trace Begins");
}

TEST_F(ParaxialScreenTest, ArbitraryRayFromTheLastSurfaceTracesBackward) {
  // Object at infinity; a ray started on surface 3 runs back to an object plane that is
  // 1E10 away, so its height there is infinite.
  session.lens = TwoLensExample();
  session.lens.separation[0] = 1e10;
  session.lens.clrad[0] = 0.01;
  console.Type("b").Line("3").Type("h").Line("2").Type("p").Type("y").Type("q");
  TraceArbitraryRay(session);
  EXPECT_EQ(session.paraxial.startSurface, 3);
  EXPECT_EQ(printer.lines[1], "     ARBITRARY PARAXIAL RAY TRACE");
  EXPECT_EQ(printer.lines[4], "      0     INFINITY");
  EXPECT_EQ(printer.lines[10], "      3     2.000000");
}

TEST_F(ParaxialScreenTest, ArbitraryRayWithSevenSurfacesPutsTheImageLineOnANewPage) {
  session.lens = ChainOfLenses(7);
  console.Type("p").Type("y");  // the pause; without it "y" would print
  EXPECT_THROW(TraceArbitraryRay(session), ScriptExhausted);
  EXPECT_TRUE(printer.lines.empty());
  EXPECT_EQ(TableRow(4), "Surf         y          alpha          u");
  EXPECT_EQ(At(20, 6, 2), " 8");
  EXPECT_EQ(RowText(7), "");
}

TEST_F(ParaxialScreenTest, ArbitraryRayWithEightSurfacesPausesAfterSurfaceSeven) {
  session.lens = ChainOfLenses(8);
  console.Type("p").Type("y");
  EXPECT_THROW(TraceArbitraryRay(session), ScriptExhausted);
  EXPECT_TRUE(printer.lines.empty());
  EXPECT_EQ(At(20, 6, 2), " 8");
  EXPECT_NE(RowText(7), "");  // surface 8's slopes
  EXPECT_EQ(At(20, 8, 2), " 9");
}

// ---- Cardinal points ----

TEST_F(ParaxialScreenTest, CardinalPointsOfAThinLens) {
  // Power 0.05 in air: focal lengths +-20, principal and nodal points on the lens.
  session.lens = MakeLens(100, 1, {{0.05, 0, 10}});
  console.Type("y");
  ShowCardinalPoints(session);
  EXPECT_EQ(RowText(1), "CARDINAL POINT LOCATIONS");
  const std::vector<std::string> expected = {"Overall Lens Power     (Phi) =      0.050000",
                                             "Effective Focal Length  (F') =     20.000000",
                                             "Back Focal Length      (LF') =     20.000000",
                                             "Back Principal Plane   (LH') =      0.000000",
                                             "Back Nodal Plane       (LN') =      0.000000",
                                             "Effective Focal Length   (F) =    -20.000000",
                                             "Front Focal Length      (LF) =    -20.000000",
                                             "Front Principal Plane   (LH) =      0.000000",
                                             "Front Nodal Plane       (LN) =      0.000000"};
  for (size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(TableRow(4 + 2 * int(k)), expected[k]);
    EXPECT_EQ(printer.lines[2 + k], "     " + expected[k]);
  }
  EXPECT_EQ(printer.lines[1], "     CARDINAL POINT LOCATIONS");
  EXPECT_EQ(printer.lines.size(), 1 + 1 + 9 + 2u);
}

TEST_F(ParaxialScreenTest, WeakPowerShowsInfiniteLengthsButItsPower) {
  session.lens = MakeLens(100, 1, {{1e-7, 0, 10}});  // focal length 1E7
  console.Enter();
  ShowCardinalPoints(session);
  EXPECT_EQ(TableRow(4), "Overall Lens Power     (Phi) =      0.000000");
  EXPECT_EQ(TableRow(6), "Effective Focal Length  (F') =      INFINITY");
  EXPECT_EQ(TableRow(10), "Back Principal Plane   (LH') =      0.000000");
}

TEST_F(ParaxialScreenTest, PlateIsAfocal) {
  session.lens = MakeLens(100, 1, {{0, 5, 10, 1.5}, {0, 0, 10}});
  console.Enter();
  ShowCardinalPoints(session);
  EXPECT_EQ(TableRow(4), "Overall Lens Power     (Phi) =      0.000000");
  for (int row = 6; row <= 20; row += 2) EXPECT_EQ(At(51, row, 13), "     INFINITY") << row;
  EXPECT_EQ(RowText(22), "THE SYSTEM IS AFOCAL: IT HAS NO FOCAL POINTS");
}

// ---- Stops, pupils and windows ----

TEST_F(ParaxialScreenTest, StopsPupilsAndWindowsOfTheWorkedExample) {
  session.lens = TwoLensExample();
  console.Type("y");
  ShowStopsPupilsWindows(session);
  EXPECT_EQ(RowText(1), "DETERMINE STOPS, PUPILS AND WINDOWS");
  const std::vector<std::pair<int, std::string>> expected = {
      {4, "Aperture Stop is at Surface #   2"},
      {5, "Aperture Stop Size      (RAS) =      5.000000"},
      {6, "Entrance Pupil Location  (LE) =     33.333333"},
      {7, "Entrance Pupil Size      (RE) =      8.333333"},
      {8, "Exit Pupil Location     (LE') =    -33.333333"},
      {9, "Exit Pupil Size         (RE') =      8.333333"},
      {11, "Field Stop is at Surface #      0"},
      {12, "Field Stop Size         (RFS) =     10.000000"},
      {13, "Entrance Window Location (LW) =   -100.000000"},
      {14, "Entrance Window Size     (RW) =     10.000000"},
      {15, "Exit Window Location    (LW') =     27.272727"},
      {16, "Exit Window Size        (RW') =     -4.545455"}};
  std::vector<std::string> printed = {"", "     DETERMINE STOPS, PUPILS AND WINDOWS"};
  for (const auto& [row, text] : expected) {
    EXPECT_EQ(TableRow(row), text);
    if (row == 11) printed.push_back("");
    printed.push_back("     " + text);
  }
  printed.insert(printed.end(), {"", ""});
  EXPECT_EQ(printer.lines, printed);
}

TEST_F(ParaxialScreenTest, FieldAtInfinityShowsAnglesAndTheImageAsExitWindow) {
  session.lens = MakeLens(1e10, 0.05, {{0.1, 0, 5}});
  console.Enter();
  ShowStopsPupilsWindows(session);
  EXPECT_EQ(TableRow(11), "Field Stop is at Surface #      0");
  EXPECT_EQ(TableRow(12), "Field Stop Size         (RFS) =      0.050000");
  EXPECT_EQ(TableRow(13), "Entrance Window Location (LW) =      INFINITY");
  EXPECT_EQ(TableRow(14), "Entrance Window Size     (RW) =      0.050000");
  EXPECT_EQ(TableRow(15), "Exit Window Location    (LW') =     10.000000");
  EXPECT_EQ(TableRow(16), "Exit Window Size        (RW') =      0.500000");
}

// ---- Vignetting ----

TEST_F(ParaxialScreenTest, VignettingOfTheWorkedExample) {
  session.lens = TwoLensExample();
  console.Type("y");
  ShowVignetting(session);
  EXPECT_EQ(RowText(1), "VIGNETTING");
  EXPECT_EQ(TableRow(4), "Surf   radius       displacement");
  EXPECT_EQ(TableRow(8), " 1   133.333333    -3.333333");
  EXPECT_EQ(TableRow(10), " 2     8.333333     0.000000");  // the stop: the entrance pupil
  EXPECT_EQ(TableRow(12), " 3   222.222222     5.555556");
  EXPECT_EQ(RowText(14), "Vignetting factor = 1.000");
  EXPECT_EQ(
      printer.lines,
      (std::vector<std::string>{
          "", "     VIGNETTING", "     Surf   radius       displacement", "",
          "      1   133.333333    -3.333333", "", "      2     8.333333     0.000000", "",
          "      3   222.222222     5.555556", "", "     Vignetting factor = 1.000", "", ""}));
}

TEST_F(ParaxialScreenTest, VignettingPagesAfterSurfaceSeven) {
  session.lens = ChainOfLenses(8);
  console.Type("y").Enter();  // the pause, then No
  ShowVignetting(session);
  EXPECT_TRUE(printer.lines.empty());
  EXPECT_EQ(At(20, 6, 2), " 8");
  EXPECT_EQ(At(1, 8, 19), "Vignetting factor =");
}

TEST_F(ParaxialScreenTest, VignettingOfSevenSurfacesHasOnePage) {
  session.lens = ChainOfLenses(7);
  console.Type("y");
  ShowVignetting(session);
  EXPECT_EQ(At(20, 20, 2), " 7");
  EXPECT_EQ(At(1, 22, 19), "Vignetting factor =");
  EXPECT_FALSE(printer.lines.empty());
}

TEST_F(ParaxialScreenTest, OpeningWithoutFiniteProjectionShowsInfinity) {
  // The opening stands where the lens images the object.
  session.lens = MakeLens(100, 1, {{0.02, 100, 50}, {0, 0, 20}});
  console.Enter();
  ShowVignetting(session);
  EXPECT_EQ(TableRow(10), " 2     INFINITY     INFINITY");
  EXPECT_EQ(RowText(12), "Vignetting factor = 1.000");
}

// ---- Systems the paraxial screens cannot handle ----

struct RefusalCase {
  const char* name;
  LensSystem lens;
  const char* message;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

LensSystem ZeroIndexLens() {
  LensSystem lens = TwoLensExample();
  SetGlass(lens, 3, 0, lens.abbe[3]);
  return lens;
}

class RefusedSystems : public ParaxialScreenTest,
                       public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedSystems, EveryScreenExplainsAndWaits) {
  using ScreenFunction = void (*)(Session&);
  const std::pair<ScreenFunction, std::string> screens[] = {
      {ShowParaxialTable, "PARAXIAL RAY TRACE TABLE"},
      {ShowImageSizeAndLocation, "IMAGE SIZE AND LOCATION"},
      {TraceArbitraryRay, "ARBITRARY PARAXIAL RAY TRACE"},
      {ShowCardinalPoints, "CARDINAL POINT LOCATIONS"},
      {ShowStopsPupilsWindows, "DETERMINE STOPS, PUPILS AND WINDOWS"},
      {ShowVignetting, "VIGNETTING"}};
  for (const auto& [screen, title] : screens) {
    session.lens = GetParam().lens;
    session.unsavedChanges = false;
    console.Type("x");  // the key wait, and nothing else
    screen(session);
    EXPECT_EQ(RowText(1), title);
    EXPECT_EQ(RowText(22), GetParam().message) << title;
    EXPECT_EQ(RowText(23), "Hit any key to continue") << title;
    EXPECT_EQ(session.lens, GetParam().lens) << title << " changed the lens";
    EXPECT_FALSE(session.unsavedChanges) << title;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedSystems,
                         ::testing::Values(RefusalCase{"zero index", ZeroIndexLens(),
                                                       "THE INDEX AFTER SURFACE 3 IS ZERO"},
                                           RefusalCase{"no lens surface", LensSystem{},
                                                       "THE SYSTEM HAS NO LENS SURFACE"}));

TEST_F(ParaxialScreenTest, SystemWithoutApertureStopIsExplained) {
  // A window of no power seen from infinity: the image is at infinity too.
  session.lens = MakeLens(1e10, 0.05, {{0, 0, 10}});
  console.Type("x");
  ShowStopsPupilsWindows(session);
  EXPECT_EQ(RowText(22), "NO LENS SURFACE LIMITS THE AXIAL RAY: THERE IS NO APERTURE STOP");
  console.Type("x");
  ShowVignetting(session);
  EXPECT_EQ(RowText(22), "NO LENS SURFACE LIMITS THE AXIAL RAY: THERE IS NO APERTURE STOP");
}

// ---- A closed aperture stop is named, not shown as a perfect lens of zeros ----

TEST_F(ParaxialScreenTest, AClosedApertureStopIsNamedAndNothingIsShown) {
  LensSystem closed = TwoLensExample();
  closed.clrad[3] = 0;  // a new surface starts with a clear radius of 0
  using ScreenFunction = void (*)(Session&);
  const std::pair<ScreenFunction, std::string> screens[] = {
      {ShowStopsPupilsWindows, "DETERMINE STOPS, PUPILS AND WINDOWS"},
      {ShowVignetting, "VIGNETTING"}};
  for (const auto& [screen, title] : screens) {
    session.lens = closed;
    console.Type("x");  // the key wait, and nothing else
    screen(session);
    EXPECT_EQ(RowText(1), title);
    EXPECT_EQ(RowText(22), "THE APERTURE STOP, SURFACE 3, HAS A CLEAR RADIUS OF 0") << title;
    EXPECT_EQ(RowText(23), "Hit any key to continue") << title;
    for (int row = 5; row <= 21; ++row) EXPECT_EQ(RowText(row), "") << title << " row " << row;
    EXPECT_EQ(console.KeysLeft(), 0u) << title;
    EXPECT_TRUE(printer.lines.empty()) << title;
  }
}

// ---- Every screen shows and prints its table ----

struct TableCase {
  const char* name;
  LensSystem lens;
  void (*screen)(Session&);
  Table (*table)(const LensSystem&);  // built from a copy of the lens
  const char* before = "";            // the keys that lead to the table
  const char* after = "";             // the keys after the Yes to the printer
};

Table LocatedImageTable(const LensSystem& lens) {
  return ImageSizeAndLocationTable(ImageSystem(lens).lens);
}
Table DefaultRayTable(const LensSystem& lens) {
  // The menu's start values.
  return ArbitraryRayTable(TraceParaxialRay(ImageSystem(lens).lens, 0, 0, 0.1));
}
Table CardinalTable(const LensSystem& lens) {
  return CardinalPointsTable(ComputeCardinalPoints(lens));
}
Table StopsTable(const LensSystem& lens) {
  const ImagedSystem imaged = ImageSystem(lens);
  return StopsPupilsWindowsTable(imaged.lens, imaged.stops);
}
Table ProjectionsTable(const LensSystem& lens) {
  return VignettingTable(ComputeVignetting(ImageSystem(lens)));
}

TEST_F(ParaxialScreenTest, EveryPageAndThePrintoutAreTheTables) {
  // Fifteen and sixteen surfaces end the pages of each layout in its own way: the y-nu table
  // repeats a surface on a third page, the ray trace puts the image line alone on its third
  // page, the vignetting table has one surface and the factor on its third.
  const TableCase cases[] = {
      {"y-nu table", ChainOfLenses(15), ShowParaxialTable, ParaxialTable},
      {"image", TwoLensExample(), ShowImageSizeAndLocation, LocatedImageTable},
      {"arbitrary ray", ChainOfLenses(15), TraceArbitraryRay, DefaultRayTable, "p", "q"},
      {"cardinal points", TwoLensExample(), ShowCardinalPoints, CardinalTable},
      {"stops", TwoLensExample(), ShowStopsPupilsWindows, StopsTable},
      {"vignetting", ChainOfLenses(16), ShowVignetting, ProjectionsTable},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Table table = c.table(c.lens);
    ASSERT_FALSE(table.pages.empty());
    for (size_t page = 0; page < table.pages.size(); ++page) {
      session.lens = c.lens;
      console.Type(c.before).Type(std::string(page, ' '));  // the pauses before this page
      EXPECT_THROW(c.screen(session), ScriptExhausted);
      testing_tables::ExpectScreenShowsPage(console, table, page);
    }
    EXPECT_TRUE(printer.lines.empty());
    session.lens = c.lens;
    console.Type(c.before).Type(std::string(table.pages.size() - 1, ' ')).Type("y").Type(c.after);
    c.screen(session);
    testing_tables::ExpectPrinted(printer.lines, table);
    printer.lines.clear();
  }
}

// The text a page places on `row`, from column 20 (the tables' column) or 1.
std::string PlacedOnRow(const Table& table, size_t page, int row) {
  const std::vector<std::vector<PlacedText>> pages = ScreenPages(table);
  for (const PlacedText& placed : pages.at(page))
    if (placed.row == row) return placed.text;
  return "";
}

TEST_F(ParaxialScreenTest, TheThirdPagesOfLongTables) {
  const Table yNu = ParaxialTable(ChainOfLenses(15));
  ASSERT_EQ(yNu.pages.size(), 3u);
  EXPECT_EQ(PlacedOnRow(yNu, 2, 4), "Surf   -Phi         Tau");
  EXPECT_EQ(PlacedOnRow(yNu, 2, 6), "14    -0.010000");  // the last surface of page 2 again
  EXPECT_EQ(PlacedOnRow(yNu, 2, 7), "                    5.000000");
  EXPECT_EQ(PlacedOnRow(yNu, 2, 8), "15    -0.010000");
  EXPECT_EQ(PlacedOnRow(yNu, 2, 9), "");

  // Surfaces 0..15 fill two pages; the image line (surface 16) stands alone on the third.
  const Table ray = DefaultRayTable(ChainOfLenses(15));
  ASSERT_EQ(ray.pages.size(), 3u);
  EXPECT_EQ(PlacedOnRow(ray, 1, 6).substr(0, 2), " 8");
  EXPECT_EQ(PlacedOnRow(ray, 1, 20).substr(0, 2), "15");
  EXPECT_EQ(ray.pages[2].pieces.size(), 2u);  // the header and the image line
  EXPECT_EQ(PlacedOnRow(ray, 2, 6).substr(0, 2), "16");

  // Surfaces 1..7, 8..15, then 16 with the factor one empty row below it.
  const Table projections = ProjectionsTable(ChainOfLenses(16));
  ASSERT_EQ(projections.pages.size(), 3u);
  EXPECT_EQ(PlacedOnRow(projections, 1, 6).substr(0, 2), " 8");
  EXPECT_EQ(PlacedOnRow(projections, 1, 20).substr(0, 2), "15");
  EXPECT_EQ(PlacedOnRow(projections, 2, 6).substr(0, 2), "16");
  EXPECT_EQ(PlacedOnRow(projections, 2, 8).substr(0, 19), "Vignetting factor =");
}

}  // namespace
}  // namespace lumivane
