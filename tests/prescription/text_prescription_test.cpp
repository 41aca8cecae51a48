// The program's own text prescription: typed by hand from a published table, written from any
// system without loss, and refused line by line when something in it is wrong.

#include "core/prescription/text_prescription.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/files/system_file.h"
#include "core/paraxial/paraxial_core.h"
#include "core/prescription/lens_format.h"
#include "prescription/prescription_fixtures.h"

namespace lumivane {
namespace {

using namespace prescription_testing;

constexpr double kDegree = std::numbers::pi / 180;

// The Cooke triplet as a student would type it from /work/shared/samples.md (section 3), with
// the openings of examples/cooke-triplet.lens.
constexpr const char* kCookeTriplet = R"(# Cooke triplet, f/4, 20 degree half-field (Geiser/Sasian)
units mm
object inf field 20
# radius   thickness  glass    clear radius
 23.713    4.831      N-LAK9   11.1
 7331.288  5.860      AIR      9.1
-24.456    0.975      N-SF5    4.6656   # the stop
 21.896    4.822      air      5.2
 86.759    3.127      n-lak9   8.2
-20.4942   41.2365    AIR      9.2
)";

TEST(TextPrescription, ATypedCookeTripletHasThePublishedFirstOrderFigures) {
  const LensRead read = ReadTextPrescription(kCookeTriplet);
  ASSERT_TRUE(read.ok()) << read.error;
  LensSystem lens = *read.lens;
  ASSERT_EQ(lens.lastSurface, 6);
  EXPECT_EQ(lens.separation[0], 1.0E10);
  EXPECT_DOUBLE_EQ(lens.clrad[0], std::tan(20 * kDegree));
  EXPECT_DOUBLE_EQ(lens.curv[3], 1 / -24.456);
  EXPECT_EQ(lens.nd[3], 1.67271);  // N-SF5 from the catalogue
  EXPECT_EQ(lens.abbe[5], 54.71);  // N-LAK9, typed in lower case
  EXPECT_EQ(lens.nd[6], 1.0);
  // examples/README.md: F' 50.001752, LF' 41.238424 (shown to six decimals, so 5e-7), the
  // stop on the negative lens; samples.md: an entrance pupil of diameter 12.5 for a stop of
  // about 4.6656 (so the pupil radius to 1e-4).
  const CardinalPoints points = ComputeCardinalPoints(lens);
  EXPECT_NEAR(points.rearFocalLength, 50.001752, 5e-7);
  EXPECT_NEAR(points.backFocalDistance, 41.238424, 5e-7);
  WriteImage(lens, LocateImage(lens));
  const StopsAndPupils stops = ComputeStopsAndPupils(lens);
  EXPECT_EQ(stops.apertureStop, 3);
  EXPECT_NEAR(stops.entrancePupilRadius, 6.25, 1e-4);
}

TEST(TextPrescription, ThinLensesAndAFiniteObjectGiveTheRelayOfTheWorkedExample) {
  // The paraxial core's worked example: two thin lenses of power 0.02, 40 apart, a plane
  // opening of radius 5 halfway, an object of height 10 at 100.  Published: image distance
  // 27.272727, entrance pupil 33.333333 behind the first lens with a radius of 8.333333.
  const LensRead read = ReadTextPrescription(
      "object 100 height 10\n"
      "power=0.02  20  AIR  100\n"
      "inf         20  AIR  5\n"
      "power=0.02  0   AIR  100\n");
  ASSERT_TRUE(read.ok()) << read.error;
  LensSystem lens = *read.lens;
  EXPECT_EQ(lens.curv[1], 0.02);  // the power itself, not a curvature from a radius
  EXPECT_EQ(lens.clrad[0], 10);
  WriteImage(lens, LocateImage(lens));
  const StopsAndPupils stops = ComputeStopsAndPupils(lens);
  EXPECT_NEAR(lens.separation[3], 27.272727, 5e-7);
  EXPECT_EQ(stops.apertureStop, 2);
  EXPECT_NEAR(stops.entrancePupilPos, 33.333333, 5e-7);
  EXPECT_NEAR(stops.entrancePupilRadius, 8.333333, 5e-7);
}

TEST(TextPrescription, ReadsGlassesAsNumbersObjectMediaAndTheImageLine) {
  const LensRead read = ReadTextPrescription(
      "units in\r\n"  // informational: the numbers stay as written
      "object 250 height -3 1.333/55\r\n"
      "50 5 1.5168/64.17 10\r\n"
      "-50 7 SCHOTT:F2 10\r\n"
      "inf 80 1.333/55 10\r\n"
      "image -120 size 2.5\r\n");
  ASSERT_TRUE(read.ok()) << read.error;
  const LensSystem& lens = *read.lens;
  EXPECT_EQ(lens.separation[0], 250);
  EXPECT_EQ(lens.clrad[0], -3);
  EXPECT_EQ(lens.nd[0], 1.333);
  EXPECT_EQ(lens.abbe[0], 55);
  EXPECT_EQ(lens.nd[1], 1.5168);
  EXPECT_EQ(lens.nd[2], 1.62004);  // SCHOTT's F2, not CDGM's 1.61293
  EXPECT_EQ(lens.separation[1], 5);
  EXPECT_EQ(lens.curv[4], 1 / -120.0);
  EXPECT_EQ(lens.clrad[4], 2.5);
  // The derived indices are computed: the flint disperses, the water less.
  EXPECT_GT(lens.nShort[2] - lens.nLong[2], lens.nShort[3] - lens.nLong[3]);
  EXPECT_GT(lens.nShort[3], lens.nLong[3]);
}

// Every sample system through the text and back: each value within 1e-12 of the original,
// and the system file written again byte for byte the same.
TEST(TextPrescription, EverySampleSurvivesTheRoundTripThroughText) {
  for (const std::string& file : SampleFiles()) {
    const LensSystem original = LoadSample(file);
    std::string error;
    const std::optional<std::string> text = WriteTextPrescription(original, error);
    ASSERT_TRUE(text.has_value()) << file << ": " << error;
    const LensRead read = ReadTextPrescription(*text);
    ASSERT_TRUE(read.ok()) << file << ": " << read.error << "\n" << *text;
    ExpectSameLens(original, *read.lens, 1e-12, file);
    const std::optional<std::vector<uint8_t>> bytes = EncodeSystem(*read.lens, error);
    ASSERT_TRUE(bytes.has_value()) << error;
    EXPECT_EQ(*bytes, ReadBytes(ExamplesFolder() / file)) << file;
  }
}

// A system file holds 23.713 as the six-byte real 23.713000000012386.  The text gives each such
// value as the shortest decimal whose nearest six-byte real is the same one: as it was typed
// (examples/make_examples.cpp types the published prescription), and the system file written
// from the text is the same file.
TEST(TextPrescription, ASystemFileIsWrittenWithTheDigitsItWasTypedWith) {
  std::string error;
  const std::string text = *WriteTextPrescription(LoadSample("cooke-triplet.lens"), error);
  for (const char* line : {
           "object inf field 20\n",
           "23.713                4.831                 N-LAK9            11.1\n",
           "7331.288              5.86                  AIR               9.1\n",
           "-24.456               0.975                 N-SF5             4.665593863465\n",
           "21.896                4.822                 AIR               5.2\n",
           "-20.4942              41.2365               AIR               9.2\n",
       })
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  const std::string relay = *WriteTextPrescription(LoadSample("two-lens-relay.lens"), error);
  EXPECT_NE(relay.find("\npower=0.02            27.27272727274        AIR               100\n"),
            std::string::npos)
      << relay;
}

// Values typed at the editor's prompts are doubles, not six-byte reals, and come back as the
// same doubles, also through a radius or an angle: 1/(1/0.11) and the tangent of the angle of
// 0.364 are other doubles when worked in double precision.
TEST(TextPrescription, TypedValuesComeBackAsTheSameDoubles) {
  LensSystem lens;
  lens.lastSurface = 3;
  lens.separation[0] = 1.0E10;
  lens.clrad[0] = 0.364;  // the tangent of the field angle, as the editor asks for it
  const double curvatures[] = {0.11, -0.19, 0.0047};
  for (int i = 1; i <= 3; ++i) {
    lens.curv[i] = curvatures[i - 1];
    lens.separation[i] = 4.1 * i;
    lens.clrad[i] = 3.3;
    SetGlass(lens, i, i == 2 ? 1.7 : 1.0, i == 2 ? 30.1 : 0.0);
  }
  SetGlass(lens, 1, 1.5168, 64.17);
  std::string error;
  const std::string text = *WriteTextPrescription(lens, error);
  const LensRead read = ReadTextPrescription(text);
  ASSERT_TRUE(read.ok()) << read.error << "\n" << text;
  EXPECT_EQ(read.lens->clrad[0], 0.364) << text;
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(read.lens->curv[i], curvatures[i - 1]) << i << text;
  EXPECT_EQ(*WriteTextPrescription(*read.lens, error), text);
}

TEST(TextPrescription, WritesGlassesByNameOnlyWhereTheNameGivesTheSameValues) {
  LensSystem lens = LoadSample("cooke-triplet.lens");
  std::string error;
  const std::string named = *WriteTextPrescription(lens, error);
  EXPECT_NE(named.find(" N-LAK9 "), std::string::npos) << named;
  EXPECT_NE(named.find(" N-SF5 "), std::string::npos) << named;
  // A glass a little off the catalogue is written as numbers.
  lens.nd[1] += 1e-7;
  ComputeDispersion(lens, 1);
  const std::string numbers = *WriteTextPrescription(lens, error);
  const LensRead read = ReadTextPrescription(numbers);
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.lens->nd[1], lens.nd[1]);
  EXPECT_EQ(read.lens->nd[5], 1.691);  // the untouched N-LAK9 still by name
}

