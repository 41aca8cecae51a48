#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "core/exact/exact_analyses.h"
#include "core/text/number_format.h"
#include "core/wave/focus.h"
#include "exact/exact_screen_fixture.h"
#include "ui/menu.h"

namespace lumivane::exact_testing {
namespace {

using AnalysisScreenTest = ExactScreenTest;

double Cell(const MemoryConsole& console, int column, int row) {
  return std::stod(console.TextAt(column, row, 13));
}

// Every screen, chosen from the exact menu and left again, for a finite object and an object
// at infinity: the lens data are those the menu found, and nothing stops the program.
TEST(ExactScreens, LeaveTheLensDataAsTheyFoundThem) {
  struct Case {
    const char* name;
    const char* keys;
    const char* keysAtInfinity = nullptr;  // where the screen's menu differs
  };
  const Case screens[] = {
      // A blank after Perform answers a page break where there is one, else the question
      // refuses it and waits for the n.
      {"absolute", "cn1\rp nq", "cp nq"},  // a finite object needs a direction
      {"relative", "rp nq"},
      {"lsa", "ln"},
      {"tangential fan", "ipnnq"},
      {"sagittal fan", "id\rs\rpnq"},
      {"astigmatism", "an"},
      {"distortion", "dn"},
      {"spot", "spnq"}};
  const LensSystem lenses[] = {Singlet(), SingletAtInfinity(), OverfilledBall(), SevenSurfaces(),
                               GlassBlock()};
  for (const LensSystem& lens : lenses) {
    for (const Case& screen : screens) {
      MemoryConsole console;
      MemoryPrinter printer;
      Session session{console, printer};
      session.lens = lens;
      WriteImage(session.lens, LocateImage(session.lens));
      const LensSystem before = session.lens;
      const bool infinite = ObjectAtInfinityByMagnitude(lens) && screen.keysAtInfinity;
      console.Type(infinite ? screen.keysAtInfinity : screen.keys).Type("q");
      ExactRayMenu(session);
      EXPECT_EQ(session.lens, before) << screen.name;
      EXPECT_EQ(console.KeysLeft(), 0u) << screen.name;
    }
  }
}

TEST(ExactScreens, SystemWithoutLensSurfaceIsReportedNotTraced) {
  MemoryConsole console;
  MemoryPrinter printer;
  Session session{console, printer};
  console.Type(" ");
  ExactRayMenu(session);
  EXPECT_EQ(console.Row(1).substr(0, 17), "EXACT RAY TRACING");
  EXPECT_NE(console.Row(22).find_first_not_of(' '), std::string::npos);  // the reason
  EXPECT_EQ(console.KeysLeft(), 0u);
}

// An aperture stop of clear radius 0 has a pupil of radius 0: the exact menu names the stop on
// row 22 and waits for a key instead of opening screens that would show a perfect point.
TEST_F(AnalysisScreenTest, ApertureStopWithoutOpeningIsReportedNotTraced) {
  // The closed plane surface 3 is the stop: its clear radius over the marginal height is 0.
  Use(MakeLens(200, 5, {{0.02, 5, 8, 1.5168, 64.17}, {-0.02, 5, 12}, {0, 0, 0}}));
  console.Type("s");  // the key wait takes the spot diagram letter
  RunToTheEnd();
  EXPECT_EQ(RowText(1), "EXACT RAY TRACING");
  EXPECT_EQ(RowText(22), "THE APERTURE STOP, SURFACE 3, HAS A CLEAR RADIUS OF 0");
  EXPECT_EQ(RowText(23), "Hit any key to continue");
  EXPECT_EQ(session.lens, before);

  // With an opening the same lens opens the menu.
  Use(MakeLens(200, 5, {{0.02, 5, 8, 1.5168, 64.17}, {-0.02, 5, 12}, {0, 0, 1}}));
  console.Type("q");
  RunToTheEnd();
  EXPECT_EQ(RowText(22), "");
}

// F3 at the exact menu opens the wave-optics menu and its Quit comes back to the exact menu;
// the other function keys still do nothing there.  Row 25 says that F3 exists.
TEST_F(AnalysisScreenTest, F3OpensTheWaveOpticsMenu) {
  Use(Singlet());
  console.Extended(kF1Code + 1);  // F2: nothing
  console.Extended(kF1Code + 2);  // F3
  EXPECT_THROW(ExactRayMenu(session), ScriptExhausted);
  EXPECT_EQ(RowText(1), "WAVE OPTICS");
  EXPECT_EQ(RowText(22), "");

  console.Extended(kF1Code + 2).Type("q");
  EXPECT_THROW(ExactRayMenu(session), ScriptExhausted);
  EXPECT_EQ(RowText(1), "EXACT RAY TRACING");
  EXPECT_EQ(RowText(25), "F3 wave optics   F5 focus");
  EXPECT_TRUE(console.Highlighted(exactMenuColumn, MenuRow(1)));
}

// F5 at the exact menu sets the focus: a typed shift, the best focus of either measure, or the
// paraxial image again.  The LSA then measures from the moved plane and names the shift.
TEST_F(AnalysisScreenTest, F5SetsTheFocusThatTheAnalysesTraceTo) {
  Use(Singlet());
  session.unsavedChanges = false;
  console.Extended(kF1Code + 4).Type("f").Line("0.05");
  EXPECT_THROW(ExactRayMenu(session), ScriptExhausted);
  EXPECT_EQ(RowText(1), "FOCUS");
  EXPECT_EQ(session.lens.focusShift, 0.05);
  EXPECT_TRUE(session.unsavedChanges);
  EXPECT_EQ(console.TextAt(focusValueColumn, MenuRow(1), 13), "     0.050000");

  // The LSA's near-axis zone lies on the paraxial image, 0.05 before the moved plane.
  console.Type("l");
  EXPECT_THROW(ExactRayMenu(session), ScriptExhausted);
  EXPECT_EQ(RowText(1), "LONGITUDINAL SPHERICAL ABERRATION");
  EXPECT_NEAR(Cell(console, 30, 5), -0.05, 1e-6);

  // The best foci are those of the core's searches, on axis.
  const ImagedSystem imaged = ImageSystem(session.lens);
  WaveSettings settings;
  settings.gridSize = 64;
  const double wavefront = BestWavefrontFocus(imaged, settings, kMiddleBand).shift;
  const double spot = BestSpotFocus(imaged, 0, kAllBands, 32).shift;
  for (const auto& [key, shift] : {std::pair{"w", wavefront}, std::pair{"s", spot}}) {
    console.Extended(kF1Code + 4).Type(key);
    EXPECT_THROW(ExactRayMenu(session), ScriptExhausted);
    EXPECT_EQ(session.lens.focusShift, shift) << key;
    EXPECT_EQ(RowText(22).substr(0, 11), std::string(*key == 'w' ? "RMS WAVEFRO" : "RMS SPOT RA"));
  }
  EXPECT_NE(wavefront, spot);
  console.Type(" ").Type("p");
  EXPECT_THROW(FocusScreen(session), ScriptExhausted);
  EXPECT_EQ(session.lens.focusShift, 0);
}

TEST_F(AnalysisScreenTest, LsaOfAFiniteObjectAndItsPrintout) {
  Use(Singlet());
  console.Type("l");
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(1), "LONGITUDINAL SPHERICAL ABERRATION");
  EXPECT_EQ(At(20, 4, 47), "Rel Aperture    d-LSA        C-LSA        F-LSA");
  EXPECT_EQ(At(20, 5, 10), "     0.0  ");
  EXPECT_EQ(At(20, 15, 10), "     1.0  ");
  // Zone 0 lies on the paraxial image plane of d; at 1e-4 of the pupil the exact crossing
  // differs from it by about 1e-8 of the marginal aberration.
  EXPECT_NEAR(Cell(console, 30, 5), 0, 1e-6);
  // The paraxial longitudinal colour, from the paraxial image distances at C and F.
  for (auto [column, indices] : {std::pair{43, &LensSystem::nLong}, {56, &LensSystem::nShort}}) {
    LensSystem coloured = before;
    coloured.nMiddle = coloured.*indices;
    WriteImage(coloured, LocateImage(coloured));
    const int N = before.lastSurface;
    EXPECT_NEAR(Cell(console, column, 5), coloured.separation[N] - before.separation[N], 1e-5);
  }
  // A positive singlet is undercorrected: the marginal ray crosses the axis short of focus.
  EXPECT_LT(Cell(console, 30, 15), Cell(console, 30, 10));
  EXPECT_LT(Cell(console, 30, 15), 0);

