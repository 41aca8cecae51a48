// Lens files of the .zmx interchange format: hand-written files of published systems read in
// every encoding such files come in, the stop mapped onto the program's model, refusals of what
// the program cannot model, and the program's own systems written and read back.

#include "core/prescription/zmx_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/exact/exact_trace.h"
#include "core/files/system_file.h"
#include "core/paraxial/paraxial_core.h"
#include "core/prescription/glass_catalog.h"
#include "core/prescription/lens_format.h"
#include "core/prescription/text_lines.h"
#include "core/prescription/text_prescription.h"
#include "optics_reference.h"
#include "prescription/prescription_fixtures.h"

namespace lumivane {
namespace {

using namespace prescription_testing;
namespace reference = optics_reference;

constexpr double kDegree = std::numbers::pi / 180;

// The Cooke triplet of /work/shared/samples.md (section 3) as another program would save it:
// the stop flagged on surface 3, an entrance pupil of diameter 12.5, fields of 0, 14 and 20
// degrees, semi-diameters from that program (surface 1's too small for the paraxial beam of
// the full field, the stop's not the one the pupil needs), lines this program ignores.
constexpr const char* kCookeTriplet = R"(VERS 140730 201 26155
MODE SEQ
NAME Cooke triplet f/4
PFIL 0 0 0
LANG 0
UNIT MM X W X CM MR CPMM
ENPD 1.25E+1
ENVD 2.0E+1 1 0
GFAC 0 0
GCAT SCHOTT
RAIM 0 0 1 1 0 0 0 0 0
FTYP 0 0 3 3 0 0 0
ROPD 2
PICB 1
XFLN 0 0 0 0 0 0 0 0 0 0 0 0
YFLN 0 1.4E+1 2.0E+1 0 0 0 0 0 0 0 0 0
FWGN 1 1 1 1 1 1 1 1 1 1 1 1
WAVM 1 4.861327E-1 1
WAVM 2 5.875618E-1 1
WAVM 3 6.562725E-1 1
PWAV 2
SURF 0
  TYPE STANDARD
  CURV 0.0 0 0 0 0 ""
  HIDE 0 0 0 0 0 0 0 0 0 0
  MIRR 2 0
  DISZ INFINITY
  DIAM 0 0 0 0 1 ""
SURF 1
  TYPE STANDARD
  CURV 4.217096107620292E-2 0 0 0 0 ""
  HIDE 0 0 0 0 0 0 0 0 0 0
  MIRR 2 0
  DISZ 4.831
  GLAS N-LAK9 1 0 1.691 54.71 0 0 0 0 0 0
  DIAM 1.0E+1 1 0 0 1 ""
SURF 2
  TYPE STANDARD
  CURV 1.364016800318063E-4 0 0 0 0 ""
  MIRR 2 0
  DISZ 5.86
  DIAM 9.5 1 0 0 1 ""
SURF 3
  STOP
  TYPE STANDARD
  CURV -4.088976120379457E-2 0 0 0 0 ""
  MIRR 2 0
  DISZ 9.75E-1
  GLAS N-SF5 1 0 1.67271 32.25 0 0 0 0 0 0
  CONI 0
  DIAM 4.7 1 0 0 1 ""
SURF 4
  TYPE STANDARD
  CURV 4.567044208988857E-2 0 0 0 0 ""
  MIRR 2 0
  DISZ 4.822
  DIAM 5.3 1 0 0 1 ""
SURF 5
  TYPE STANDARD
  CURV 1.152618172178103E-2 0 0 0 0 ""
  MIRR 2 0
  DISZ 3.127
  GLAS N-LAK9 1 0 1.691 54.71 0 0 0 0 0 0
  DIAM 8.5 1 0 0 1 ""
SURF 6
  TYPE STANDARD
  CURV -4.879429301948843E-2 0 0 0 0 ""
  MIRR 2 0
  DISZ 4.12365E+1
  DIAM 9.5 1 0 0 1 ""
SURF 7
  TYPE STANDARD
  CURV 0.0 0 0 0 0 ""
  MIRR 2 0
  DISZ 0
  DIAM 1.82E+1 0 0 0 1 ""
TOL TOFF   0   0              0              0   0 0 0
MNUM 1 1
MOFF   0   1 "" 0 0 0 1 1 0 0.0 "" 0
)";

// The f/6 cemented achromat of samples.md (section 2), in centimetres, with the aperture as the
// image-space F-number 6 and a 5 degree field, glasses by name only in older-style lines.
constexpr const char* kAchromat = R"(VERS 120101 0 0
MODE SEQ
UNIT CM X W X CM MR CPMM
FNUM 6 0
FTYP 0 0 2 3 0 0 0
XFLN 0 0
YFLN 0 5
SURF 0
  TYPE STANDARD
  CURV 0.0
  DISZ INFINITY
SURF 1
  STOP
  TYPE STANDARD
  CURV 0.807493 0 0 0 0 ""
  DISZ 0.0434
  GLAS N-BAK1 0 0 1.5725 57.55
  DIAM 0.18
SURF 2
  TYPE STANDARD
  CURV -1.2592238
  DISZ 0.0321
  GLAS SF2 0 0 1.64769 33.85
  DIAM 0.18
SURF 3
  TYPE STANDARD
  CURV -0.2064241
  DISZ 1.96059
  DIAM 0.18
SURF 4
  TYPE STANDARD
  CURV 0
  DISZ 0
)";

std::vector<std::vector<uint8_t>> Encodings(std::string_view text) {
  std::vector<uint8_t> utf8 = {0xEF, 0xBB, 0xBF};
  utf8.insert(utf8.end(), text.begin(), text.end());
  return {Ascii(text), Utf16(text, true), Utf16(text, false), utf8};
}

bool HasNote(const LensRead& read, std::string_view start) {
  return std::any_of(read.notes.begin(), read.notes.end(),
                     [&](const std::string& note) { return note.starts_with(start); });
}

TEST(ZmxFile, ACookeTripletHasThePublishedFiguresInEveryEncoding) {
  for (const std::vector<uint8_t>& bytes : Encodings(kCookeTriplet)) {
    EXPECT_EQ(DetectFormat(bytes), LensFileFormat::kZmx);
    const LensRead read = ReadAnyLensFile(bytes);
    ASSERT_TRUE(read.ok()) << read.error;
    LensSystem lens = *read.lens;
    ASSERT_EQ(lens.lastSurface, 6);
    EXPECT_EQ(lens.separation[0], 1.0E10);
    EXPECT_DOUBLE_EQ(lens.clrad[0], std::tan(20 * kDegree));  // the largest field
    // The named glasses are SCHOTT's with their formulas, not the file's model values: indices
    // as SCHOTT's Sellmeier coefficients give them (to the last few of 16 digits).
    const double lak9 = reference::Index(reference::kNLak9, reference::kLineD);
    const double sf5 = reference::Index(reference::kNSf5, reference::kLineD);
    EXPECT_EQ(lens.catalogueGlass[1], FindGlass("N-LAK9").glass.entry);
    EXPECT_NEAR(lens.nd[1], lak9, 1e-14);
    EXPECT_NEAR(lens.abbe[3], reference::AbbeValue(reference::kNSf5), 1e-10);
    EXPECT_TRUE(FraunhoferWavelengths(lens));  // the file's F, d and C
    EXPECT_EQ(lens.separation[6], 41.2365);    // the file's distance to the image is kept
    // The focal length and back focus of the file's curvatures and those indices from transfer
    // matrices (both computations a handful of double operations: 1e-11 relative).  Published
    // with the catalogue's rounded nd (examples/README.md): F' 50.001752, LF' 41.238424, which
    // the formulas' nd, 2e-6 and 3e-6 off them, move by under 1e-3.
    const reference::FirstOrder expected =
        reference::TransferMatrices({{4.217096107620292E-2, 4.831, lak9},
                                     {1.364016800318063E-4, 5.86, 1},
                                     {-4.088976120379457E-2, 0.975, sf5},
                                     {4.567044208988857E-2, 4.822, 1},
                                     {1.152618172178103E-2, 3.127, lak9},
                                     {-4.879429301948843E-2, 41.2365, 1}});
    const CardinalPoints points = ComputeCardinalPoints(lens);
    EXPECT_NEAR(points.rearFocalLength, expected.focalLength, 1e-11 * expected.focalLength);
    EXPECT_NEAR(points.backFocalDistance, expected.backFocalDistance,
                1e-11 * expected.backFocalDistance);
    EXPECT_NEAR(points.rearFocalLength, 50.001752, 1e-3);
    EXPECT_NEAR(points.backFocalDistance, 41.238424, 1e-3);
    // The flagged stop limits the axial ray and makes the file's entrance pupil, 12.5 across;
    // samples.md gives its clear radius as about 4.6656.
    WriteImage(lens, LocateImage(lens));
    const StopsAndPupils stops = ComputeStopsAndPupils(lens);
    EXPECT_EQ(stops.apertureStop, 3);
    EXPECT_NEAR(stops.entrancePupilRadius, 6.25, 1e-12);
    EXPECT_NEAR(lens.clrad[3], 4.6656, 5e-5);
    EXPECT_TRUE(HasNote(read,
                        "surface 3 (the stop): clear radius 4.66559 from the entrance "
                        "pupil (the file gives 4.7)"));
    // Surface 1's semi-diameter of 10 would cut the full-field beam: it is opened up to the
    // beam (marginal plus chief ray height) and a margin, and the note says so.  The other
    // openings pass the beam and keep the file's values.
    EXPECT_GT(lens.clrad[1], std::fabs(stops.marginalY[1]) + std::fabs(stops.chiefY[1]));
    EXPECT_TRUE(HasNote(read, "surface 1: clear radius 10 enlarged to "));
    EXPECT_EQ(lens.clrad[2], 9.5);
    EXPECT_EQ(lens.clrad[6], 9.5);
    EXPECT_EQ(read.notes.size(), 2u);
  }
}

// Catalogue files of lens makers come in ISO-8859-1, a name line with a diameter sign in one
// byte (0xD8) that is no UTF-8 (as in Optiland's Thorlabs test file): the text the program reads
// is the same, whatever that byte is.
TEST(ZmxFile, ANameLineInLatin1IsRead) {
  std::string text = kCookeTriplet;
  const std::string name = "NAME Cooke triplet f/4\n";
  const size_t at = text.find(name);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, name.size(),
               "NAME Cooke triplet \xD8"
               "25 mm, f/4, \xB5m\n");
  const LensRead latin = ReadAnyLensFile(Ascii(text));
  ASSERT_TRUE(latin.ok()) << latin.error;
  const LensRead plain = ReadAnyLensFile(Ascii(kCookeTriplet));
  ASSERT_TRUE(plain.ok()) << plain.error;
  EXPECT_EQ(*latin.lens, *plain.lens);
}

