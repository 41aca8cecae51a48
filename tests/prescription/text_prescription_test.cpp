// The program's own text prescription: typed by hand from a published table, written from any
// system without loss, and refused line by line when something in it is wrong.

#include "core/prescription/text_prescription.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/files/system_file.h"
#include "core/lens/surface_shape.h"
#include "core/paraxial/paraxial_core.h"
#include "core/prescription/glass_catalog.h"
#include "core/prescription/lens_format.h"
#include "optics_reference.h"
#include "prescription/prescription_fixtures.h"

namespace lumivane {
namespace {

using namespace prescription_testing;
namespace reference = optics_reference;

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

// The triplet's indices at d from SCHOTT's Sellmeier coefficients, for the transfer matrices.
std::vector<reference::Gap> TripletGaps(double lak9, double sf5) {
  return {{1 / 23.713, 4.831, lak9}, {1 / 7331.288, 5.860, 1},  {1 / -24.456, 0.975, sf5},
          {1 / 21.896, 4.822, 1},    {1 / 86.759, 3.127, lak9}, {1 / -20.4942, 41.2365, 1}};
}

TEST(TextPrescription, ATypedCookeTripletHasThePublishedFirstOrderFigures) {
  const LensRead read = ReadTextPrescription(kCookeTriplet);
  ASSERT_TRUE(read.ok()) << read.error;
  LensSystem lens = *read.lens;
  ASSERT_EQ(lens.lastSurface, 6);
  EXPECT_EQ(lens.separation[0], 1.0E10);
  EXPECT_DOUBLE_EQ(lens.clrad[0], std::tan(20 * kDegree));
  EXPECT_DOUBLE_EQ(lens.curv[3], 1 / -24.456);
  // The named glasses are SCHOTT's, with the indices of its Sellmeier formulas (a few units in
  // the last of 16 digits apart from this evaluation, so 1e-14).
  const double lak9 = reference::Index(reference::kNLak9, reference::kLineD);
  const double sf5 = reference::Index(reference::kNSf5, reference::kLineD);
  EXPECT_EQ(lens.catalogueGlass[3], FindGlass("N-SF5").glass.entry);
  EXPECT_NEAR(lens.nd[3], sf5, 1e-14);
  EXPECT_NEAR(lens.nMiddle[5], lak9, 1e-14);  // N-LAK9, typed in lower case
  EXPECT_NEAR(lens.abbe[5], reference::AbbeValue(reference::kNLak9), 1e-10);
  EXPECT_NEAR(lens.nShort[3], reference::Index(reference::kNSf5, reference::kLineF), 1e-14);
  EXPECT_EQ(lens.nd[6], 1.0);
  // The focal length and back focus of those indices from transfer matrices; the paraxial
  // core's trace is another handful of double operations on the same data (1e-11 relative).
  // Published with the catalogue's rounded nd (examples/README.md: F' 50.001752, LF'
  // 41.238424), which the formulas' nd differ from by 2e-6 and 3e-6: those move by under 1e-3.
  // samples.md: an entrance pupil of diameter 12.5 for a stop of about 4.6656 (so the pupil
  // radius to 1e-4).
  const reference::FirstOrder expected = reference::TransferMatrices(TripletGaps(lak9, sf5));
  const CardinalPoints points = ComputeCardinalPoints(lens);
  EXPECT_NEAR(points.rearFocalLength, expected.focalLength, 1e-11 * expected.focalLength);
  EXPECT_NEAR(points.backFocalDistance, expected.backFocalDistance,
              1e-11 * expected.backFocalDistance);
  EXPECT_NEAR(points.rearFocalLength, 50.001752, 1e-3);
  EXPECT_NEAR(points.backFocalDistance, 41.238424, 1e-3);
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
  for (int i : {0, 1, 3}) EXPECT_EQ(lens.catalogueGlass[i], kModelGlass) << i;  // numbers
  // SCHOTT's F2 (nd 1.62004), not CDGM's (1.61293), with its formula.
  ASSERT_TRUE(GapGlass(lens, 2).has_value());
  EXPECT_EQ(GapGlass(lens, 2)->maker, "SCHOTT");
  EXPECT_NEAR(lens.nd[2], 1.62004, 1e-5);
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
// from the text is the same file.  Its glasses are model glasses (nd and V), written so.
TEST(TextPrescription, ASystemFileIsWrittenWithTheDigitsItWasTypedWith) {
  std::string error;
  const std::string text = *WriteTextPrescription(LoadSample("cooke-triplet.lens"), error);
  for (const char* line : {
           "object inf field 20\n",
           "23.713                4.831                 1.691/54.71       11.1\n",
           "7331.288              5.86                  AIR               9.1\n",
           "-24.456               0.975                 1.67271/32.25     4.665593863465\n",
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

// A name is a catalogue glass, with its maker's dispersion.  A model glass goes out as its
// numbers even where they are a catalogue glass's (the cooke-triplet.lens sample holds N-LAK9's
// catalogue 1.691 and 54.71): by name it would read back as another glass, the real one.
TEST(TextPrescription, WritesCatalogueGlassesByNameAndModelGlassesAsNumbers) {
  const LensSystem typed = *ReadTextPrescription(kCookeTriplet).lens;
  std::string error;
  const std::string named = *WriteTextPrescription(typed, error);
  EXPECT_NE(named.find(" N-LAK9 "), std::string::npos) << named;
  EXPECT_NE(named.find(" N-SF5 "), std::string::npos) << named;
  EXPECT_EQ(*ReadTextPrescription(named).lens, typed);

  LensSystem models = typed;
  SetGlass(models, 1, 1.691, 54.71);
  SetGlass(models, 3, models.nd[3], models.abbe[3]);  // N-SF5's formula values, as numbers
  const std::string numbers = *WriteTextPrescription(models, error);
  EXPECT_NE(numbers.find(" 1.691/54.71 "), std::string::npos) << numbers;
  const LensRead read = ReadTextPrescription(numbers);
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(*read.lens, models);
  EXPECT_EQ(read.lens->catalogueGlass[1], kModelGlass);
  EXPECT_EQ(read.lens->catalogueGlass[3], kModelGlass);
  EXPECT_NE(read.lens->nShort[3], typed.nShort[3]);  // the model's fit, not SCHOTT's formula
  EXPECT_EQ(read.lens->catalogueGlass[5], typed.catalogueGlass[5]);  // still N-LAK9 by name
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
  lens = LoadSample("cooke-triplet.lens");
  lens.wavelengths = {700, 550, 650};  // not through SetWavelengths, which refuses them
  EXPECT_FALSE(WriteTextPrescription(lens, error).has_value());
  EXPECT_EQ(error,
            "the wavelengths 700, 550 and 650 nm are not short, middle and long within 300 to "
            "2500 nm");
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
      {"wavelengths 450 550\nobject inf field 5\n",
       "line 1: the wavelengths line is 'wavelengths SHORT MIDDLE LONG' in nm (for example: "
       "wavelengths 486.1327 587.5618 656.2725)"},
      {"object inf field 5\nwavelengths 450 5S0 650\n",
       "line 2: wavelength 5S0 is not a number of nanometres"},
      {"object inf field 5\nwavelengths 250 550 650\n",
       "line 2: wavelength 250 nm is outside 300 to 2500 nm, where the glass formulas hold"},
      {"object inf field 5\nwavelengths 450 550 2600\n",
       "line 2: wavelength 2600 nm is outside 300 to 2500 nm, where the glass formulas hold"},
      {"object inf field 5\nwavelengths 656.2725 587.5618 486.1327\n",
       "line 2: the wavelengths are short, middle and long, each at most the next: 656.2725 "
       "587.5618 486.1327 are not"},
      {"wavelengths 450 550 650\nwavelengths 450 550 650\n", "line 2: a second wavelengths line"},
      {"object inf field 5\n50 5 N-BK7 10\nwavelengths 450 550 650\n",
       "line 3: the wavelengths line must come before the surfaces"},
      {"object inf field 5\nfocus\n",
       "line 2: the focus line is 'focus SHIFT', the image plane's distance from the paraxial "
       "image in lens units (for example: focus -0.023)"},
      {"object inf field 5\nfocus near\n", "line 2: the focus line is 'focus SHIFT'"},
      {"object inf field 5\nfocus 0.1 0.2\n", "line 2: the focus line is 'focus SHIFT'"},
      {"object inf field 5\nfocus 1e6\n", "line 2: the focus line is 'focus SHIFT'"},
      {"focus 0.1\nobject inf field 5\nfocus 0.2\n", "line 3: a second focus line"},
      {"object inf field 5\nweights 1 2\n",
       "line 2: the weights line is 'weights SHORT MIDDLE LONG', how much each wavelength counts "
       "in the polychromatic figures, each 0 or more and one more than 0 (for example: weights 1 "
       "2 1)"},
      {"object inf field 5\nweights 1 -2 1\n", "line 2: the weights line is"},
      {"object inf field 5\nweights 0 0 0\n", "line 2: the weights line is"},
      {"object inf field 5\nweights 1 x 1\n", "line 2: the weights line is"},
      {"weights 1 1 1\nobject inf field 5\nweights 1 2 1\n", "line 3: a second weights line"},
      {"object inf field 5\n50 5 N-BK7 10 conic=-1 conic=0\n",
       "line 2: a second conic= on the surface"},
      {"object inf field 5\n50 5 N-BK7 10 a3=1e-5\n",
       "line 2: after the clear radius a surface takes conic=K and a2= a4= ... a16=, not a3=1e-5"},
      {"object inf field 5\n50 5 N-BK7 10 a4=big\n", "line 2: a4 value big is not a number"},
      {"object inf field 5\npower=0.01 5 AIR 10 conic=-1\n",
       "line 2: a thin lens (power=) has no shape: it takes no conic= or a4= field"},
      {"object inf field 5\ninf 5 AIR 10 a4=1e-6\n",
       "line 2: this surface has the same medium on both sides, where no shape bends a ray"},
      // Two model glasses of one nd but different dispersion are one medium at d, two at 550 nm.
      {"wavelengths 450 550 650\nobject inf field 5\n50 5 1.5/60 10\npower=0.01 5 1.5/30 10\n",
       "line 4: a thin lens (power=) needs the same medium on both sides: n(550 nm) 1.50179 "
       "before it, 1.50357 after it"},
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

// The focus line moves the image plane of the exact and wave analyses; it is written only for a
// shift, anywhere before or after the surfaces, and a text may begin with it.
TEST(TextPrescription, TheFocusLineKeepsTheFocusShift) {
  const std::string text = "focus -0.023\nobject inf field 2\n60 6 N-BK7 12\n-200 90 AIR 12\n";
  EXPECT_EQ(DetectFormat(Ascii(text)), LensFileFormat::kTextPrescription);
  const LensRead read = ReadTextPrescription(text);
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.lens->focusShift, -0.023);
  std::string error;
  const std::string written = WriteTextPrescription(*read.lens, error).value_or(error);
  EXPECT_NE(written.find("\nfocus -0.023\n"), std::string::npos) << written;
  LensSystem none = *read.lens;
  none.focusShift = 0;
  EXPECT_EQ(WriteTextPrescription(none, error).value_or(error).find("focus"), std::string::npos);
  const LensRead after = ReadTextPrescription("object inf field 2\n60 6 N-BK7 12\nfocus 0.5\n");
  ASSERT_TRUE(after.ok()) << after.error;
  EXPECT_EQ(after.lens->focusShift, 0.5);
}

// A surface that is no sphere carries its conic and terms after the four fields, written back
// to the same doubles, in any case and order; a sphere's line is as it always was.  A
// paraboloid's opening is not limited to a hemisphere.
TEST(TextPrescription, KeepsTheShapeOfConicAndAsphericSurfaces) {
  const std::string text =
      "object inf field 1\n"
      "100 8 N-BK7 30 A6=-1.25e-12 conic=-1 a4=3.5e-8\n"
      "-1e3 50 AIR 30 a16=1e-30 a2=0.0001\n";
  const LensRead read = ReadTextPrescription(text);
  ASSERT_TRUE(read.lens) << read.error;
  EXPECT_TRUE(read.notes.empty()) << read.notes.front();
  const LensSystem& lens = *read.lens;
  EXPECT_EQ(lens.conic[1], -1);
  EXPECT_EQ(lens.aspheric[1], (AsphericTerms{0, 3.5e-8, -1.25e-12}));
  EXPECT_EQ(lens.aspheric[2], (AsphericTerms{0.0001, 0, 0, 0, 0, 0, 0, 1e-30}));
  EXPECT_EQ(lens.clrad[1], 30);
  EXPECT_TRUE(IsAspheric(lens, 1) && IsAspheric(lens, 2));
  std::string error;
  const std::string written = WriteTextPrescription(lens, error).value_or(error);
  EXPECT_NE(written.find("30 conic=-1 a4=3.5e-08 a6=-1.25e-12\n"), std::string::npos) << written;
  const LensRead back = ReadTextPrescription(written);
  ASSERT_TRUE(back.lens) << back.error;
  EXPECT_EQ(*back.lens, lens);
  // No sphere, no shape fields and no line about them.
  LensSystem sphere = lens;
  SetSurfaceShape(sphere, 1, 0, {});
  SetSurfaceShape(sphere, 2, 0, {});
  const std::string plain = WriteTextPrescription(sphere, error).value_or(error);
  EXPECT_EQ(plain.find("conic"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("a2="), std::string::npos) << plain;
  // An ellipsoid ends where its sag does: a wider opening is limited to that, with a note.
  const LensRead oblate = ReadTextPrescription("object inf field 1\n10 2 N-BK7 9 conic=3\n");
  ASSERT_TRUE(oblate.lens) << oblate.error;
  EXPECT_NEAR(oblate.lens->clrad[1], 5, 1e-12);
  ASSERT_EQ(oblate.notes.size(), 1u);
}

// The weights line sets how much each wavelength counts, anywhere in the file; it is written only
// where the weights differ, and gives back the same doubles.
TEST(TextPrescription, TheWeightsLineKeepsTheWavelengthsWeights) {
  const LensRead read =
      ReadTextPrescription("object inf field 2\n60 6 N-BK7 12\nweights 0.25 1 0\n-200 90 AIR 12\n");
  ASSERT_TRUE(read.lens) << read.error;
  EXPECT_EQ(read.lens->bandWeights, (BandWeights{0.25, 1, 0}));
  std::string error;
  const std::string written = WriteTextPrescription(*read.lens, error).value_or(error);
  EXPECT_NE(written.find("\nweights 0.25 1 0\n"), std::string::npos) << written;
  const LensRead back = ReadTextPrescription(written);
  ASSERT_TRUE(back.lens) << back.error;
  EXPECT_EQ(*back.lens, *read.lens);
  // Equal weights, of any size, are the default and not written.
  LensSystem equal = *read.lens;
  ASSERT_TRUE(SetBandWeights(equal, {2, 2, 2}));
  EXPECT_EQ(WriteTextPrescription(equal, error).value_or(error).find("weights"), std::string::npos);
}

// The wavelengths line sets the system's three wavelengths, and every glass's indices are those
// at them: a catalogue glass's from its maker's formula (here against SCHOTT's Sellmeier
// coefficients, to the last few of 16 digits), a model glass's from its fit to nd and V.  Written
// again, the line comes back where the wavelengths are not F, d and C, and only there.
TEST(TextPrescription, TheWavelengthsLineSetsTheSystemsWavelengths) {
  const std::string text =
      "# a doublet for a blue, green and red laser\n"
      "wavelengths 450 532 635\n"
      "object inf field 2\n"
      "60 6 N-BK7 12\n"
      "-40 3 N-SF5 12\n"
      "-200 90 AIR 12\n";
  EXPECT_EQ(DetectFormat(Ascii(text.substr(text.find('\n') + 1))),
            LensFileFormat::kTextPrescription);  // a text may begin with the line
  const LensRead read = ReadTextPrescription(text);
  ASSERT_TRUE(read.ok()) << read.error;
  const LensSystem& lens = *read.lens;
  EXPECT_EQ(lens.wavelengths, (Wavelengths{450, 532, 635}));
  EXPECT_NEAR(lens.nShort[1], reference::Index(reference::kNBk7, 450), 1e-14);
  EXPECT_NEAR(lens.nMiddle[1], reference::Index(reference::kNBk7, 532), 1e-14);
  EXPECT_NEAR(lens.nLong[1], reference::Index(reference::kNBk7, 635), 1e-14);
  EXPECT_NEAR(lens.nMiddle[2], reference::Index(reference::kNSf5, 532), 1e-14);
  // nd and V stay those of the d line and F and C.
  EXPECT_NEAR(lens.nd[1], reference::Index(reference::kNBk7, reference::kLineD), 1e-14);
  std::string error;
  const std::string written = *WriteTextPrescription(lens, error);
  EXPECT_NE(written.find("\nwavelengths 450 532 635\n"), std::string::npos) << written;
  EXPECT_EQ(*ReadTextPrescription(written).lens, lens);

  // A laser line alone: all three wavelengths the same, the system monochromatic.
  const LensRead laser =
      ReadTextPrescription("WAVELENGTHS 1064 1064 1064\nobject inf field 1\n50 5 1.5168/64.17 8\n");
  ASSERT_TRUE(laser.ok()) << laser.error;
  EXPECT_EQ(laser.lens->nShort[1], laser.lens->nLong[1]);
  // The model glass n = A + B/lambda^2 through nd at d with (nd - 1)/V between F and C.
  const double b = (1.5168 - 1) / 64.17 / (1 / (486.1327 * 486.1327) - 1 / (656.2725 * 656.2725));
  EXPECT_NEAR(laser.lens->nMiddle[1],
              1.5168 + b * (1 / (1064.0 * 1064) - 1 / (587.5618 * 587.5618)), 1e-14);

  // Whether a surface lies between equal media, where curv holds a thin lens's power, is judged
  // at the middle wavelength: two model glasses of one nd are one medium at d, two at 550 nm.
  const std::string pair = "object inf field 5\n50 5 1.5/60 10\n";
  EXPECT_TRUE(ReadTextPrescription(pair + "power=0.01 5 1.5/30 10\n").ok());
  EXPECT_FALSE(ReadTextPrescription(pair + "-80 5 1.5/30 10\n").ok());
  const LensRead at550 =
      ReadTextPrescription("wavelengths 450 550 650\n" + pair + "-80 5 1.5/30 10\n");
  ASSERT_TRUE(at550.ok()) << at550.error;
  EXPECT_EQ(at550.lens->curv[2], 1 / -80.0);

  // At F, d and C the line is left out, typed or not: a text written today stays as it was.
  const LensRead fdc = ReadTextPrescription(
      "wavelengths 486.1327 587.5618 656.2725\nobject inf field 1\n50 5 N-BK7 8\n");
  ASSERT_TRUE(fdc.ok()) << fdc.error;
  EXPECT_TRUE(FraunhoferWavelengths(*fdc.lens));
  EXPECT_EQ(WriteTextPrescription(*fdc.lens, error)->find("wavelengths"), std::string::npos);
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