  const std::string firstRow = At(20, 5, 49);
  console.Type("l").Type("y").Type("q");
  RunToTheEnd();
  ASSERT_EQ(printer.lines.size(), 1u + 2 + 1 + 11 + 2);
  EXPECT_EQ(printer.lines[1], "     LONGITUDINAL SPHERICAL ABERRATION");
  EXPECT_EQ(printer.lines[2], "     F, d and C, axial object point");
  EXPECT_EQ(printer.lines[3], "     Rel Aperture    d-LSA        C-LSA        F-LSA");
  EXPECT_EQ(printer.lines[4], "     " + firstRow);
  EXPECT_EQ(printer.lines[15], "");
  EXPECT_EQ(printer.lines[16], "");
  EXPECT_EQ(session.lens, before);
}

// The near-axis zone crosses the axis on the paraxial image plane (within about 1e-8 of the
// marginal aberration, see above) also when the entrance pupil lies left of the object point:
// a virtual object 100 behind the singlet, and a real object at 100 seen through a stop 60
// behind the singlet, whose image (the entrance pupil) lies about 240 before the lens.
TEST(ComputeLsa, PupilLeftOfTheObjectStillFocusesOnTheParaxialImage) {
  struct Case {
    const char* name;
    LensSystem lens;
  };
  const Case cases[] = {
      {"virtual object", Singlet(-100, 2)},
      {"virtual pupil",
       MakeLens(100, 2, {{0.02, 5, 20, 1.5168, 64.17}, {-0.02, 60, 20}, {0, 0, 1}})},
  };
  for (const Case& c : cases) {
    const ImagedSystem imaged = ImageSystem(c.lens);
    const StopsAndPupils& stops = imaged.stops;
    ASSERT_EQ(stops.check.status, ParaxialStatus::kOk) << c.name;
    ASSERT_LT(c.lens.separation[0] + stops.entrancePupilPos, 0) << c.name;
    const LsaTable lsa = ComputeLsa(imaged);
    EXPECT_EQ(lsa.lsa[kLineD][0].outcome, RayOutcome::kReached) << c.name;
    EXPECT_NEAR(lsa.lsa[kLineD][0].value, 0, 1e-6) << c.name;
  }
}

TEST_F(AnalysisScreenTest, LsaMarksTheZonesThatMissTheSphere) {
  Use(OverfilledBall());  // object at infinity; pupil radius 12 on a sphere of radius 10
  console.Type("l");
  RunUntilScriptEnds();
  // Zones at 10.8 and 12 pass beyond the sphere at every wavelength; the near-axis zone passes.
  for (int row : {14, 15})
    EXPECT_EQ(At(30, row, 39), "  1024.000000  1024.000000  1024.000000") << row;
  EXPECT_LT(std::fabs(Cell(console, 30, 5)), 1);
  EXPECT_EQ(session.lens, before);
}

// An axial object point gives a fan symmetric about the axis: y(-h) = -y(h), 0 at h = 0; and
// the sagittal fan equals the positive half of the tangential one.
TEST_F(AnalysisScreenTest, TangentialFanIsAntisymmetricAndSagittalMatchesIt) {
  for (const LensSystem& lens : {Singlet(), SingletAtInfinity()}) {
    Use(lens);
    console.Type("ip");
    RunUntilScriptEnds();  // waiting at the page break
    EXPECT_EQ(RowText(1), "TANGENTIAL RAY INTERCEPT DATA");
    EXPECT_EQ(At(20, 4, 46), "Rel Aperture     d-Y          C-Y          F-Y");
    EXPECT_EQ(At(20, 6, 10), "    -1.0  ");
    double negative[11][3];
    for (int k = 1; k <= 11; ++k)
      for (int c = 0; c < 3; ++c) negative[k - 1][c] = Cell(console, 30 + 13 * c, k + 5);
    console.Type("ip ");
    RunUntilScriptEnds();  // the second page, at the printer question
    EXPECT_EQ(At(20, 6, 10), "     0.0  ");
    for (int k = 1; k <= 11; ++k) {
      for (int c = 0; c < 3; ++c) {
        const double positive = Cell(console, 30 + 13 * c, k + 5);
        // Printed with 6 decimals: the two halves agree to the last digit.
        EXPECT_NEAR(positive, -negative[12 - k - 1][c], 1.1e-6) << k << " " << c;
      }
    }
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Cell(console, 30 + 13 * c, 6), 0);
    std::string tangentialPage;
    for (int row = 6; row <= 16; ++row) tangentialPage += At(30, row, 39);

    console.Type("id").Line("s").Type("p");
    RunUntilScriptEnds();
    EXPECT_EQ(RowText(1), "SAGITTAL RAY INTERCEPT DATA");
    EXPECT_EQ(At(20, 4, 46), "Rel Aperture     d-X          C-X          F-X");
    std::string sagittalPage;
    for (int row = 6; row <= 16; ++row) sagittalPage += At(30, row, 39);
    EXPECT_EQ(sagittalPage, tangentialPage);
    EXPECT_EQ(session.lens, before);
  }
}