TEST(ZmxFile, AnAchromatInCentimetresWithAnFNumberIsReadInMillimetres) {
  for (const std::vector<uint8_t>& bytes : Encodings(kAchromat)) {
    const LensRead read = ReadAnyLensFile(bytes);
    ASSERT_TRUE(read.ok()) << read.error;
    LensSystem lens = *read.lens;
    EXPECT_NEAR(lens.curv[1], 1 / 12.38401, 5e-8);  // 0.807493 per cm, 7 digits
    EXPECT_NEAR(lens.separation[3], 19.6059, 1e-12);
    EXPECT_TRUE(HasNote(read, "lengths converted from CM to millimetres"));
    // SCHOTT's N-BAK1 and SF2 by their formulas: the file's curvatures and the Sellmeier
    // indices at d in transfer matrices.  Published with the catalogue's rounded nd
    // (examples/README.md): F' 20.006043, LF' 19.607040, to which the file's curvatures, typed
    // to 7 digits, and the formulas' nd (1e-6 off) come within 1e-4; f/6, so the entrance
    // pupil radius is F'/12.
    const reference::FirstOrder expected = reference::TransferMatrices(
        {{0.0807493, 0.434, reference::Index(reference::kNBak1, reference::kLineD)},
         {-0.12592238, 0.321, reference::Index(reference::kSf2, reference::kLineD)},
         {-0.02064241, 19.6059, 1}});
    const CardinalPoints points = ComputeCardinalPoints(lens);
    EXPECT_NEAR(points.rearFocalLength, expected.focalLength, 1e-11 * expected.focalLength);
    EXPECT_NEAR(points.backFocalDistance, expected.backFocalDistance,
                1e-11 * expected.backFocalDistance);
    EXPECT_NEAR(points.rearFocalLength, 20.006043, 1e-4);
    EXPECT_NEAR(points.backFocalDistance, 19.607040, 1e-4);
    WriteImage(lens, LocateImage(lens));
    const StopsAndPupils stops = ComputeStopsAndPupils(lens);
    EXPECT_EQ(stops.apertureStop, 1);
    EXPECT_NEAR(stops.entrancePupilRadius, points.rearFocalLength / 12, 1e-12);
    EXPECT_NEAR(lens.clrad[0], std::tan(5 * kDegree), 1e-15);
  }
}

TEST(ZmxFile, AGlassMissingFromTheCatalogueIsTakenFromItsModelValues) {
  std::string text = kCookeTriplet;
  const std::string sf5 = "GLAS N-SF5 1 0 1.67271 32.25";
  text.replace(text.find(sf5), sf5.size(), "GLAS XG-77 1 0 1.67270 32.17");
  const LensRead read = ReadZmxFile(Ascii(text));
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.lens->nd[3], 1.6727);
  EXPECT_EQ(read.lens->abbe[3], 32.17);
  EXPECT_TRUE(HasNote(read,
                      "surface 3: glass XG-77 is not in the catalogue; the file's model "
                      "values nd 1.6727, V 32.17 are used"));
  // A model glass proper.
  text = kCookeTriplet;
  text.replace(text.find(sf5), sf5.size(), "GLAS ___BLANK 1 0 1.7 30");
  const LensRead blank = ReadZmxFile(Ascii(text));
  ASSERT_TRUE(blank.ok()) << blank.error;
  EXPECT_EQ(blank.lens->nd[3], 1.7);
  EXPECT_EQ(blank.lens->abbe[3], 30);
  // A glass code: nd from the first three digits, V from the last three.
  text = kCookeTriplet;
  text.replace(text.find(sf5), sf5.size(), "GLAS 673322 1 0 1.5 40");
  const LensRead code = ReadZmxFile(Ascii(text));
  ASSERT_TRUE(code.ok()) << code.error;
  EXPECT_EQ(code.lens->nd[3], 1.673);
  EXPECT_EQ(code.lens->abbe[3], 32.2);
}

// Files from before the makers' lead-free glasses name the older glass, often by name alone.
// It is read as the successor glass, with that glass's formula.
TEST(ZmxFile, AnOlderGlassNameWithoutModelValuesIsReadAsItsLeadFreeSuccessor) {
  struct Case {
    const char* gcat;  // the file's catalogue line
    const char* glas;  // surface 3's glass line
    const char* successor;
    const char* note;
  };
  const Case cases[] = {
      {"GCAT SCHOTT", "GLAS BK7", "N-BK7",
       "surface 3: glass BK7 is not in the catalogue; read as its lead-free successor N-BK7 "
       "(SCHOTT)"},
      {"GCAT SCHOTT", "GLAS BK7 1 0 0 0 0 0 0 0 0 0", "N-BK7",  // model values of zero
       "surface 3: glass BK7 is not in the catalogue; read as its lead-free successor N-BK7 "
       "(SCHOTT)"},
      // Two makers renamed SF8: the file's catalogue list says whose it is.
      {"GCAT SCHOTT", "GLAS SF8", "SCHOTT:N-SF8",
       "surface 3: glass SF8 is not in the catalogue; read as its lead-free successor N-SF8 "
       "(SCHOTT)"},
      {"GCAT OHARA HIKARI SCHOTT", "GLAS SF8", "HIKARI:J-SF8",
       "surface 3: glass SF8 is not in the catalogue; read as its lead-free successor J-SF8 "
       "(HIKARI)"},
  };
  for (const Case& c : cases) {
    std::string text = kCookeTriplet;
    text.replace(text.find("GCAT SCHOTT"), 11, c.gcat);
    const std::string sf5 = "GLAS N-SF5 1 0 1.67271 32.25 0 0 0 0 0 0";
    text.replace(text.find(sf5), sf5.size(), c.glas);
    const LensRead read = ReadZmxFile(Ascii(text));
    ASSERT_TRUE(read.ok()) << c.glas << ": " << read.error;
    const GlassLookup successor = FindGlass(c.successor);
    ASSERT_EQ(successor.match, GlassMatch::kFound) << c.successor;
    EXPECT_EQ(read.lens->catalogueGlass[3], successor.glass.entry) << c.glas;
    EXPECT_NE(read.lens->catalogueGlass[3], kModelGlass) << c.glas;
    EXPECT_EQ(read.notes.size(), 3u) << c.glas;  // the triplet's two and this one
    EXPECT_TRUE(HasNote(read, c.note)) << c.glas;
  }
}

TEST(ZmxFile, AnOlderGlassNameIsReadAsBeforeWhereTheFileGivesValuesOrNoOneSuccessor) {
  // Model values are the file's glass: taken, with the note of any glass not in the catalogue.
  std::string text = kCookeTriplet;
  const std::string sf5 = "GLAS N-SF5 1 0 1.67271 32.25";
  text.replace(text.find(sf5), sf5.size(), "GLAS BK7 1 0 1.5168 64.2");
  const LensRead model = ReadZmxFile(Ascii(text));
  ASSERT_TRUE(model.ok()) << model.error;
  EXPECT_EQ(model.lens->nd[3], 1.5168);
  EXPECT_EQ(model.lens->abbe[3], 64.2);
  EXPECT_TRUE(HasNote(model,
                      "surface 3: glass BK7 is not in the catalogue; the file's model values "
                      "nd 1.5168, V 64.2 are used"));
  EXPECT_EQ(model.lens->catalogueGlass[3], kModelGlass);
  // A glass the catalogue lists under its old name is that glass (SCHOTT SF2), with its
  // formula.
  text = kAchromat;
  text.replace(text.find("GLAS SF2 0 0 1.64769 33.85"), 26, "GLAS SF2");
  const LensRead listed = ReadZmxFile(Ascii(text));
  ASSERT_TRUE(listed.ok()) << listed.error;
  EXPECT_EQ(listed.lens->catalogueGlass[2], FindGlass("SCHOTT:SF2").glass.entry);
  EXPECT_NEAR(listed.lens->nd[2], reference::Index(reference::kSf2, reference::kLineD), 1e-14);
  EXPECT_EQ(listed.notes, ReadZmxFile(Ascii(kAchromat)).notes);  // none about the glass
  // SF8 of SCHOTT or of HIKARI, in a file without a catalogue list and without values: refused,
  // with both successors first among the close names.
  text = kAchromat;
  text.replace(text.find("GLAS SF2 0 0 1.64769 33.85"), 26, "GLAS SF8");
  const LensRead refused = ReadZmxFile(Ascii(text));
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.error.rfind(
                "surface 2: glass SF8 is not in the catalogue (close names: J-SF8, N-SF8, ", 0),
            0u)
      << refused.error;
  EXPECT_TRUE(refused.error.ends_with(", and the file gives no model nd and V")) << refused.error;
}

// A doublet for the 1064 nm line of an Nd:YAG laser, as another program saves a system of one
// wavelength: the one WAVM slot in use, the primary.
constexpr const char* kLaserDoublet = R"(VERS 140730 201 26155
MODE SEQ
NAME Nd:YAG doublet
UNIT MM X W X CM MR CPMM
ENPD 1.0E+1
GCAT SCHOTT
FTYP 0 0 2 1 0 0 0
XFLN 0 0
YFLN 0 1
FWGN 1 1
WAVM 1 1.064 1
PWAV 1
SURF 0
  TYPE STANDARD
  CURV 0.0 0 0 0 0 ""
  DISZ INFINITY
SURF 1
  STOP
  TYPE STANDARD
  CURV 1.6E-2 0 0 0 0 ""
  DISZ 4
  GLAS N-BK7 1 0 1.5168 64.17 0 0 0 0 0 0
  DIAM 5 1 0 0 1 ""
SURF 2
  TYPE STANDARD
  CURV -2.2E-2 0 0 0 0 ""
  DISZ 2
  GLAS N-SF5 1 0 1.67271 32.25 0 0 0 0 0 0
  DIAM 8 1 0 0 1 ""
SURF 3
  TYPE STANDARD
  CURV -4.0E-3 0 0 0 0 ""
  DISZ 95
  DIAM 8 1 0 0 1 ""
SURF 4
  TYPE STANDARD
  CURV 0.0 0 0 0 0 ""
  DISZ 0
)";

