#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/exact/exact_trace.h"
#include "core/text/number_format.h"
#include "exact/exact_screen_fixture.h"

namespace lumivane::exact_testing {
namespace {

using SingleRayScreenTest = ExactScreenTest;

// Types the six start values on the absolute screen of a finite object (items x y z l m n).
void TypeStartRay(MemoryConsole& console, double x, double y, double l, double m) {
  const double n = std::sqrt(1 - l * l - m * m);
  console.Type("x").Line(Fixed(x, 1, 6)).Type("y").Line(Fixed(y, 1, 6));
  console.Type("l").Line(Fixed(l, 1, 6)).Type("m").Line(Fixed(m, 1, 6));
  console.Type("n").Line(Fixed(n, 1, 12));
}

TEST_F(SingleRayScreenTest, AbsoluteTraceListsEverySurfaceAndPrints) {
  Use(Singlet());
  console.Type("c");
  TypeStartRay(console, 0, 1, 0.01, -0.02);
  console.Type("p").Type("y").Type("qq");
  RunToTheEnd();
  EXPECT_EQ(session.lens, before);

  // The same ray, traced directly, gives the numbers the printout must show.
  ExactRay ray;
  ray.exactY[0] = 1;
  ray.exactL[0] = 0.01;
  ray.exactM[0] = -0.02;
  ray.exactN[0] = std::stod(Fixed(std::sqrt(1 - 0.0001 - 0.0004), 1, 12));
  TraceExactRay(before, before.nd, ray);
  ASSERT_EQ(ray.traceResult, 0);

  const std::vector<std::string>& lines = printer.lines;
  ASSERT_EQ(lines.size(), 1u + 2 + 2 + 2 * 3 + 1 + 2);
  EXPECT_EQ(lines[0], "");  // the printer check
  EXPECT_EQ(lines[1], "     EXACT RAY TRACE");
  EXPECT_EQ(lines[2], "     d 587.6 nm");
  EXPECT_EQ(lines[3], "     Surf     X          Y          Z          L          M          N");
  EXPECT_EQ(lines[4], "");
  for (int i = 0; i <= 2; ++i) {
    EXPECT_EQ(lines[5 + 2 * i], "     " + Integer(i, 2) + Fixed(ray.exactX[i], 11, 6) +
                                    Fixed(ray.exactY[i], 11, 6) + Fixed(ray.exactZ[i], 11, 6));
    EXPECT_EQ(lines[6 + 2 * i], "     " + std::string(35, ' ') + Fixed(ray.exactL[i], 11, 6) +
                                    Fixed(ray.exactM[i], 11, 6) + Fixed(ray.exactN[i], 11, 6));
  }
  EXPECT_EQ(lines[11], "     " + Integer(3, 2) + Fixed(ray.exactX[3], 11, 6) +
                           Fixed(ray.exactY[3], 11, 6) + Fixed(ray.exactZ[3], 11, 6));
  EXPECT_EQ(lines[12], "");
  EXPECT_EQ(lines[13], "");
}

TEST_F(SingleRayScreenTest, AbsoluteScreenLayout) {
  Use(Singlet());
  console.Type("c").Type("y").Line("2.5").Type("w").Line("l").Type("w").Line("x");
  RunUntilScriptEnds();
  // 'x' is refused and the question asked again.
  EXPECT_EQ(RowText(22), "INPUT SINGLE LETTER:  's', 'm', or 'l'");
  EXPECT_EQ(RowText(23), "Enter Wavelength (s, m, l)");
  EXPECT_EQ(RowText(1), "ABSOLUTE EXACT RAY TRACE");
  EXPECT_EQ(At(20, 4, 34), "X coordinate on object surface. . ");
  EXPECT_EQ(At(54, 4, 13), "     0.000000");
  EXPECT_EQ(At(54, 6, 13), "     2.500000");
  EXPECT_EQ(At(54, 14, 13), "     0.000000");
  EXPECT_EQ(At(54, 16, 13), "         long");
  EXPECT_EQ(session.lens, before);
}

// Each screen text the listing must show, row by row, after a ray that fails.
TEST_F(SingleRayScreenTest, FailuresEndTheListingWithTheirMessage) {
  struct Case {
    const char* name;
    LensSystem lens;
    double y, m;
    int lastRowOfSurfaces;  // the direction row of the last surface listed
    const char* message;
  };
  const Case cases[] = {
      {"miss at 1", Singlet(), 60, 0, 7, "Ray missed surface 1.  Ray trace terminated."},
      {"reflection at 3", GlassBlock(), 0, 0.8, 11,
       "Total internal reflection at surface 3.  Ray trace terminated."},
  };
  for (const Case& c : cases) {
    MemoryConsole console;
    MemoryPrinter printer;
    Session session{console, printer};
    session.lens = c.lens;
    console.Type("c");
    TypeStartRay(console, 0, c.y, 0, c.m);
    console.Type("p").Type("y").Type("qq");
    ExactRayMenu(session);
    ASSERT_FALSE(printer.lines.empty()) << c.name;
    const std::vector<std::string>& lines = printer.lines;
    // Title, wavelength, header, empty line, two lines per listed surface, the message, two
    // empty lines.
    const int listed = (c.lastRowOfSurfaces - 5) / 2;
    ASSERT_EQ(lines.size(), size_t(1 + 2 + 2 + 2 * listed + 1 + 2)) << c.name;
    EXPECT_EQ(lines[1], "     EXACT RAY TRACE") << c.name;
    EXPECT_EQ(lines[2], "     d 587.6 nm") << c.name;
    EXPECT_EQ(lines[5 + 2 * listed], std::string("     ") + c.message) << c.name;
  }

  // On the screen: stop with the listing open, at the printer question.
  Use(GlassBlock());
  console.Type("c");
  TypeStartRay(console, 0, 0, 0, 0.8);
  console.Type("p");
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(1), "EXACT RAY TRACE");
  EXPECT_EQ(RowText(4),
            "Surf     X            Y            Z     "
            "       L            M            N");
  EXPECT_EQ(At(1, 10, 2), " 2");
  EXPECT_EQ(RowText(12), "Total internal reflection at surface 3.  Ray trace terminated.");
  EXPECT_EQ(RowText(23).substr(0, 37), "Send exact ray trace data to printer?");
  EXPECT_EQ(session.lens, before);
}

// Perform traces only direction cosines whose squares sum to 1 within 1e-6; any other set is
// refused on row 22 with a key wait, and no listing is shown.
TEST(AbsoluteRayScreen, TracesOnlyAUnitDirection) {
  struct Case {
    const char* name;
    const char* l;
    const char* m;
    const char* n;
    bool traced;
  };
  const Case cases[] = {
      {"nothing typed (N = 0)", "0", "0", "0", false},
      {"a unit vector", "0.6", "0", "0.8", true},
      {"just inside the tolerance", "0.6", "0", "0.8000006", true},
      {"just outside it", "0.6", "0", "0.8000007", false},
      {"twice a unit vector", "0", "0", "2", false},
  };
  for (const Case& c : cases) {
    MemoryConsole console;
    MemoryPrinter printer;
    Session session{console, printer};
    session.lens = Singlet();
    console.Type("c").Type("l").Line(c.l).Type("m").Line(c.m).Type("n").Line(c.n).Type("p");
    EXPECT_THROW(ExactRayMenu(session), ScriptExhausted) << c.name;
    if (c.traced) {
      EXPECT_EQ(console.Row(1).substr(0, 15), "EXACT RAY TRACE") << c.name;
      EXPECT_EQ(console.Row(22).find_first_not_of(' '), std::string::npos) << c.name;
    } else {
      EXPECT_EQ(console.Row(1).substr(0, 24), "ABSOLUTE EXACT RAY TRACE") << c.name;
      EXPECT_EQ(console.Row(22).substr(0, 58),
                "L*L + M*M + N*N MUST BE 1 (WITHIN 0.000001): NO RAY TRACED")
          << c.name;
      EXPECT_EQ(console.Row(23).substr(0, 24), "Hit any key to continue ") << c.name;
    }
  }
}

// The third item of the relative screen takes a fraction of the full field, for an object at
// infinity as for a finite one (where it is a fraction of the object height).
TEST_F(SingleRayScreenTest, RelativeMenuSaysTheFieldIsAFraction) {
  Use(SingletAtInfinity());
  console.Type("r");
  RunUntilScriptEnds();
  EXPECT_EQ(At(20, 8, 34), "Relative field (0 to 1) . . . . . ");
  Use(Singlet());
  console.Type("r");
  RunUntilScriptEnds();
  EXPECT_EQ(At(20, 8, 34), "Object size . . . . . . . . . . . ");
}

TEST_F(SingleRayScreenTest, EighthSurfaceOpensASecondPage) {
  Use(SevenSurfaces());
  console.Type("c").Type("n").Line("1").Type("p");
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(1), "EXACT RAY TRACE");
  EXPECT_EQ(At(1, 20, 2), " 7");
  EXPECT_EQ(RowText(23), "Hit any key to continue");