TEST_F(AnalysisScreenTest, TangentialPrintoutHasTwentyOneRows) {
  Use(Singlet());
  console.Type("io").Line("1").Type("p").Type(" ").Type("y").Type("q");
  console.Type("q");
  RunToTheEnd();
  ASSERT_EQ(printer.lines.size(), 1u + 2 + 1 + 21);
  EXPECT_EQ(printer.lines[1], "     TANGENTIAL RAY INTERCEPT DATA");
  EXPECT_EQ(printer.lines[2], "     F, d and C, relative field 1.00");
  EXPECT_EQ(printer.lines[3], "     Rel Aperture     d-Y          C-Y          F-Y");
  EXPECT_EQ(printer.lines[4].substr(0, 15), "         -1.0  ");
  EXPECT_EQ(printer.lines[24].substr(0, 15), "          1.0  ");
}

TEST_F(AnalysisScreenTest, SagittalPrintoutHasTheElevenRowsOfTheScreen) {
  Use(Singlet());
  console.Type("io").Line("1").Type("d").Line("s").Type("p");
  RunUntilScriptEnds();
  std::vector<std::string> rows;
  for (int row = 6; row <= 16; ++row) rows.push_back(At(20, row, 49));
  console.Type("io").Line("1").Type("d").Line("s").Type("p").Type("y").Type("q").Type("q");
  RunToTheEnd();
  ASSERT_EQ(printer.lines.size(), 1u + 2 + 1 + 11);
  EXPECT_EQ(printer.lines[1], "     SAGITTAL RAY INTERCEPT DATA");
  EXPECT_EQ(printer.lines[2], "     F, d and C, relative field 1.00");
  EXPECT_EQ(printer.lines[3], "     Rel Aperture     d-X          C-X          F-X");
  for (int k = 0; k < 11; ++k) EXPECT_EQ(printer.lines[4 + k], "     " + rows[k]) << k;
  EXPECT_EQ(printer.lines[4].substr(0, 15), "          0.0  ");
}