TEST(ZmxFile, ALaserDoubletAt1064NmIsAMonochromaticSystem) {
  const LensRead read = ReadZmxFile(Ascii(kLaserDoublet));
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_TRUE(read.notes.empty()) << read.notes.front();
  const LensSystem& lens = *read.lens;
  EXPECT_EQ(lens.wavelengths, (Wavelengths{1064, 1064, 1064}));
  // The glasses' indices at 1064 nm are SCHOTT's Sellmeier formulas there (to the last few of
  // 16 digits); nd stays the index at d.
  const double bk7 = reference::Index(reference::kNBk7, 1064);
  const double sf5 = reference::Index(reference::kNSf5, 1064);
  for (const SurfaceArray* n : {&lens.nShort, &lens.nMiddle, &lens.nLong}) {
    EXPECT_NEAR((*n)[1], bk7, 1e-14);
    EXPECT_NEAR((*n)[2], sf5, 1e-14);
  }
  EXPECT_NEAR(lens.nd[1], reference::Index(reference::kNBk7, reference::kLineD), 1e-14);
  EXPECT_EQ(lens.dispersion[1], 0);  // one wavelength: no colour
  // The paraxial work is done at 1064 nm: the focal length of transfer matrices with those
  // indices (1e-11 relative, both a handful of double operations).
  const reference::FirstOrder expected =
      reference::TransferMatrices({{0.016, 4, bk7}, {-0.022, 2, sf5}, {-0.004, 95, 1}});
  const CardinalPoints points = ComputeCardinalPoints(lens);
  EXPECT_NEAR(points.rearFocalLength, expected.focalLength, 1e-11 * expected.focalLength);
}

// A singlet of N-BK7 with the wavelength lines `wavelengths` after its system data and `count`
// wavelengths in use (FTYP).
std::string SingletWith(const std::string& wavelengths, int count) {
  return "VERS 140730 201 26155\nMODE SEQ\nUNIT MM X W X CM MR CPMM\nENPD 10\nGCAT SCHOTT\n"
         "FTYP 0 0 2 " +
         std::to_string(count) + " 0 0 0\nXFLN 0 0\nYFLN 0 1\n" + wavelengths +
         "SURF 0\n  DISZ INFINITY\n"
         "SURF 1\n  STOP\n  CURV 0.02\n  DISZ 5\n  GLAS N-BK7 0 0 1.5168 64.17\n  DIAM 5\n"
         "SURF 2\n  CURV -0.005\n  DISZ 75\n  DIAM 8\n"
         "SURF 3\n  DISZ 0\n";
}

// A conic on a STANDARD surface and an even asphere's terms (PARM 1..8, r^2 .. r^16) are the
// surfaces' shapes, converted from the file's unit (here centimetres: the term of r^(2j) by
// 10^(1 - 2j)); written out they come back to the same doubles, text to .zmx to text.
TEST(ZmxFile, ReadsAndWritesConicsAndEvenAspheres) {
  std::string text = SingletWith("", 1);
  text.replace(text.find("UNIT MM"), 7, "UNIT CM");
  text.replace(text.find("SURF 1\n  STOP\n"), 14,
               "SURF 1\n  STOP\n  TYPE EVENASPH\n  CONI -1.5\n  PARM 1 0.01\n  PARM 2 2.0E-3\n"
               "  PARM 3 -4.0E-5\n  PARM 8 1.0E-9\n");
  text.replace(text.find("SURF 2\n"), 7, "SURF 2\n  CONI 0.25\n  PARM 2 7\n");
  const LensRead read = ReadZmxFile(Ascii(text));
  ASSERT_TRUE(read.ok()) << read.error;
  const LensSystem& lens = *read.lens;
  EXPECT_EQ(lens.conic[1], -1.5);
  EXPECT_DOUBLE_EQ(lens.aspheric[1][0], 0.01 / 10);
  EXPECT_DOUBLE_EQ(lens.aspheric[1][1], 2.0e-3 / 1e3);
  EXPECT_DOUBLE_EQ(lens.aspheric[1][2], -4.0e-5 / 1e5);
  EXPECT_DOUBLE_EQ(lens.aspheric[1][7], 1.0e-9 / 1e15);
  // A STANDARD surface's PARM lines are no terms of it.
  EXPECT_EQ(lens.conic[2], 0.25);
  EXPECT_EQ(lens.aspheric[2], AsphericTerms{});

  const LensRead typed = ReadTextPrescription(
      "object inf field 2\n"
      "40 6 N-BK7 10 conic=-0.5 a4=-1.5e-6 a6=2.25e-9 a16=-3e-25\n"
      "-150 3 N-F2 10 conic=-1\n"
      "inf 40 AIR 9 a2=1e-4\n");
  ASSERT_TRUE(typed.ok()) << typed.error;
  std::string error;
  const std::optional<std::string> zmx = WriteZmxFile(*typed.lens, error);
  ASSERT_TRUE(zmx) << error;
  EXPECT_NE(zmx->find("  TYPE EVENASPH\n  CURV 0.025 0 0 0 0 \"\"\n  CONI -0.5\n  PARM 1 0\n"
                      "  PARM 2 -1.5e-06\n  PARM 3 2.25e-09\n"),
            std::string::npos)
      << *zmx;
  EXPECT_NE(zmx->find("  TYPE STANDARD\n  CURV -0.006666666666666667 0 0 0 0 \"\"\n  CONI -1\n"),
            std::string::npos)
      << *zmx;
  const LensRead back = ReadZmxFile(Ascii(*zmx));
  ASSERT_TRUE(back.ok()) << back.error;
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.lens->curv[i], typed.lens->curv[i]);
    EXPECT_EQ(back.lens->conic[i], typed.lens->conic[i]);
    EXPECT_EQ(back.lens->aspheric[i], typed.lens->aspheric[i]);
  }
  const std::optional<std::string> again = WriteTextPrescription(*back.lens, error);
  ASSERT_TRUE(again) << error;
  EXPECT_NE(again->find("conic=-0.5 a4=-1.5e-06 a6=2.25e-09 a16=-3e-25"), std::string::npos)
      << *again;
}

// A three-wavelength file of the current kind: every one of the other program's 24 slots
// listed, the count in FTYP saying which are in use (the rest at 0.25 um, which no glass
// formula holds at: taken, they would leave F, d and C).
TEST(ZmxFile, ThreeWavelengthsGiveTheIndicesOfTheGlassesAtThem) {
  std::string slots = "WAVM 1 0.45 1\nWAVM 2 0.55 1\nWAVM 3 0.65 1\n";
  for (int k = 4; k <= 24; ++k) slots += "WAVM " + std::to_string(k) + " 0.25 1\n";
  const LensRead read = ReadZmxFile(Ascii(SingletWith(slots + "PWAV 2\n", 3)));
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_TRUE(read.notes.empty()) << read.notes.front();
  const LensSystem& lens = *read.lens;
  EXPECT_EQ(lens.wavelengths, (Wavelengths{450, 550, 650}));
  EXPECT_NEAR(lens.nShort[1], reference::Index(reference::kNBk7, 450), 1e-14);
  EXPECT_NEAR(lens.nMiddle[1], reference::Index(reference::kNBk7, 550), 1e-14);
  EXPECT_NEAR(lens.nLong[1], reference::Index(reference::kNBk7, 650), 1e-14);
  EXPECT_NEAR(lens.dispersion[1],
              reference::Index(reference::kNBk7, 450) - reference::Index(reference::kNBk7, 650),
              1e-14);
}

// How the file's wavelengths become the system's three: sorted, one for all three, two as short
// and long with the primary between, of more the shortest, the primary and the longest; a
// wavelength given to a Fraunhofer line's digits is that line.  Where the program's middle
// wavelength is not the file's primary, or some were left out, or one cannot be used, a note.
TEST(ZmxFile, TheFilesWavelengthsBecomeTheSystemsThree) {
  struct Case {
    const char* lines;
    int count;  // in use, by FTYP
    Wavelengths expected;
    const char* note;  // the one note, or none
  };
  const Case cases[] = {
      {"", 3, kFraunhoferWavelengths, nullptr},
      {"WAVM 1 0.4861327 1\nWAVM 2 0.5875618 1\nWAVM 3 0.6562725 1\nPWAV 2\n", 3,
       kFraunhoferWavelengths, nullptr},
      // Within 5e-5 nm of the line it is the line; 1e-4 nm off, or rounded, it is not.
      {"WAVM 1 0.48613271 1\nWAVM 2 0.5875618 1\nWAVM 3 0.6562725 1\nPWAV 2\n", 3,
       kFraunhoferWavelengths, nullptr},
      {"WAVM 1 0.4861328 1\nWAVM 2 0.588 1\nWAVM 3 0.656 1\nPWAV 2\n",
       3,
       {486.1328, 588, 656},
       nullptr},
      {"WAVL 0.45 0.55 0.65\nWWGT 1 1 1\nPWAV 2\n", 3, {450, 550, 650}, nullptr},
      {"WAVM 1 0.65 1\nWAVM 2 0.45 1\nWAVM 3 0.55 1\nPWAV 3\n", 3, {450, 550, 650}, nullptr},
      {"WAVM 1 0.45 1\nWAVM 2 0.55 1\nWAVM 3 0.65 1\nPWAV 1\n",
       3,
       {450, 550, 650},
       "wavelengths 450, 550 and 650 nm: the middle one, 550 nm, is the system's middle "
       "wavelength (of the paraxial work), not the file's primary 450 nm"},
      {"WAVM 1 0.55 1\nWAVM 2 0.85 1\nPWAV 2\n", 2, {550, 850, 850}, nullptr},
      {"WAVM 1 0.85 1\nWAVM 2 0.55 1\n", 2, {550, 850, 850}, nullptr},  // the primary the first
      {"WAVM 1 0.45 1\nWAVM 2 0.55 1\nWAVM 3 0.65 1\nPWAV 2\n", 2, {450, 550, 550}, nullptr},
      {"WAVM 1 0.4 1\nWAVM 2 0.5 1\nWAVM 3 0.6 1\nWAVM 4 0.7 1\nWAVM 5 0.8 1\nPWAV 2\n",
       5,
       {400, 500, 800},
       "the file gives 5 wavelengths; the system takes the shortest, 400 nm, the primary, "
       "500 nm, as its middle one and the longest, 800 nm"},
      {"WAVM 1 0.45 1\nWAVM 2 0.25 1\nWAVM 3 0.65 1\nPWAV 1\n", 3, kFraunhoferWavelengths,
       "the file's wavelength 2, 250 nm, is outside 300 to 2500 nm, where the glass formulas "
       "hold: the system keeps F, d and C"},
      {"WAVM 1 2.6 1\nPWAV 1\n", 1, kFraunhoferWavelengths,
       "the file's wavelength 1, 2600 nm, is outside 300 to 2500 nm, where the glass formulas "
       "hold: the system keeps F, d and C"},
      {"WAVM 1 0.45 1\nWAVM 2 0.55 1\nWAVM 3 0.65 1\nPWAV 7\n",
       3,
       {450, 550, 650},
       "the file's primary wavelength (PWAV) is none of its wavelengths: its first, 450 nm, is "
       "taken as the primary"},
  };
  for (const Case& c : cases) {
    const LensRead read = ReadZmxFile(Ascii(SingletWith(c.lines, c.count)));
    ASSERT_TRUE(read.ok()) << c.lines << read.error;
    EXPECT_EQ(read.lens->wavelengths, c.expected) << c.lines;
    EXPECT_EQ(read.notes, c.note ? std::vector<std::string>{c.note} : std::vector<std::string>{})
        << c.lines;
  }
  // A file at F, d and C, given to their digits, is exactly the system typed as text.
  const LensRead fdc = ReadZmxFile(Ascii(SingletWith(cases[1].lines, 3)));
  const LensRead typed =
      ReadTextPrescription("object inf field 1\n50 5 N-BK7 5\n-200 75 AIR 8\nimage inf\n");
  ASSERT_TRUE(typed.ok()) << typed.error;
  EXPECT_EQ(fdc.lens->wavelengths, typed.lens->wavelengths);
  EXPECT_EQ(fdc.lens->nShort, typed.lens->nShort);
  EXPECT_EQ(fdc.lens->nLong, typed.lens->nLong);
  // A wavelength that is no number is a malformed file, as any other value.
  EXPECT_EQ(ReadZmxFile(Ascii(SingletWith("WAVM 1 0.4x5 1\n", 1))).error,
            "line 9: WAVM value 0.4x5 is not a number");
}