  // The same run once more, with one more key: the image surface on page two.
  MemoryConsole again;
  MemoryPrinter printer2;
  Session second{again, printer2};
  second.lens = before;
  again.Type("c").Type("n").Line("1").Type("p").Type(" ");
  EXPECT_THROW(ExactRayMenu(second), ScriptExhausted);
  EXPECT_EQ(again.Row(1).substr(0, 25), "ARBITRARY EXACT RAY TRACE");
  EXPECT_EQ(again.TextAt(1, 6, 2), " 8");
  EXPECT_EQ(again.TextAt(1, 6, 15), " 8     0.000000");
  EXPECT_EQ(again.Row(7).find_first_not_of(' '), std::string::npos);  // no direction row
}

// `count` plane surfaces 1 apart, glass and air in turn, and surface `ball` (if any) a sphere of
// radius 2: a ray parallel to the axis at height 1 passes the planes undeviated, one at height 3
// misses the sphere (D = 1 - 0.5 * 0.5 * 9 < 0).
LensSystem PlatesWithBall(int count, int ball) {
  std::vector<Surface> surfaces;
  for (int i = 1; i <= count; ++i)
    surfaces.push_back({i == ball ? 0.5 : 0.0, 1, 5, i % 2 == 1 ? 1.5 : 1.0});
  return MakeLens(10, 1, surfaces);
}