TEST_F(AnalysisScreenTest, AstigmatismOnTheAxisAgreesAndIsNearZero) {
  for (const LensSystem& lens : {Singlet(), SingletAtInfinity()}) {
    Use(lens);
    console.Type("a");
    RunUntilScriptEnds();
    EXPECT_EQ(RowText(1), "ASTIGMATISM");
    EXPECT_EQ(At(20, 4, 37), "Rel Field     tangential     sagittal");
    // Close rays at 1e-4 of the pupil: the foci differ from the paraxial image plane by
    // about 1e-8 of the marginal aberration, and the 6 printed decimals limit the check.
    EXPECT_NEAR(Cell(console, 30, 5), 0, 1e-4);
    EXPECT_NEAR(Cell(console, 43, 5), Cell(console, 30, 5), 2e-6);
    // Off axis a singlet has its tangential focus nearer the lens than its sagittal one.
    EXPECT_LT(Cell(console, 30, 15), Cell(console, 43, 15));
    console.Type("ayq");
    RunToTheEnd();
    ASSERT_EQ(printer.lines.size(), 1u + 2 + 1 + 11 + 2);
    EXPECT_EQ(printer.lines[1], "     ASTIGMATISM");
    EXPECT_EQ(printer.lines[2], "     d 587.6 nm, relative field 0.0 to 1.0");
    EXPECT_EQ(printer.lines[3], "     Rel Field     tangential    sagittal");
    EXPECT_EQ(session.lens, before);
    printer.lines.clear();
  }
}