// The system's wavelengths go out in micrometres, each once (a monochromatic system has one),
// the middle one the primary, their number in FTYP; read back they are the same.
TEST(ZmxFile, WritesTheSystemsWavelengths) {
  struct Case {
    Wavelengths wavelengths;
    const char* lines;
  };
  const Case cases[] = {
      {{450, 550, 650}, "FTYP 0 0 3 3 0 0 0\nXFLN 0 0 0\n"},
      {{450, 550, 650}, "WAVM 1 0.45 1\nWAVM 2 0.55 1\nWAVM 3 0.65 1\nPWAV 2\n"},
      {{1064, 1064, 1064}, "FTYP 0 0 3 1 0 0 0\n"},
      {{1064, 1064, 1064}, "FWGN 1 1 1\nWAVM 1 1.064 1\nPWAV 1\nSURF 0\n"},
      {{550, 550, 850}, "FWGN 1 1 1\nWAVM 1 0.55 1\nWAVM 2 0.85 1\nPWAV 1\nSURF 0\n"},
      {{550, 850, 850}, "FWGN 1 1 1\nWAVM 1 0.55 1\nWAVM 2 0.85 1\nPWAV 2\nSURF 0\n"},
      {{486.1327, 532.1234567891, 1550}, "WAVM 2 0.5321234567891 1\nWAVM 3 1.55 1\n"},
  };
  const LensSystem singlet = *ReadZmxFile(Ascii(SingletWith("", 3))).lens;
  for (const Case& c : cases) {
    LensSystem lens = singlet;
    ASSERT_TRUE(SetWavelengths(lens, c.wavelengths));
    std::string error;
    const std::string text = *WriteZmxFile(lens, error);
    EXPECT_NE(text.find(c.lines), std::string::npos) << c.lines << "\n" << text;
    const LensRead read = ReadZmxFile(Ascii(text));
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_TRUE(read.notes.empty()) << read.notes.front();
    EXPECT_EQ(read.lens->wavelengths, c.wavelengths) << text;
    EXPECT_EQ(read.lens->nMiddle, lens.nMiddle) << text;
  }
  // What SetWavelengths would refuse is not written.
  LensSystem unordered = singlet;
  unordered.wavelengths = {700, 550, 650};
  std::string error;
  EXPECT_FALSE(WriteZmxFile(unordered, error).has_value());
  EXPECT_EQ(error,
            "the wavelengths 700, 550 and 650 nm are not short, middle and long within 300 to "
            "2500 nm");
}

// The WAVM weights are the weights of the system's bands, each band that of its wavelength;
// written back, a wavelength two bands share carries their mean.
TEST(ZmxFile, KeepsTheWavelengthsWeights) {
  struct ReadCase {
    const char* lines;
    int count;
    BandWeights expected;
    const char* note;
  };
  const ReadCase reads[] = {
      {"WAVM 1 0.45 2\nWAVM 2 0.55 1\nWAVM 3 0.65 0.5\nPWAV 2\n", 3, {2, 1, 0.5}, nullptr},
      {"WAVM 1 0.65 0\nWAVM 2 0.45 4\nWAVM 3 0.55 1\nPWAV 3\n", 3, {4, 1, 0}, nullptr},
      {"WAVM 1 0.55 3\nWAVM 2 0.85 1\nPWAV 1\n", 2, {3, 3, 1}, nullptr},
      {"WAVM 1 0.45\nWAVM 2 0.55\nWAVM 3 0.65\nPWAV 2\n", 3, kEqualWeights, nullptr},
      {"WAVM 1 0.45 0\nWAVM 2 0.55 0\nWAVM 3 0.65 0\nPWAV 2\n", 3, kEqualWeights,
       "the file's wavelengths have no weight: the system weights them equally"},
  };
  for (const ReadCase& c : reads) {
    const LensRead read = ReadZmxFile(Ascii(SingletWith(c.lines, c.count)));
    ASSERT_TRUE(read.ok()) << c.lines << read.error;
    EXPECT_EQ(read.lens->bandWeights, c.expected) << c.lines;
    EXPECT_EQ(read.notes, c.note ? std::vector<std::string>{c.note} : std::vector<std::string>{})
        << c.lines;
  }
  EXPECT_EQ(ReadZmxFile(Ascii(SingletWith("WAVM 1 0.55 -1\n", 1))).error,
            "line 9: WAVM weight -1 is below 0");

  struct WriteCase {
    Wavelengths wavelengths;
    BandWeights weights;
    const char* lines;
    BandWeights back;
  };
  const WriteCase writes[] = {
      {{450, 550, 650},
       {1, 2, 0.5},
       "WAVM 1 0.45 1\nWAVM 2 0.55 2\nWAVM 3 0.65 0.5\n",
       {1, 2, 0.5}},
      {{550, 550, 850}, {1, 3, 2}, "WAVM 1 0.55 2\nWAVM 2 0.85 2\n", {2, 2, 2}},
  };
  const LensSystem singlet = *ReadZmxFile(Ascii(SingletWith("", 3))).lens;
  for (const WriteCase& c : writes) {
    LensSystem lens = singlet;
    ASSERT_TRUE(SetWavelengths(lens, c.wavelengths));
    ASSERT_TRUE(SetBandWeights(lens, c.weights));
    std::string error;
    const std::string text = *WriteZmxFile(lens, error);
    EXPECT_NE(text.find(c.lines), std::string::npos) << c.lines << "\n" << text;
    const LensRead read = ReadZmxFile(Ascii(text));
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.lens->bandWeights, c.back) << text;
  }
}

// A name two makers use is found by the other program in the GCAT catalogues in turn: each
// glass's maker is listed before the other makers of its name, and where that cannot be (both
// makers' F2 in one lens) the name goes out with its maker, as this program's reader takes it.
TEST(ZmxFile, NamesTwoMakersShareComeBackAsTheRightMakersGlass) {
  struct Case {
    std::vector<const char*> glasses;  // of gaps 1, 3, ...
    std::vector<const char*> lines;
  };
  const Case cases[] = {
      {{"SCHOTT:F2"}, {"GCAT SCHOTT\n", "  GLAS F2 0 0 "}},
      {{"CDGM:F2"}, {"GCAT CDGM\n", "  GLAS F2 0 0 "}},
      // CDGM's H-K9L beside SCHOTT's F2: SCHOTT first, though CDGM comes first by the alphabet.
      {{"SCHOTT:F2", "H-K9L"}, {"GCAT SCHOTT CDGM\n", "  GLAS F2 0 0 ", "  GLAS H-K9L 0 0 "}},
      {{"SCHOTT:F2", "CDGM:F2"}, {"GCAT CDGM SCHOTT\n", "  GLAS SCHOTT:F2 0 0 "}},
  };
  for (const Case& c : cases) {
    LensSystem lens;
    lens.lastSurface = static_cast<int16_t>(2 * c.glasses.size());
    lens.separation[0] = 1.0E10;
    for (size_t k = 0; k < c.glasses.size(); ++k) {
      const int i = 2 * static_cast<int>(k) + 1;
      lens.curv[i] = 0.02;
      lens.curv[i + 1] = -0.02;
      lens.separation[i] = 4;
      lens.separation[i + 1] = 10;
      lens.clrad[i] = lens.clrad[i + 1] = 5;
      const GlassLookup glass = FindGlass(c.glasses[k]);
      ASSERT_EQ(glass.match, GlassMatch::kFound) << c.glasses[k];
      SetGlass(lens, i, glass.glass);
    }
    std::string error;
    const std::string text = *WriteZmxFile(lens, error);
    for (const char* line : c.lines)
      EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    const LensRead read = ReadZmxFile(Ascii(text));
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.lens->catalogueGlass, lens.catalogueGlass) << text;
  }
}