TEST(TextPrescription, KeepsWhichSurfacesAreThinLensesWhenNamesWouldBlurTheMedia) {
  // Two media that the catalogue would both call N-BK7 but that differ in the last digits: a
  // curved surface between them is a real surface, and must not come back as a thin lens.
  LensSystem lens;
  lens.lastSurface = 2;
  lens.separation[0] = 1.0E10;
  lens.nd[1] = 1.5168;
  lens.abbe[1] = 64.17;
  lens.nd[2] = 1.5168 * (1 + 5e-13);
  lens.abbe[2] = 64.17;
  lens.curv[1] = 0.02;
  lens.curv[2] = -0.01;
  lens.separation[1] = 3;
  lens.separation[2] = 50;
  lens.clrad[1] = lens.clrad[2] = 10;
  for (int i = 0; i <= 3; ++i) ComputeDispersion(lens, i);
  std::string error;
  const std::string text = *WriteTextPrescription(lens, error);
  const LensRead read = ReadTextPrescription(text);
  ASSERT_TRUE(read.ok()) << read.error << "\n" << text;
  ExpectSameLens(lens, *read.lens, 1e-12, "near-equal media");
  EXPECT_NE(read.lens->nd[1], read.lens->nd[2]);
}

// No opening of a sphere is wider than its hemisphere: a clear radius typed beyond the radius of
// its surface (a clear diameter typed for it, often) is limited to it, with a note the load
// shows.  As wide as the hemisphere is possible; a plane and a thin lens have no such bound.
TEST(TextPrescription, AClearRadiusBeyondItsSurfaceIsLimitedToIt) {
  const LensRead read = ReadTextPrescription(
      "object inf field 5\n"
      "20 5 N-BK7 25\n"
      "-20 4 AIR 20\n"
      "inf 10 AIR 500\n"
      "power=0.5 30 AIR 300\n");
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.lens->clrad[1], 20);
  EXPECT_EQ(read.lens->clrad[2], 20);
  EXPECT_EQ(read.lens->clrad[3], 500);
  EXPECT_EQ(read.lens->clrad[4], 300);
  EXPECT_EQ(read.notes,
            (std::vector<std::string>{"line 2: clear radius 25 limited to 20, the radius of the "
                                      "surface"}));
}