// Surfaces 8, 16 and 24 each open a new page; a failure at surface 8 opens one for its message,
// which then stands right under the header.
TEST_F(SingleRayScreenTest, LongListingsPageEveryEightSurfaces) {
  Use(PlatesWithBall(25, 0));
  console.Type("c").Type("y").Line("1").Type("n").Line("1").Type("p").Type("   ");
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(1), "ARBITRARY EXACT RAY TRACE");
  EXPECT_EQ(At(1, 6, 28), "24     0.000000     1.000000");
  EXPECT_EQ(At(1, 8, 2), "25");
  EXPECT_EQ(At(1, 10, 28), "26     0.000000     1.000000");
  EXPECT_EQ(RowText(11), "");
  EXPECT_EQ(RowText(23).substr(0, 37), "Send exact ray trace data to printer?");
  console.Type("c").Type("y").Line("1").Type("n").Line("1").Type("p").Type("   y").Type("qq");
  RunToTheEnd();
  // The printer check, title and wavelength, header and empty line, two lines for each of
  // surfaces 0..25, the image surface and two empty lines.
  ASSERT_EQ(printer.lines.size(), 3u + 2 + 2 * 26 + 1 + 2);
  EXPECT_EQ(printer.lines[1], "     EXACT RAY TRACE");
  EXPECT_EQ(printer.lines[2], "     d 587.6 nm");
  EXPECT_EQ(printer.lines[5 + 2 * 26].substr(0, 29), "     26   0.000000   1.000000");
  EXPECT_EQ(session.lens, before);

  MemoryConsole again;
  MemoryPrinter printer2;
  Session second{again, printer2};
  second.lens = PlatesWithBall(10, 8);
  WriteImage(second.lens, LocateImage(second.lens));
  again.Type("c").Type("y").Line("3").Type("n").Line("1").Type("p");
  EXPECT_THROW(ExactRayMenu(second), ScriptExhausted);
  EXPECT_EQ(again.TextAt(1, 20, 2), " 7");
  EXPECT_EQ(again.Row(23).substr(0, 23), "Hit any key to continue");
  again.Type("c").Type("y").Line("3").Type("n").Line("1").Type("p").Type(" ");
  EXPECT_THROW(ExactRayMenu(second), ScriptExhausted);
  EXPECT_EQ(again.Row(1).substr(0, 25), "ARBITRARY EXACT RAY TRACE");
  EXPECT_EQ(again.Row(5).substr(0, 44), "Ray missed surface 8.  Ray trace terminated.");
  EXPECT_EQ(again.Row(6).find_first_not_of(' '), std::string::npos);
}

TEST_F(SingleRayScreenTest, AbsoluteTraceFromInfinityShowsTheFieldAngle) {
  Use(SingletAtInfinity());
  // Pupil angle 30 degrees, field angle 2 degrees.
  console.Type("c").Type("a").Line("30").Type("f").Line("2");
  console.Type("p");
  RunUntilScriptEnds();
  const double w = kPi * 2 / 180;
  EXPECT_EQ(At(1, 6, 41), " 0" + Fixed(0, 13, 6) + Fixed(w, 13, 6) + Fixed(0, 13, 6));
  EXPECT_EQ(At(42, 7, 39), Fixed(0, 13, 6) + Fixed(std::sin(w), 13, 6) + Fixed(std::cos(w), 13, 6));
  EXPECT_EQ(session.lens, before);
}