TEST(ZmxFile, AParaxialSurfaceIsAThinLensAndACurvedSurfaceInAirAPlane) {
  // Two ideal lenses of focal length 50 and an opening between them: the worked example of
  // the paraxial core (image distance 27.272727, entrance pupil radius 8.333333).
  const LensRead read =
      ReadZmxFile(Ascii("MODE SEQ\nENPD 16.666666666666667\nFTYP 1 0 1 1 0 0 0\nYFLN 10\n"
                        "SURF 0\n DISZ 100\n"
                        "SURF 1\n TYPE PARAXIAL\n PARM 1 50\n PARM 2 0\n DISZ 20\n DIAM 100\n"
                        "SURF 2\n STOP\n CURV 0.01\n DISZ 20\n DIAM 5\n"
                        "SURF 3\n TYPE PARAXIAL\n PARM 1 50\n DISZ 27\n DIAM 100\n"
                        "SURF 4\n DISZ 0\n"));
  ASSERT_TRUE(read.ok()) << read.error;
  LensSystem lens = *read.lens;
  EXPECT_DOUBLE_EQ(lens.curv[1], 0.02);
  EXPECT_EQ(lens.curv[2], 0);  // in air the curvature would have been read as a power
  EXPECT_TRUE(HasNote(read, "surface 2: a curved surface between two equal media"));
  EXPECT_EQ(lens.clrad[0], 10);
  EXPECT_NEAR(lens.clrad[2], 5, 1e-12);
  WriteImage(lens, LocateImage(lens));
  const StopsAndPupils stops = ComputeStopsAndPupils(lens);
  EXPECT_NEAR(lens.separation[3], 27.272727, 5e-7);
  EXPECT_NEAR(stops.entrancePupilRadius, 8.333333, 5e-7);
}

// No opening of a sphere is wider than its hemisphere, the radius of the surface: rays beyond it
// miss the sphere.  Every clear radius the reader gives, from the file, from the pupil or
// opened up for the beam, stays within it, and the notes say where that leaves the beam cut.
// A circular aperture (CLAP) is the opening that stops rays; the semi-diameter beside it is only
// the size the other program draws.  An aperture decentred by nothing is still centred.
TEST(ZmxFile, ACircularApertureIsTheSurfacesOpening) {
  std::string text = kCookeTriplet;
  const std::string diam = "  DIAM 8.5 1 0 0 1 \"\"\n";  // surface 5's
  const size_t at = text.find(diam);
  ASSERT_NE(at, std::string::npos);
  const LensRead plain = ReadZmxFile(Ascii(text));
  ASSERT_TRUE(plain.lens.has_value()) << plain.error;
  EXPECT_EQ(plain.lens->clrad[5], 8.5);
  // 8.3 still passes the full-field beam, which needs 7.8 there (the sample's text gives 8.2).
  text.insert(at + diam.size(), "  CLAP 0 8.3 0\n  OBDC 0 0\n");
  const LensRead clap = ReadZmxFile(Ascii(text));
  ASSERT_TRUE(clap.lens.has_value()) << clap.error;
  EXPECT_EQ(clap.lens->clrad[5], 8.3);
  for (int i = 1; i <= clap.lens->lastSurface; ++i)
    if (i != 5) EXPECT_EQ(clap.lens->clrad[i], plain.lens->clrad[i]) << i;

  // What only takes rays out of the beam (an annulus's inner radius, an obscuration: a
  // catadioptric lens's central one, as in ray-optics' PhotoPrime files) loads without it,
  // and says so.
  const struct {
    const char* lines;
    const char* note;
  } obstructions[] = {
      {"  CLAP 2 8.3 0\n",
       "surface 5: the inner radius 2 of its annular aperture (CLAP) is left out: the program's "
       "openings block nothing inside them"},
      {"  OBSC 0 2.5 0\n",
       "surface 5: its circular obscuration (OBSC) is left out: the program's openings block "
       "nothing inside them"},
      {"  SPID 0.5 4 0\n",
       "surface 5: its spider (SPID) is left out: the program's openings block nothing inside "
       "them"},
  };
  for (const auto& o : obstructions) {
    std::string obstructed = kCookeTriplet;
    obstructed.insert(obstructed.find(diam) + diam.size(), o.lines);
    const LensRead read = ReadZmxFile(Ascii(obstructed));
    ASSERT_TRUE(read.lens.has_value()) << read.error;
    EXPECT_NE(std::find(read.notes.begin(), read.notes.end(), o.note), read.notes.end()) << o.note;
    EXPECT_EQ(read.lens->clrad[5], std::string(o.lines).starts_with("  CLAP") ? 8.3 : 8.5);
  }
}

TEST(ZmxFile, NoClearRadiusIsWiderThanItsSurface) {
  // A floating stop of 15 behind a strong front surface (radius 20) at a 20 degree field: the
  // full-field beam needs 24.4 there, the hemisphere gives 20, and the axial beam already needs
  // more than 20 there, so the front surface is the aperture stop.
  const char* const floating = R"(MODE SEQ
FLOA
FTYP 0 0 2 2 0 0 0
XFLN 0 0
YFLN 0 20
SURF 0
  DISZ INFINITY
SURF 1
  CURV 0.05
  DISZ 6
  GLAS N-BK7 0 0 1.5168 64.17
  DIAM 10
SURF 2
  CURV -0.01
  DISZ 5
  DIAM 10
SURF 3
  STOP
  CURV 0
  DISZ 30
  DIAM 15
SURF 4
  DISZ 0
)";
  const LensRead read = ReadZmxFile(Ascii(floating));
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.lens->clrad[1], 20);
  EXPECT_TRUE(HasNote(read,
                      "surface 1: clear radius 10 enlarged to 20, the radius of the surface, which "
                      "cuts the full-field beam (it needs 24.4469 there)"));
  EXPECT_TRUE(HasNote(read, "surface 2: clear radius 10 enlarged to 21.5337 to pass the beam"));
  EXPECT_TRUE(HasNote(read,
                      "surface 1 limits the axial beam in place of surface 3 (the stop): the "
                      "entrance pupil is 40 across, not 40.2476"));
  LensSystem lens = *read.lens;
  WriteImage(lens, LocateImage(lens));
  const StopsAndPupils stops = ComputeStopsAndPupils(lens);
  EXPECT_EQ(stops.apertureStop, 1);
  EXPECT_NEAR(2 * stops.entrancePupilRadius, 40, 1e-12);

  // In the triplet: a semi-diameter beyond its surface (surface 5, radius 86.759), and a pupil
  // the stop (radius 24.456) cannot open for.
  struct Case {
    const char* replaced;
    const char* replacement;
    const char* note;
  };
  const Case cases[] = {
      {"  DIAM 8.5 1 0 0 1", "  DIAM 100 1 0 0 1",
       "surface 5: clear radius 100 limited to 86.759, the radius of the surface"},
      {"ENPD 1.25E+1", "ENPD 100",
       "surface 3 (the stop): clear radius 37.3247 limited to 24.456, the radius of the surface: "
       "the entrance pupil is 65.5223 across, not 100"},
      {"ENPD 1.25E+1", "FLOA\n", nullptr},  // the stop's own 4.7, which it can open
  };
  for (const Case& c : cases) {
    std::string text = kCookeTriplet;
    text.replace(text.find(c.replaced), std::string(c.replaced).size(), c.replacement);
    const LensRead triplet = ReadZmxFile(Ascii(text));
    ASSERT_TRUE(triplet.ok()) << triplet.error;
    if (c.note) {
      EXPECT_TRUE(HasNote(triplet, c.note)) << c.replacement << "\n"
                                            << ::testing::PrintToString(triplet.notes);
    }
    for (int i = 1; i <= triplet.lens->lastSurface; ++i)
      EXPECT_LE(triplet.lens->clrad[i], 1 / std::fabs(triplet.lens->curv[i]))
          << c.replacement << ": surface " << i;
  }
}

// The triplet of kCookeTriplet with each line `replaced` given in its place.
std::string TripletWith(const std::vector<std::pair<const char*, const char*>>& replacements) {
  std::string text = kCookeTriplet;
  for (const auto& [replaced, replacement] : replacements) {
    const size_t at = text.find(replaced);
    EXPECT_NE(at, std::string::npos) << replaced;
    if (at != std::string::npos) text.replace(at, std::string(replaced).size(), replacement);
  }
  return text;
}

// The triplet's focal length from transfer matrices with SCHOTT's indices at d.
double TripletFocalLength() {
  const double lak9 = reference::Index(reference::kNLak9, reference::kLineD);
  const double sf5 = reference::Index(reference::kNSf5, reference::kLineD);
  return reference::TransferMatrices({{4.217096107620292E-2, 4.831, lak9},
                                      {1.364016800318063E-4, 5.86, 1},
                                      {-4.088976120379457E-2, 0.975, sf5},
                                      {4.567044208988857E-2, 4.822, 1},
                                      {1.152618172178103E-2, 3.127, lak9},
                                      {-4.879429301948843E-2, 41.2365, 1}})
      .focalLength;
}

// An ideal lens of focal length 50 (a PARAXIAL surface) carrying the stop, with the system data
// `data`, the object `object` before it and the image `image` behind it.
std::string IdealLensWith(const std::string& data, const char* object, const char* image) {
  return "VERS 140730 201 26155\nMODE SEQ\nUNIT MM X W X CM MR CPMM\n" + data + "SURF 0\n  DISZ " +
         object + "\nSURF 1\n  STOP\n  TYPE PARAXIAL\n  PARM 1 50\n  DISZ " + image +
         "\n  DIAM 5\nSURF 2\n  DISZ 0\n";
}

std::string Degrees(double tangent) { return ShortNumber(std::atan(tangent) / kDegree); }