TEST_F(AnalysisScreenTest, DistortionStartsAtZero) {
  for (const LensSystem& lens : {Singlet(), SingletAtInfinity()}) {
    Use(lens);
    console.Type("d");
    RunUntilScriptEnds();
    EXPECT_EQ(RowText(1), "DISTORTION");
    EXPECT_EQ(At(20, 4, 23), "Rel Field  distortion %");
    EXPECT_EQ(At(30, 5, 13), "     0.000000");
    console.Type("dyq");
    RunToTheEnd();
    ASSERT_EQ(printer.lines.size(), 1u + 2 + 1 + 11 + 2);
    EXPECT_EQ(printer.lines[1], "     DISTORTION");
    EXPECT_EQ(printer.lines[2], "     d 587.6 nm, relative field 0.0 to 1.0");
    EXPECT_EQ(session.lens, before);
    printer.lines.clear();
  }
}

TEST_F(AnalysisScreenTest, AstigmatismAndDistortionMarkTheFieldsWhoseChiefRayMisses) {
  Use(StopBehindABall());
  console.Type("a");
  RunUntilScriptEnds();
  EXPECT_EQ(At(30, 15, 26), "  1024.000000  1024.000000");
  // The axial chief ray passes; its close rays focus on the paraxial image plane.
  EXPECT_NEAR(Cell(console, 30, 5), 0, 1e-6);
  EXPECT_NEAR(Cell(console, 43, 5), 0, 1e-6);
  EXPECT_EQ(session.lens, before);
  console.Type("d");
  RunUntilScriptEnds();
  EXPECT_EQ(At(30, 5, 13), "     0.000000");
  EXPECT_EQ(At(30, 15, 13), "  1024.000000");
  EXPECT_EQ(session.lens, before);
}

TEST(ComputeDistortion, ZeroParaxialImageHasNoPercentage) {
  ImagedSystem imaged = ImageSystem(Singlet());
  imaged.lens.clrad[imaged.lens.lastSurface + 1] = 0;  // as if the paraxial image had no size
  const ZoneTable table = ComputeDistortion(imaged);
  EXPECT_EQ(table[0].value, 0);
  EXPECT_EQ(table[10].outcome, RayOutcome::kReached);
  EXPECT_EQ(Fixed(table[10].value, 13, 6), "    UNDEFINED");
}

// Ring i of R carries 2i - 1 rays at radius RE(2i-1)/(2R), at angles strictly between 0 and pi.
TEST(SpotPupilPoint, RingsFillTheHalfPupil) {
  for (int R : {1, 4, 10}) {
    for (int i = 1; i <= R; ++i) {
      std::set<double> angles;
      for (int j = 1; j <= 2 * i - 1; ++j) {
        const PupilPoint p = SpotPupilPoint(8, R, i, j);
        EXPECT_NEAR(std::hypot(p.px, p.py), 8.0 * (2 * i - 1) / (2 * R), 1e-12);
        EXPECT_GT(p.px, 0);
        angles.insert(std::atan2(p.px, p.py));
      }
      EXPECT_EQ(angles.size(), size_t(2 * i - 1));
    }
  }
  const PupilPoint single = SpotPupilPoint(8, 1, 1, 1);
  EXPECT_NEAR(single.px, 4, 1e-11);  // (RE/2 sin(pi/2), RE/2 cos(pi/2))
  EXPECT_NEAR(single.py, 0, 1e-11);
}

TEST_F(AnalysisScreenTest, SpotOfOneRingIsOneRayWhoseRmsIsItsX) {
  Use(Singlet());
  console.Type("sn").Line("1").Type("p");
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(1), "SPOT DIAGRAM X-Y COORDINATES");
  EXPECT_EQ(At(1, 4, 23), "Ray      X            Y");
  EXPECT_EQ(At(1, 6, 3), "  1");
  EXPECT_EQ(RowText(7), "");
  const double x = Cell(console, 4, 6), y = Cell(console, 17, 6);
  // One ray: centre = y, rms = sqrt(x^2 + y^2 - y^2) = |x|.
  EXPECT_EQ(At(32, 6, 26), "The spot center is at Y = ");
  EXPECT_NEAR(Cell(console, 58, 6), y, 1e-6);
  EXPECT_EQ(At(32, 8, 23), "The rms spot size is = ");
  EXPECT_NEAR(Cell(console, 55, 8), std::fabs(x), 1e-6);
  EXPECT_EQ(session.lens, before);
}