TEST(TextPrescription, RefusesWhatItCannotWrite) {
  LensSystem lens = LoadSample("cooke-triplet.lens");
  lens.clrad[2] = -1;
  std::string error;
  EXPECT_FALSE(WriteTextPrescription(lens, error).has_value());
  EXPECT_EQ(error, "surface 2: clear radius -1 is negative");
  lens = LoadSample("cooke-triplet.lens");
  lens.curv[4] = std::nan("");
  EXPECT_FALSE(WriteTextPrescription(lens, error).has_value());
  EXPECT_EQ(error, "surface 4 holds a value out of range");
}

struct ErrorCase {
  const char* text;
  const char* error;  // the whole message, or its start where close names follow
};

// Each faulty prescription gives its first fault with the line it is on.
TEST(TextPrescription, RefusesTheFirstFaultWithItsLine) {
  const std::string object = "object inf field 5\n";
  const std::string twentySix = [] {
    std::string text = "object inf field 5\n";
    for (int k = 0; k < 13; ++k) text += "50 5 N-BK7 10\n-50 5 AIR 10\n";
    return text;
  }();
  const ErrorCase cases[] = {
      {"object inf field 5\n50 5 N-BK7 10\n\n# a comment\n-50 5 AIR 10\n 40 3 SF99 8\n",
       "line 6: glass SF99 is not in the catalogue"},
      {"object inf field 5\n50 5 F2 10\n", "line 2: glass F2 is made by several makers"},
      {"object inf field 5\n50 5 BK7 10\n",
       "line 2: glass BK7 is not in the catalogue (close names: N-BK7, "},
      {"object inf field 5\n0 5 N-BK7 10\n", "line 2: radius 0: write inf for a plane surface"},
      {"object inf field 5\n5O 5 N-BK7 10\n", "line 2: radius 5O is not a number or inf"},
      {"object inf field 5\n1e-320 5 N-BK7 10\n", "line 2: radius 1e-320 is too small"},
      {"object inf field 5\nnan 5 N-BK7 10\n", "line 2: radius nan is not a number or inf"},
      {"object inf field 5\n50 N-BK7 10\n",
       "line 2: a surface line has four fields: radius, thickness, glass, clear radius (found 3)"},
      {"object inf field 5\n50 5 N-BK7 10 2\n",
       "line 2: a surface line has four fields: radius, thickness, glass, clear radius (found 5)"},
      {"object inf field 5\n50 x5 N-BK7 10\n", "line 2: thickness x5 is not a number"},
      {"object inf field 5\n50 5 N-BK7 -10\n",
       "line 2: clear radius -10 is not a number of 0 or more"},
      {"object inf field 5\n50 5 1.5/x 10\n",
       "line 2: glass 1.5/x is not nd/V (two numbers, e.g. 1.5168/64.17)"},
      {"object inf field 5\n50 5 0/30 10\n", "line 2: index nd 0 must be above 0"},
      {"object inf field 5\n50 5 1.5/-30 10\n", "line 2: Abbe value -30 must not be negative"},
      {"object inf field 5\npower=0.01 5 N-BK7 10\n",
       "line 2: a thin lens (power=) needs the same medium on both sides: nd 1 before it, 1.5168 "
       "after it"},
      {"object inf field 5\npower=x 5 AIR 10\n", "line 2: thin-lens power x is not a number"},
      {"object inf field 5\n50 5 AIR 10\n",
       "line 2: this surface has the same medium on both sides, where the curvature would be "
       "read as a thin-lens power: write power=P for a thin lens, or inf"},
      {"object inf height 5\n", "line 1: an object at infinity is given by its field angle"},
      {"object 1e7 height 5\n", "line 1: an object at infinity is given by its field angle"},
      {"object 100 field 5\n",
       "line 1: a field angle belongs to an object at infinity; an object at 100 is given by its "
       "height"},
      {"object inf field 90\n", "line 1: field angle 90 is not a number of degrees below 90"},
      {"object inf angle 5\n",
       "line 1: expected 'field' or 'height' after the object distance, found angle"},
      {"object far field 5\n", "line 1: object distance far is not a number or inf"},
      {"object inf field 5 SF99\n", "line 1: glass SF99 is not in the catalogue"},
      {"50 5 N-BK7 10\nobject inf field 5\n",
       "line 1: the object line (for example: object inf field 5) must come before the surfaces"},
      {"object inf field 5\nobject inf field 5\n", "line 2: a second object line"},
      {"units furlong\nobject inf field 5\n",
       "line 1: the units line is 'units mm', 'units cm' or 'units in'"},
      {"units mm\nunits cm\n", "line 2: a second units line"},
      {"object inf field 5\nimage inf\n50 5 N-BK7 10\n", "line 3: a surface after the image line"},
      {"object inf field 5\nimage inf 3\n",
       "line 2: the image line is 'image RADIUS' or 'image RADIUS size SIZE'"},
      {"# nothing but a comment\nunits mm\n",
       "the prescription has no object line (for example: object inf field 5)"},
      {twentySix.c_str(), "line 27: more than 25 surfaces"},
  };
  for (const ErrorCase& c : cases) {
    const LensRead read = ReadTextPrescription(c.text);
    EXPECT_FALSE(read.ok()) << c.text;
    EXPECT_FALSE(read.lens.has_value());
    EXPECT_EQ(read.error.substr(0, std::string(c.error).size()), c.error) << c.text;
  }
  // 25 surfaces are the most the program holds, and are read.
  const size_t cut = twentySix.rfind("-50 5 AIR 10\n");
  EXPECT_TRUE(ReadTextPrescription(twentySix.substr(0, cut)).ok());
}

TEST(TextPrescription, ComesThroughTheCommonEntryPointInAnyEncoding) {
  for (const std::vector<uint8_t>& bytes :
       {Ascii(kCookeTriplet), Utf16(kCookeTriplet, true), Utf16(kCookeTriplet, false)}) {
    EXPECT_EQ(DetectFormat(bytes), LensFileFormat::kTextPrescription);
    const LensRead read = ReadAnyLensFile(bytes);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(*read.lens, *ReadTextPrescription(kCookeTriplet).lens);
  }
}

}  // namespace
}  // namespace lumivane