// A field given as a paraxial image height is the field whose paraxial chief ray reaches it on
// the paraxial image plane: for an object at infinity the height over the focal length is the
// tangent of the angle, for a finite object the height over the magnification the object
// height.
TEST(ZmxFile, AFieldGivenAsAParaxialImageHeightIsTheFieldItsChiefRayComesFrom) {
  struct Case {
    const char* what;
    std::string file;
    double field;  // clrad[0]
    std::string note;
  };
  const double f = TripletFocalLength();
  const Case cases[] = {
      {"the ideal lens at infinity",
       IdealLensWith("ENPD 10\nFTYP 2 0 2 1 0 0 0\nXFLN 0 0\nYFLN 0 5\n", "INFINITY", "50"), 0.1,
       "the field, a paraxial image height of 5, is a half-field angle of " + Degrees(0.1) +
           " degrees"},
      // The image surface 10 past the focus, where the chief ray is 6 from the axis: the height
      // is the one on the paraxial image plane.
      {"the ideal lens at infinity, out of focus",
       IdealLensWith("ENPD 10\nFTYP 2 0 2 1 0 0 0\nXFLN 0 0\nYFLN 0 5\n", "INFINITY", "60"), 0.1,
       "the field, a paraxial image height of 5, is a half-field angle of " + Degrees(0.1) +
           " degrees"},
      // 150 before the lens, 75 behind it: the magnification is -1/2.
      {"the ideal lens at 150",
       IdealLensWith("ENPD 10\nFTYP 2 0 2 1 0 0 0\nXFLN 0 0\nYFLN 0 5\n", "150", "75"), 10,
       "the field, a paraxial image height of 5, is an object height of 10"},
      // In centimetres: 0.5 cm is 5 mm.
      {"the ideal lens in centimetres",
       "MODE SEQ\nUNIT CM\nENPD 1\nFTYP 2 0 2 1 0 0 0\nYFLN 0 0.5\nSURF 0\n  DISZ INFINITY\n"
       "SURF 1\n  STOP\n  TYPE PARAXIAL\n  PARM 1 5\n  DISZ 5\n  DIAM 0.5\nSURF 2\n  DISZ 0\n",
       0.1,
       "the field, a paraxial image height of 5, is a half-field angle of " + Degrees(0.1) +
           " degrees"},
      {"the triplet",
       TripletWith({{"FTYP 0 0 3 3 0 0 0", "FTYP 2 0 3 3 0 0 0"},
                    {"YFLN 0 1.4E+1 2.0E+1 0", "YFLN 0 1.2E+1 1.82E+1 0"}}),
       18.2 / f,
       "the field, a paraxial image height of 18.2, is a half-field angle of " + Degrees(18.2 / f) +
           " degrees"},
  };
  for (const Case& c : cases) {
    const LensRead read = ReadZmxFile(Ascii(c.file));
    ASSERT_TRUE(read.ok()) << c.what << ": " << read.error;
    EXPECT_NEAR(read.lens->clrad[0], c.field, 1e-12 * c.field) << c.what;
    EXPECT_TRUE(HasNote(read, c.note)) << c.what << "\n" << ::testing::PrintToString(read.notes);
  }
}

// Where the real chief ray of the system's field meets the image surface.
double RealChiefRayHeight(const LensSystem& lens) {
  const bool atInfinity = ObjectAtInfinityByMagnitude(lens);
  const StopsAndPupils stops = ComputeStopsAndPupils(lens);
  const LensSystem trace = LensForTrace(lens, atInfinity, stops.entrancePupilPos);
  ExactRay ray;
  SetUpStartRay(trace, atInfinity, stops.entrancePupilPos, 1, 0, 0, ray);
  TraceExactRay(trace, trace.nMiddle, ray);
  EXPECT_EQ(ray.traceResult, 0);
  return std::fabs(ImagePlaneHit(ray, lens.lastSurface).y);
}

// A field given as a real image height is the field whose real chief ray meets the image
// surface there: solved, not the paraxial field (the triplet's distortion parts them).
TEST(ZmxFile, AFieldGivenAsARealImageHeightIsTheFieldWhoseRealChiefRayReachesIt) {
  struct Case {
    const char* what;
    std::string file;
    double height;
    double paraxialField;  // the field the same height as a paraxial one gives
  };
  const Case cases[] = {
      {"the triplet at infinity",
       TripletWith({{"FTYP 0 0 3 3 0 0 0", "FTYP 3 0 3 3 0 0 0"},
                    {"YFLN 0 1.4E+1 2.0E+1 0", "YFLN 0 1.2E+1 1.82E+1 0"}}),
       18.2, 18.2 / TripletFocalLength()},
      {"the triplet at infinity, a small field",
       TripletWith({{"FTYP 0 0 3 3 0 0 0", "FTYP 3 0 3 3 0 0 0"},
                    {"YFLN 0 1.4E+1 2.0E+1 0", "YFLN 0 0.5 1 0"}}),
       1, 1 / TripletFocalLength()},
      // An object 500 before the triplet, the image surface where the file leaves it.
      {"the triplet at 500",
       TripletWith({{"FTYP 0 0 3 3 0 0 0", "FTYP 3 0 3 3 0 0 0"},
                    {"YFLN 0 1.4E+1 2.0E+1 0", "YFLN 0 1 2.5 0"},
                    {"  DISZ INFINITY\n", "  DISZ 500\n"}}),
       2.5, 0},
  };
  for (const Case& c : cases) {
    const LensRead read = ReadZmxFile(Ascii(c.file));
    ASSERT_TRUE(read.ok()) << c.what << ": " << read.error;
    EXPECT_NEAR(RealChiefRayHeight(*read.lens), c.height, 1e-9) << c.what;
    if (c.paraxialField > 0) {
      // The triplet's barrel distortion at 20 degrees is some 1e-3 of the field.
      EXPECT_GT(std::fabs(read.lens->clrad[0] - c.paraxialField), 1e-6 * c.paraxialField) << c.what;
      EXPECT_TRUE(HasNote(read, "the field, a real image height of " + ShortNumber(c.height) +
                                    ", is a half-field angle of " + Degrees(read.lens->clrad[0]) +
                                    " degrees"))
          << c.what << "\n"
          << ::testing::PrintToString(read.notes);
    } else {
      EXPECT_TRUE(HasNote(read, "the field, a real image height of 2.5, is an object height of " +
                                    ShortNumber(read.lens->clrad[0])))
          << ::testing::PrintToString(read.notes);
    }
  }
  // Far beyond what the triplet images: every chief ray steeper than some angle misses a
  // surface, and none reaches 500.
  const LensRead beyond =
      ReadZmxFile(Ascii(TripletWith({{"FTYP 0 0 3 3 0 0 0", "FTYP 3 0 3 3 0 0 0"},
                                     {"YFLN 0 1.4E+1 2.0E+1 0", "YFLN 0 1 500 0"}})));
  EXPECT_FALSE(beyond.ok());
  EXPECT_EQ(beyond.error.rfind("the field, a real image height of 500, is reached by no chief ray: "
                               "the farthest reaches ",
                               0),
            0u)
      << beyond.error;
}

// The object-space numerical aperture, the object cone angle and the two F-numbers give the
// entrance pupil their definitions give: n sin(theta) and theta of the marginal ray from the
// axial object point (which meets the pupil plane, L away, at L tan(theta)); the focal length
// over the pupil's diameter at any conjugate; 1 / (2 n' u') of the paraxial marginal ray in
// image space.
TEST(ZmxFile, EachKindOfApertureGivesTheEntrancePupilOfItsDefinition) {
  struct Case {
    const char* what;
    std::string file;
    double pupilRadius;
  };
  const double f = TripletFocalLength();
  const Case cases[] = {
      // The ideal lens carries the stop: the pupil is on it, 150 from the object.
      {"NA 0.1", IdealLensWith("OBNA 1.0E-1 0\nYFLN 0 1\n", "150", "75"),
       150 * std::tan(std::asin(0.1))},
      {"NA 0.5", IdealLensWith("OBNA 0.5 0\nYFLN 0 1\n", "150", "75"),
       150 * std::tan(kDegree * 30)},
      {"cone 5 degrees", IdealLensWith("OBNA 5 1\nYFLN 0 1\n", "150", "75"),
       150 * std::tan(5 * kDegree)},
      // The working F-number: the marginal ray of height y on the lens runs to the image 75
      // behind it at the slope y / 75, so F/5 is y = 7.5 (and 5 for an object at infinity).
      {"working F/5 at 150", IdealLensWith("FNUM 5 1\nYFLN 0 1\n", "150", "75"), 7.5},
      {"working F/5 at infinity", IdealLensWith("FNUM 5 1\nYFLN 0 1\n", "INFINITY", "50"), 5},
      // The image-space F-number is the focal length over the pupil at every conjugate.
      {"F/5 at 150", IdealLensWith("FNUM 5 0\nYFLN 0 1\n", "150", "75"), 5},
      {"the triplet at F/4", TripletWith({{"ENPD 1.25E+1", "FNUM 4 0"}}), f / 8},
      {"the triplet at F/4 from 500",
       TripletWith({{"ENPD 1.25E+1", "FNUM 4 0"},
                    {"  DISZ INFINITY\n", "  DISZ 500\n"},
                    {"FTYP 0 0 3 3 0 0 0", "FTYP 1 0 3 3 0 0 0"}}),
       f / 8},
      // The triplet's stop inside it: the pupil is the stop's image, and the cone from the
      // object meets it at its own place.
      {"NA 0.01 to the triplet's stop",
       TripletWith({{"ENPD 1.25E+1", "OBNA 1.0E-2 0"},
                    {"  DISZ INFINITY\n", "  DISZ 500\n"},
                    {"FTYP 0 0 3 3 0 0 0", "FTYP 1 0 3 3 0 0 0"}}),
       0},
  };
  for (const Case& c : cases) {
    const LensRead read = ReadZmxFile(Ascii(c.file));
    ASSERT_TRUE(read.ok()) << c.what << ": " << read.error;
    LensSystem lens = *read.lens;
    WriteImage(lens, LocateImage(lens));
    const StopsAndPupils stops = ComputeStopsAndPupils(lens);
    double expected = c.pupilRadius;
    if (expected == 0) {
      const double distance = 500 + stops.entrancePupilPos;
      expected = distance * std::tan(std::asin(0.01));
    }
    EXPECT_NEAR(std::fabs(stops.entrancePupilRadius), expected, 1e-12 * expected) << c.what;
  }
  // A numerical aperture the object space cannot have, a cone of 90 degrees.
  EXPECT_EQ(ReadZmxFile(Ascii(IdealLensWith("OBNA 1 0\nYFLN 0 1\n", "150", "75"))).error,
            "the object-space numerical aperture (OBNA) 1 is not below the index of the object "
            "space, 1");
  EXPECT_EQ(ReadZmxFile(Ascii(IdealLensWith("OBNA 90 1\nYFLN 0 1\n", "150", "75"))).error,
            "the object cone angle (OBNA) 90 is not below 90 degrees");
}