TEST_F(SingleRayScreenTest, InfiniteMenuShowsAnglesInRadians) {
  Use(SingletAtInfinity());
  console.Type("c").Type("a").Line("30").Type("r").Line("0.5");
  RunUntilScriptEnds();
  EXPECT_EQ(At(20, 6, 34), "Angle position (degrees). . . . . ");
  EXPECT_EQ(At(54, 4, 13), "     0.500000");
  EXPECT_EQ(At(54, 6, 13), "     0.523599");  // pi/6
  EXPECT_EQ(At(54, 10, 13), "       middle");
}

// The relative ray of a finite object starts at the object point f*clrad[0] and meets the
// entrance pupil (at surface 1, radius 8) at h*8 in the direction of the pupil angle.
TEST_F(SingleRayScreenTest, RelativeTraceStartsAtTheObjectPointAndHitsThePupilPoint) {
  Use(Singlet());
  console.Type("r").Type("o").Line("1").Type("h").Line("0.5").Type("a").Line("90").Type("p");
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(6).substr(0, 41), " 0" + Fixed(0, 13, 6) + Fixed(5, 13, 6) + Fixed(0, 13, 6));
  // On the plane vertex of surface 1 would be (4, 0); the sphere of radius 50 moves the
  // point a little along the ray, never by more than the sag 50 - sqrt(50^2 - 8^2) < 0.65.
  const double x1 = std::stod(At(3, 8, 13)), y1 = std::stod(At(16, 8, 13));
  EXPECT_NEAR(x1, 4, 0.05);
  EXPECT_NEAR(y1, 0, 0.05);
  EXPECT_EQ(session.lens, before);

  // The printout names the wavelength and the ray's relative field and pupil point.
  console.Type("r").Type("w").Line("l").Type("o").Line("0.707").Type("h").Line("0.5").Type("a");
  console.Line("90").Type("p").Type("y").Type("qq");
  RunToTheEnd();
  ASSERT_GE(printer.lines.size(), 3u);
  EXPECT_EQ(printer.lines[1], "     EXACT RAY TRACE");
  EXPECT_EQ(printer.lines[2],
            "     C 656.3 nm, relative field 0.707, relative pupil height 0.50 at 90.00 deg");
}

TEST_F(SingleRayScreenTest, RelativeTraceFromInfinityListsTheObjectField) {
  Use(SingletAtInfinity());
  console.Type("r").Type("f").Line("1").Type("p");
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(6).substr(0, 41),
            " 0" + Fixed(0, 13, 6) + Fixed(0.05, 13, 6) + Fixed(0, 13, 6));
  // The ray starts on the pupil plane (the vertex plane of surface 1) at the rim, height 8,
  // with slope 0.05, and meets the sphere (z - 50)^2 + y^2 = 50^2 where y = 8 + 0.05 z:
  // 1.0025 z^2 - 99.2 z + 64 = 0, the smaller root.
  const double z = (99.2 - std::sqrt(99.2 * 99.2 - 4 * 1.0025 * 64)) / (2 * 1.0025);
  EXPECT_NEAR(std::stod(At(16, 8, 13)), 8 + 0.05 * z, 1e-6);  // the 6 decimals shown
  EXPECT_NEAR(std::stod(At(29, 8, 13)), z, 1e-6);
  EXPECT_EQ(session.lens, before);
}

// The wavelength and fan-direction questions take their letters in either case and ask again,
// with their message on row 22, after any other answer.
TEST(LetterQuestions, TakeEitherCaseAndRefuseOthers) {
  struct Case {
    const char* keys;  // after the exact menu's screen letter and the item letter
    const char* answer;
    int row;  // where the accepted label stands; 0 when the answer is refused
    const char* shown;
  };
  const Case cases[] = {
      {"rw", "S", 10, "        short"},
      {"rw", "l", 10, "         long"},
      {"id", "S", 6, "     sagittal"},
      {"id", "T", 6, "   tangential"},
      {"rw", "t", 0, "INPUT SINGLE LETTER:  's', 'm', or 'l'"},
      {"id", "m", 0, "INPUT SINGLE LETTER: 's' or 't'"},
  };
  for (const Case& c : cases) {
    MemoryConsole console;
    MemoryPrinter printer;
    Session session{console, printer};
    session.lens = Singlet();
    console.Type(c.keys).Line(c.answer);
    EXPECT_THROW(ExactRayMenu(session), ScriptExhausted);
    if (c.row != 0) {
      EXPECT_EQ(console.TextAt(54, c.row, 13), c.shown) << c.keys << c.answer;
    } else {
      std::string message = console.Row(22);
      message.erase(message.find_last_not_of(' ') + 1);
      EXPECT_EQ(message, c.shown) << c.keys << c.answer;
      EXPECT_EQ(console.Row(23).substr(0, 6), "Enter ") << c.keys << c.answer;
    }
  }
}

}  // namespace
}  // namespace lumivane::exact_testing