TEST_F(AnalysisScreenTest, SpotMenuRefusesRingCountsOutsideOneToTen) {
  Use(Singlet());
  console.Type("sn").Line("11").Line("0");
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(22), "THE NUMBER OF RINGS MUST BE FROM 1 TO 10");
  EXPECT_EQ(RowText(23), "Enter Number of Rings in Diagram");
  console.Type("sn").Line("11").Line("4");
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(1), "SPOT DIAGRAM DATA");
  EXPECT_EQ(At(54, 4, 13), "            4");
  EXPECT_EQ(At(54, 6, 13), "     0.000000");
  EXPECT_EQ(At(61, 8, 6), "middle");
}

// The wavelength label ends in the column of the numbers above it, on entry and after a choice.
TEST_F(AnalysisScreenTest, SpotWavelengthLabelStaysInOnePlace) {
  Use(Singlet());
  console.Type("s");
  RunUntilScriptEnds();
  EXPECT_EQ(At(54, 8, 13), "       middle");
  for (const char* letter : {"s", "m", "l"}) {
    console.Type("sw").Line(letter);
    RunUntilScriptEnds();
    const std::string label = At(54, 8, 13);
    EXPECT_EQ(label.size(), 13u);
    EXPECT_NE(label.back(), ' ') << letter;       // ends in column 66
    EXPECT_EQ(RowText(8).size(), 66u) << letter;  // nothing beyond it
  }
}

// Four rings trace 1 + 3 + 5 + 7 = 16 rays: one page; five rings trace 25 and page after 16.
TEST_F(AnalysisScreenTest, SpotListPagesEverySixteenRays) {
  Use(SingletAtInfinity());
  console.Type("so").Line("1").Type("p");
  RunUntilScriptEnds();
  EXPECT_EQ(At(1, 21, 3), " 16");
  EXPECT_EQ(RowText(23).substr(0, 37), "Send exact ray trace data to printer?");
  EXPECT_NE(RowText(6).find("The spot center is at Y = "), std::string::npos);

  console.Type("sn").Line("5").Type("p");
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(23), "Hit any key to continue");
  EXPECT_EQ(At(1, 21, 3), " 16");
  EXPECT_EQ(RowText(6).find("The spot center"), std::string::npos);  // last page only
  console.Type("sn").Line("5").Type("p").Type(" ");
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(1), "SPOT DIAGRAM X-Y COORDINATES");
  EXPECT_EQ(At(1, 6, 3), " 17");
  EXPECT_EQ(At(1, 14, 3), " 25");
  EXPECT_EQ(RowText(15), "");
  EXPECT_NE(RowText(6).find("The spot center is at Y = "), std::string::npos);
  console.Type("sn").Line("5").Type("p").Type(" ").Type("y").Type("q").Type("q");
  RunToTheEnd();
  ASSERT_EQ(printer.lines.size(), 1u + 2 + 1 + 25 + 1 + 2 + 2);
  EXPECT_EQ(printer.lines[1], "     SPOT DIAGRAM X-Y COORDINATES");
  EXPECT_EQ(printer.lines[2], "     d 587.6 nm, relative field 0.00, 5 rings");
  EXPECT_EQ(printer.lines[3], "     Ray      X          Y");
  EXPECT_EQ(printer.lines[29], "");
  EXPECT_EQ(printer.lines[30].substr(0, 31), "     The spot center is at Y = ");
  EXPECT_EQ(session.lens, before);
}

TEST_F(AnalysisScreenTest, SpotListNamesTheRaysThatMiss) {
  Use(OverfilledBall());
  console.Type("sp");
  RunUntilScriptEnds();
  // Ring 4 of 4 lies at 7/8 of the pupil radius 12, 10.5: beyond the sphere of radius 10.
  for (int n = 10; n <= 16; ++n)
    EXPECT_EQ(At(1, n + 5, 22), Integer(n, 3) + "Ray missed surface.") << n;
  EXPECT_NE(At(1, 6, 22), "  1Ray missed surface.");
}

}  // namespace
}  // namespace lumivane::exact_testing