// The vignetting factors of the other program are not this program's way: it cuts each beam at
// the openings.  A file with some says so; one with all of them 0 (as most files list them)
// has nothing to say.
TEST(ZmxFile, TheFilesVignettingFactorsAreLeftOutWithANote) {
  const std::string note =
      "the file's vignetting factors are not used: the program finds the vignetting from the "
      "openings";
  struct Case {
    const char* lines;
    bool noted;
  };
  const Case cases[] = {
      {"VDXN 0 0 0 0 0 0 0 0 0 0 0 0\nVDYN 0 0 0 0 0 0 0 0 0 0 0 0\n"
       "VCXN 0 0 0 0 0 0 0 0 0 0 0 0\nVCYN 0 0 0 0 0 0 0 0 0 0 0 0\nVANN 0 0 0 0 0 0 0 0 0 0 0 0\n",
       false},
      {"VDXN 0 0 0 0 0 0 0 0 0 0 0 0\nVDYN 0 0 0.12 0 0 0 0 0 0 0 0 0\n"
       "VCXN 0 0 0 0 0 0 0 0 0 0 0 0\nVCYN 0 0.1 0.2 0 0 0 0 0 0 0 0 0\n",
       true},
      {"VDX 0 0 0\nVDY 0 0 0\nVCX 0 0 0\nVCY 0 0 0.25\n", true},
      // A factor of a field slot that is not in use (the file uses three).
      {"VCYN 0 0 0 0.3 0 0 0 0 0 0 0 0\n", false},
  };
  for (const Case& c : cases) {
    const LensRead read = ReadZmxFile(
        Ascii(TripletWith({{"FWGN 1 1 1 1 1 1 1 1 1 1 1 1\n",
                            (std::string("FWGN 1 1 1 1 1 1 1 1 1 1 1 1\n") + c.lines).c_str()}})));
    ASSERT_TRUE(read.ok()) << c.lines << read.error;
    EXPECT_EQ(std::count(read.notes.begin(), read.notes.end(), note), c.noted ? 1 : 0) << c.lines;
    EXPECT_EQ(read.notes.size(), c.noted ? 3u : 2u) << c.lines;  // and the triplet's two
    if (c.noted) {
      EXPECT_EQ(read.notes.back(), note) << c.lines;  // after what was changed
    }
    EXPECT_EQ(*read.lens, *ReadZmxFile(Ascii(kCookeTriplet)).lens) << c.lines;
  }
}

// The numbers beside a glass name on a GLAS line are the glass only where the line marks a
// model glass: the name ___BLANK, or the model solve (1).  Beside a fixed name (0) they are
// what the other program had for it: the catalogue's values, or placeholders (1.5 and 40)
// where it did not know the glass.
TEST(ZmxFile, TheNumbersOfAGlasLineAreAGlassOnlyWhereTheLineSaysModel) {
  struct Case {
    const char* glas;  // surface 3's glass line
    double nd, vd;     // what the gap gets (0: refused)
    const char* message;
  };
  const Case cases[] = {
      {"GLAS XG-77 1 0 1.6727 32.17", 1.6727, 32.17,
       "surface 3: glass XG-77 is not in the catalogue; the file's model values nd 1.6727, V "
       "32.17 are used"},
      {"GLAS ___BLANK 1 0 1.7 30", 1.7, 30, nullptr},
      // Picked up from surface 1: the file holds that surface's model values.
      {"GLAS ___BLANK 2 1 1.691 54.71", 1.691, 54.71, nullptr},
      {"GLAS XG-77 0 0 1.5 40", 0, 0, "surface 3: glass XG-77 is not in the catalogue"},
      {"GLAS XG-77 2 1 1.691 54.71", 0, 0, "surface 3: glass XG-77 is not in the catalogue"},
      // Fixed values beside an older name are the catalogue's: the successor's formula.
      {"GLAS BK7 0 0 1.5168 64.17", reference::Index(reference::kNBk7, reference::kLineD),
       reference::AbbeValue(reference::kNBk7),
       "surface 3: glass BK7 is not in the catalogue; read as its lead-free successor N-BK7 "
       "(SCHOTT)"},
  };
  for (const Case& c : cases) {
    const LensRead read =
        ReadZmxFile(Ascii(TripletWith({{"GLAS N-SF5 1 0 1.67271 32.25", c.glas}})));
    if (c.nd == 0) {
      EXPECT_FALSE(read.ok()) << c.glas;
      EXPECT_EQ(read.error.rfind(c.message, 0), 0u) << read.error;
      continue;
    }
    ASSERT_TRUE(read.ok()) << c.glas << ": " << read.error;
    EXPECT_NEAR(read.lens->nd[3], c.nd, 1e-12) << c.glas;
    EXPECT_NEAR(read.lens->abbe[3], c.vd, 1e-9) << c.glas;
    EXPECT_EQ(read.notes.size(), c.message ? 3u : 2u) << c.glas;
    if (c.message) {
      EXPECT_TRUE(HasNote(read, c.message)) << c.glas;
    }
  }
  const LensRead placeholder =
      ReadZmxFile(Ascii(TripletWith({{"GLAS N-SF5 1 0 1.67271 32.25", "GLAS XG-77 0 0 1.5 40"}})));
  EXPECT_TRUE(placeholder.error.ends_with(
      ", and the nd 1.5 and V 40 beside it are not a model glass (the GLAS line's solve type is "
      "0, not 1)"))
      << placeholder.error;
}

struct Refusal {
  const char* replaced;     // a line of kCookeTriplet (empty: none) ...
  const char* replacement;  // ... and what takes its place
  const char* error;        // the start of the message
};

TEST(ZmxFile, RefusesWhatTheProgramCannotModelNamingTheSurface) {
  const Refusal refusals[] = {
      {"  CURV 1.152618172178103E-2 0 0 0 0 \"\"\n",
       "  TYPE QTYPEASP\n  CURV 1.152618172178103E-2 0 0 0 0 \"\"\n  PARM 2 1.0E-5\n",
       "surface 5 is of type QTYPEASP (a Q-type asphere): the program models spherical, conic "
       "and even aspheric surfaces only"},
      {"SURF 2\n  TYPE STANDARD\n", "SURF 2\n  TYPE COORDBRK\n",
       "surface 2 is of type COORDBRK (a coordinate break: a tilt or decentre of what follows): "
       "the program models centred systems only"},
      {"SURF 2\n  TYPE STANDARD\n", "SURF 2\n  TYPE TILTSURF\n",
       "surface 2 is of type TILTSURF (a tilted surface): the program models centred systems "
       "only"},
      {"SURF 2\n  TYPE STANDARD\n", "SURF 2\n  TYPE IRREGULA\n",
       "surface 2 is of type IRREGULA (an irregular surface, decentred and tilted): the program "
       "models centred systems only"},
      {"SURF 4\n  TYPE STANDARD\n", "SURF 4\n  TYPE TOROIDAL\n",
       "surface 4 is of type TOROIDAL (a toroidal surface): the program models spherical, conic "
       "and even aspheric surfaces only"},
      {"SURF 6\n  TYPE STANDARD\n", "SURF 6\n  TYPE DGRATING\n",
       "surface 6 is of type DGRATING (a diffraction grating): the program models refracting "
       "surfaces only, no diffracting ones"},
      {"SURF 1\n  TYPE STANDARD\n", "SURF 1\n  TYPE GRINSUR1\n",
       "surface 1 is of type GRINSUR1 (a gradient-index surface)"},
      {"SURF 1\n  TYPE STANDARD\n", "SURF 1\n  TYPE WHATEVER\n",
       "surface 1 is of type WHATEVER (a surface type the program does not know)"},
      // Openings a centred system cannot have: an annulus, one off the axis, one of another
      // shape (as the ray-optics and Optiland test files have them).
      // Openings a centred system cannot have: one off the axis, one of another shape (as the
      // ray-optics and Optiland test files have them).
      {"  DIAM 8.5 1 0 0 1 \"\"\n", "  DIAM 8.5 1 0 0 1 \"\"\n  CLAP 0 8.5 0\n  OBDC 0 -3.5\n",
       "surface 5 has a decentred aperture (OBDC 0 -3.5): the program models centred systems "
       "only"},
      {"  DIAM 8.5 1 0 0 1 \"\"\n", "  DIAM 8.5 1 0 0 1 \"\"\n  SQAP 8 4 0\n",
       "surface 5 has a rectangular aperture (SQAP): the program models circular openings about "
       "the axis only"},
      {"  DIAM 8.5 1 0 0 1 \"\"\n", "  DIAM 8.5 1 0 0 1 \"\"\n  ELAP 8 4 0\n",
       "surface 5 has an elliptical aperture (ELAP): the program models circular openings about "
       "the axis only"},
      {"MODE SEQ\n", "MODE NSC\n", "the file is not a sequential system (MODE NSC)"},
      {"  GLAS N-LAK9 1 0 1.691 54.71 0 0 0 0 0 0\n  DIAM 1.0E+1", "  GLAS NOSUCH7\n  DIAM 1.0E+1",
       "surface 1: glass NOSUCH7 is not in the catalogue"},
      {"ENPD 1.25E+1\n", "", "the file gives no aperture"},
      {"ENPD 1.25E+1\n", "OBNA 1.0E-1 0\n",
       "the aperture is an object-space numerical aperture (OBNA), which an object at infinity "
       "does not have"},
      {"ENPD 1.25E+1\n", "OBNA 5 1\n",
       "the aperture is an object cone angle (OBNA with 1), which an object at infinity does "
       "not have"},
      {"FTYP 0 0 3 3 0 0 0\n", "FTYP 4 0 3 3 0 0 0\n",
       "the field is given in a way the program does not know (FTYP 4): it takes field angles, "
       "object heights and paraxial or real image heights"},
      {"SURF 4\n", "SURF 5\n", "line 52: SURF 5 where surface 4 should follow"},
      {"  DISZ 4.12365E+1\n", "  DISZ 4.12x65E+1\n",
       "line 69: DISZ value 4.12x65E+1 is not a number"},
  };
  for (const Refusal& r : refusals) {
    std::string text = kCookeTriplet;
    const size_t at = text.find(r.replaced);
    ASSERT_NE(at, std::string::npos) << r.replaced;
    text.replace(at, std::string(r.replaced).size(), r.replacement);
    for (const std::vector<uint8_t>& bytes : {Ascii(text), Utf16(text, true)}) {
      const LensRead read = ReadAnyLensFile(bytes);
      EXPECT_FALSE(read.lens.has_value()) << r.error;
      EXPECT_EQ(read.error.substr(0, std::string(r.error).size()), r.error) << read.error;
    }
  }
}

// A file cut short is told by its structure, not by a missing line end.
TEST(ZmxFile, RefusesAFileCutInTheMiddle) {
  const std::string whole = kCookeTriplet;
  // Cut inside "  CURV -4.08897..." of the stop: the surface has begun and has no thickness.
  for (const std::string& part :
       {whole.substr(0, whole.find("-4.0889761") + 4), whole.substr(0, whole.find("  DISZ 0\n"))}) {
    const std::string surface = part.find("SURF 7") == std::string::npos ? "3" : "7";
    for (const std::vector<uint8_t>& bytes : {Ascii(part), Utf16(part, true)}) {
      const LensRead read = ReadAnyLensFile(bytes);
      EXPECT_FALSE(read.ok());
      EXPECT_EQ(read.error,
                "surface " + surface + " has no thickness (DISZ): the file is incomplete");
    }
  }
  // Cut at a line end after a lens surface: what is left looks like a shorter system, but its
  // last surface has a glass or a distance after it, as no image has.
  for (const char* end : {"SURF 3\n", "SURF 4\n"}) {
    const std::string shorter = whole.substr(0, whole.find(end));
    const LensRead read = ReadZmxFile(Ascii(shorter));
    EXPECT_FALSE(read.ok());
    EXPECT_NE(read.error.find(", the last in the file, has a glass or thickness after it"),
              std::string::npos)
        << read.error;
  }
  // Cut before the first surface.
  EXPECT_EQ(ReadZmxFile(Ascii(whole.substr(0, whole.find("SURF 0")))).error,
            "the file holds no surfaces (SURF)");
  // A UTF-16 file cut between the two bytes of a character, or between the two halves of a
  // character beyond the 16-bit range (here in the name).
  std::vector<uint8_t> odd = Utf16(whole, true);
  odd.resize(odd.size() / 2 | 1);
  EXPECT_EQ(ReadAnyLensFile(odd).error, "the file ends in the middle of a character");
  std::vector<uint8_t> halfPair = Utf16(whole.substr(0, whole.find("\nPFIL")), true);
  halfPair.insert(halfPair.end(), {0x3D, 0xD8});  // the first half of U+1F52D, a telescope
  EXPECT_EQ(DetectFormat(halfPair), LensFileFormat::kZmx);
  EXPECT_EQ(ReadAnyLensFile(halfPair).error, "the file ends in the middle of a character");
}

// Files of open libraries often end without a line end, here after the image's "DISZ 0.".  They
// are whole and read as such, and a surface the program cannot model in one is named as the
// reason for refusing it, also when the file is cut as well.
TEST(ZmxFile, ALastLineWithoutItsLineEndIsRead) {
  const std::string whole = kCookeTriplet;
  const std::string unended =
      whole.substr(0, whole.find("  DISZ 0\n")) + "  DIAM 1.82E+1 0 0 0 1 \"\"\n  DISZ 0.";
  const LensSystem expected = *ReadZmxFile(Ascii(whole)).lens;
  for (const std::vector<uint8_t>& bytes : Encodings(unended)) {
    const LensRead read = ReadAnyLensFile(bytes);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(*read.lens, expected);
  }
  // Cut inside the last line, after the lens data: nothing the program reads is lost.
  const LensRead cutTail = ReadZmxFile(Ascii(whole.substr(0, whole.size() - 5)));
  ASSERT_TRUE(cutTail.ok()) << cutTail.error;
  EXPECT_EQ(*cutTail.lens, expected);

  std::string toroidal = unended;
  toroidal.replace(toroidal.find("SURF 5\n  TYPE STANDARD"), 23, "SURF 5\n  TYPE TOROIDAL");
  const std::string reason =
      "surface 5 is of type TOROIDAL (a toroidal surface): the program models spherical, conic "
      "and even aspheric surfaces only";
  std::vector<uint8_t> cutCharacter = Utf16(toroidal, false);
  cutCharacter.pop_back();
  std::vector<uint8_t> cutSurface = Ascii(toroidal.substr(0, toroidal.find("SURF 6") + 3));
  for (const std::vector<uint8_t>& bytes :
       {Ascii(toroidal), Utf16(toroidal, true), cutCharacter, cutSurface}) {
    EXPECT_EQ(ReadAnyLensFile(bytes).error, reason);
  }
}

// Every sample system written as .zmx and read back: the same lens, nothing adjusted.
TEST(ZmxFile, EverySampleSurvivesTheRoundTripThroughZmx) {
  for (const std::string& file : SampleFiles()) {
    const LensSystem original = LoadSample(file);
    const LensFileBytes written = WriteLensFile(original, LensFileFormat::kZmx);
    ASSERT_TRUE(written.bytes.has_value()) << file << ": " << written.error;
    EXPECT_EQ(DetectFormat(*written.bytes), LensFileFormat::kZmx);
    const LensRead read = ReadAnyLensFile(*written.bytes);
    ASSERT_TRUE(read.ok()) << file << ": " << read.error;
    EXPECT_TRUE(read.notes.empty()) << file << ": " << read.notes.front();
    ExpectSameLens(original, *read.lens, 1e-12, file);
    std::string error;
    EXPECT_EQ(EncodeSystem(*read.lens, error), ReadBytes(ExamplesFolder() / file)) << file;
  }
}

// convert a.zmx b.zmx, again and again: after the first trip, which turns the file's numbers
// into the program's, every file is the same.  The stop's clear radius was worked out of the
// pupil each time, and the entrance pupil diameter written from it again moved in its last
// digit with every trip.
TEST(ZmxFile, EveryTripAfterTheFirstWritesTheSameFile) {
  struct Start {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Start starts[] = {
      {"the triplet .zmx", Ascii(kCookeTriplet)},
      {"the achromat .zmx", Ascii(kAchromat)},
      {"cooke-triplet.lens", ReadBytes(ExamplesFolder() / "cooke-triplet.lens")},
      {"two-lens-relay.lens", ReadBytes(ExamplesFolder() / "two-lens-relay.lens")},
  };
  for (const Start& start : starts) {
    std::vector<uint8_t> bytes = start.bytes;
    std::vector<uint8_t> first;
    for (int trip = 1; trip <= 12; ++trip) {
      const LensRead read = ReadAnyLensFile(bytes);
      ASSERT_TRUE(read.ok()) << start.name << ", trip " << trip << ": " << read.error;
      bytes = *WriteLensFile(*read.lens, LensFileFormat::kZmx).bytes;
      if (trip == 1) first = bytes;
      ASSERT_EQ(std::string(bytes.begin(), bytes.end()), std::string(first.begin(), first.end()))
          << start.name << ", trip " << trip;
    }
  }
}

TEST(ZmxFile, WritesWhatOtherProgramsExpect) {
  // The triplet of examples/cooke-triplet.txt names its glasses: they go out by name, with
  // their maker in GCAT; at F, d and C the wavelengths are the three lines as ever.
  const LensRead typed = ReadAnyLensFile(ReadBytes(ExamplesFolder() / "cooke-triplet.txt"));
  ASSERT_TRUE(typed.ok()) << typed.error;
  std::string error;
  const std::string text = *WriteZmxFile(*typed.lens, error);
  for (const char* line :
       {"MODE SEQ\n", "UNIT MM", "ENPD 12.5", "GCAT SCHOTT\n", "FTYP 0 0 3 3 0 0 0\n",
        "WAVM 1 0.4861327 1\nWAVM 2 0.5875618 1\nWAVM 3 0.6562725 1\nPWAV 2\n",
        "SURF 3\n  STOP\n  TYPE STANDARD\n", "  GLAS N-LAK9 0 0 1.69100", "  DISZ INFINITY\n",
        "SURF 7\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // The system file holds the glasses as model glasses (N-LAK9's catalogue nd and V, as
  // six-byte reals): they go out as model glasses, which no other program reads as the real
  // N-LAK9.
  const std::string models = *WriteZmxFile(LoadSample("cooke-triplet.lens"), error);
  EXPECT_NE(models.find("  GLAS ___BLANK 1 0 1.691000000000713 54.710000000020955 "),
            std::string::npos)
      << models;
  EXPECT_EQ(models.find("GCAT"), std::string::npos) << models;
  EXPECT_EQ(models.find("N-LAK9"), std::string::npos) << models;
  // A thin lens goes out as an ideal (PARAXIAL) surface with its focal length.
  const std::string thin = *WriteZmxFile(LoadSample("thin-lens.lens"), error);
  EXPECT_NE(thin.find("TYPE PARAXIAL\n"), std::string::npos) << thin;
  EXPECT_NE(thin.find("PARM 1 99.99999999"), std::string::npos) << thin;
}

TEST(LensFile, RecognisesEachFormatByItsContent) {
  const std::vector<uint8_t> system = ReadBytes(ExamplesFolder() / "cooke-triplet.lens");
  EXPECT_EQ(DetectFormat(system), LensFileFormat::kSystemFile);
  const LensRead read = ReadAnyLensFile(system);
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(*read.lens, LoadSample("cooke-triplet.lens"));
  // A system file one record short is no system file.
  const std::vector<uint8_t> shorter(system.begin(), system.end() - 6);
  EXPECT_NE(DetectFormat(shorter), LensFileFormat::kSystemFile);
  EXPECT_EQ(DetectFormat(Ascii("# a prescription\nobject inf field 5\n")),
            LensFileFormat::kTextPrescription);
  EXPECT_EQ(DetectFormat(Ascii("VERS 1\n")), LensFileFormat::kZmx);
  EXPECT_EQ(DetectFormat(Ascii("Dear lens designer,\n")), LensFileFormat::kUnknown);
  EXPECT_EQ(DetectFormat({}), LensFileFormat::kUnknown);
  EXPECT_EQ(ReadAnyLensFile(Ascii("Dear lens designer,\n")).error,
            "the file is neither a system file, a text prescription nor a .zmx lens file");
  EXPECT_EQ(FormatForFileName("triplet.TXT"), LensFileFormat::kTextPrescription);
  EXPECT_EQ(FormatForFileName("triplet.zmx"), LensFileFormat::kZmx);
  EXPECT_EQ(FormatForFileName("triplet.lens"), LensFileFormat::kSystemFile);
  EXPECT_EQ(FormatForFileName(".zmx"), LensFileFormat::kSystemFile);
}

TEST(LensFile, WritesEachFormatThatReadsBackAsTheSameLens) {
  const LensSystem lens = LoadSample("two-lens-relay.lens");
  for (LensFileFormat format :
       {LensFileFormat::kSystemFile, LensFileFormat::kTextPrescription, LensFileFormat::kZmx}) {
    const LensFileBytes written = WriteLensFile(lens, format);
    ASSERT_TRUE(written.bytes.has_value()) << FormatName(format) << ": " << written.error;
    EXPECT_EQ(DetectFormat(*written.bytes), format);
    const LensRead read = ReadAnyLensFile(*written.bytes);
    ASSERT_TRUE(read.ok()) << FormatName(format) << ": " << read.error;
    ExpectSameLens(lens, *read.lens, 1e-12, std::string(FormatName(format)));
  }
  EXPECT_FALSE(WriteLensFile(lens, LensFileFormat::kUnknown).bytes.has_value());
}

}  // namespace
}  // namespace lumivane
