// The wave-optics menu and its tables on the in-memory console: the menu and its values, the
// prompts with their refusals and Esc, the systems the analyses refuse, and the tables shown,
// paged and printed with the numbers of the analyses themselves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/files/system_file.h"
#include "core/lens/lens_builder.h"
#include "core/plot/wave_pictures.h"
#include "core/text/number_format.h"
#include "core/wave/field_figures.h"
#include "core/wave/mtf.h"
#include "core/wave/opd_fan.h"
#include "core/wave/psf.h"
#include "platform/memory_console.h"
#include "sample_lenses.h"
#include "screen_fixture.h"
#include "screens/wave/wave_screens.h"
#include "wave/wave_lenses.h"

namespace lumivane {
namespace {

using testing_samples::LoadSample;

LensSystem Cooke() { return LoadSample("cooke-triplet.lens"); }

// The whitespace-separated numbers of a line.
std::vector<double> Numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> numbers;
  for (std::string token; in >> token;) numbers.push_back(std::stod(token));
  return numbers;
}

class WaveScreenTest : public ScreenTest {
 protected:
  // Runs the menu; the script ends with a screen still open (at a printer question, say).
  void RunUntilScriptEnds() { EXPECT_THROW(WaveOpticsMenu(session), ScriptExhausted); }
  void RunToTheEnd() {
    WaveOpticsMenu(session);
    EXPECT_EQ(console.KeysLeft(), 0u);
  }
};

TEST_F(WaveScreenTest, TheMenuShowsItsItemsAndTheCurrentValues) {
  console.Type("q");
  RunToTheEnd();
  EXPECT_EQ(RowText(1), "WAVE OPTICS");
  for (int item = 1; item <= waveOpticsMenu.count; ++item)
    EXPECT_EQ(At(20, MenuRow(item), static_cast<int>(waveOpticsMenu.items[item - 1].size())),
              waveOpticsMenu.items[item - 1]);
  EXPECT_EQ(At(54, MenuRow(1), 13), "     0.000000");
  EXPECT_EQ(At(54, MenuRow(2), 13), "       middle");
  EXPECT_EQ(At(54, MenuRow(3), 13), "           64");
  EXPECT_EQ(At(54, MenuRow(4), 13), "           mm");
  EXPECT_EQ(At(54, MenuRow(5), 13), "          off");
  // Each key letter chooses its own item.
  for (int item = 1; item <= waveOpticsMenu.count; ++item)
    EXPECT_EQ(waveOpticsMenu.Keys().find(waveOpticsMenu.Keys()[item - 1]),
              static_cast<size_t>(item - 1));
}

TEST_F(WaveScreenTest, TypedValuesAreKeptAndShown) {
  console.Type("f").Line("0.7");
  console.Type("w").Line("s");
  console.Type("g").Line("128");
  console.Type("u").Line("in");
  console.Type("c");
  console.Type("q");
  RunToTheEnd();
  EXPECT_EQ(At(54, MenuRow(1), 13), "     0.700000");
  EXPECT_EQ(At(54, MenuRow(2), 13), "        short");
  EXPECT_EQ(At(54, MenuRow(3), 13), "          128");
  EXPECT_EQ(At(54, MenuRow(4), 13), "           in");
  EXPECT_EQ(At(54, MenuRow(5), 13), "           on");
  const WaveSettings settings = SettingsOf(session.wave);
  EXPECT_EQ(settings.fieldFraction, 0.7);
  EXPECT_EQ(settings.band, WavelengthBand::kShort);
  EXPECT_EQ(settings.gridSize, 128);
  EXPECT_EQ(settings.unit, LengthUnit::kInch);
  EXPECT_TRUE(session.wave.polychromatic);
  // The second visit keeps them.
  console.Type("cq");
  RunToTheEnd();
  EXPECT_EQ(At(54, MenuRow(3), 13), "          128");
  EXPECT_FALSE(session.wave.polychromatic);
}

// A value out of range is refused on row 22 and asked for again; the first good one is kept.
TEST_F(WaveScreenTest, ValuesOutOfRangeAreRefusedAndAskedAgain) {
  struct Case {
    const char* key;
    std::vector<const char*> answers;  // the refused ones, then the accepted one
    const char* refusal;
    int item;
    const char* shown;
  };
  const Case cases[] = {
      {"f", {"1.5", "-0.1", "1"}, "THE RELATIVE FIELD MUST BE FROM 0 TO 1", 1, "     1.000000"},
      {"g", {"3", "1025", "4"}, "THE GRID SIZE MUST BE FROM 4 TO 1024", 3, "            4"},
      {"w", {"x", "L"}, "INPUT SINGLE LETTER:  's', 'm', or 'l'", 2, "         long"},
      {"u", {"km", "cm"}, "INPUT:  'mm', 'cm', or 'in'", 4, "           cm"},
  };
  for (const Case& c : cases) {
    MemoryConsole console;
    MemoryPrinter printer;
    Session session{console, printer};
    console.Type(c.key);
    for (size_t k = 0; k + 1 < c.answers.size(); ++k) console.Line(c.answers[k]);
    // The script stops at the question asked again, the refusal on the screen.
    EXPECT_THROW(WaveOpticsMenu(session), ScriptExhausted) << c.key;
    EXPECT_EQ(console.TextAt(1, 22, static_cast<int>(std::string(c.refusal).size())), c.refusal)
        << c.key;
    // The whole dialogue again, to its end.
    console.Type(c.key);
    for (const char* answer : c.answers) console.Line(answer);
    console.Type("q");
    WaveOpticsMenu(session);
    EXPECT_EQ(console.TextAt(54, MenuRow(c.item), 13), c.shown) << c.key;
  }
}

TEST_F(WaveScreenTest, EscAtAPromptLeavesTheValue) {
  console.Type("f").Line("0.5").Type("g").Line("32");
  for (const char* key : {"f", "w", "g", "u"}) console.Type(key).Key(kEscapeKey);
  // Esc after part of a number is typed leaves it too.
  console.Type("f").Type("0.9").Key(kEscapeKey);
  console.Type("q");
  RunToTheEnd();
  EXPECT_EQ(session.wave.fieldFraction, 0.5);
  EXPECT_EQ(session.wave.gridSize, 32);
  EXPECT_EQ(session.wave.band, WavelengthBand::kMiddle);
  EXPECT_EQ(session.wave.unit, LengthUnit::kMillimetre);
  EXPECT_EQ(At(54, MenuRow(1), 13), "     0.500000");
}

// Systems no wave analysis can be made of: each says why on row 22 under the analysis' title
// and waits for a key; nothing is left to draw.
TEST(WaveScreens, RefusedSystemsSayWhy) {
  struct Case {
    const char* name;
    LensSystem lens;
    const char* keys;  // the analysis chosen, after any settings
    const char* title;
    const char* reason;
  };
  LensSystem zeroIndex = MakeLens(1e10, 0.05, {{0.02, 4, 10, 1.5, 60}, {-0.02, 0, 10}});
  SetGlass(zeroIndex, 1, 0, zeroIndex.abbe[1]);
  const Case cases[] = {
      {"no surface", LensSystem{}, "m", "MODULATION TRANSFER FUNCTION",
       "THE SYSTEM HAS NO LENS SURFACE"},
      {"zero index", zeroIndex, "o", "OPTICAL PATH DIFFERENCE FAN",
       "THE INDEX AFTER SURFACE 1 IS ZERO"},
      // Two thin lenses of focal lengths 100 and 50, 150 apart: a telescope.
      {"afocal", MakeLens(1e10, 0.05, {{0.01, 150, 10}, {0.02, 0, 10}}), "p", "WAVEFRONT",
       "THE IMAGE IS AT INFINITY: AN AFOCAL SYSTEM HAS NO IMAGE PLANE"},
      // A steep back surface of radius 2 that the chief ray of the full field, through the
      // stop on the flat front, reaches 3 from the axis: it misses the sphere.
      {"chief ray", MakeLens(1e10, 0.5, {{0, 10, 1, 1.5, 60}, {-0.5, 0, 2}}), "f1\rm",
       "MODULATION TRANSFER FUNCTION", "THE CHIEF RAY MISSED SURFACE 2"},
  };
  for (const Case& c : cases) {
    MemoryConsole console;
    MemoryPrinter printer;
    Session session{console, printer};
    session.lens = c.lens;
    console.Type(c.keys);
    EXPECT_THROW(WaveOpticsMenu(session), ScriptExhausted) << c.name;
    EXPECT_EQ(console.TextAt(1, 1, static_cast<int>(std::string(c.title).size())), c.title)
        << c.name;
    EXPECT_EQ(console.TextAt(1, 22, static_cast<int>(std::string(c.reason).size())), c.reason)
        << c.name;
    EXPECT_EQ(console.TextAt(1, 23, 23), "Hit any key to continue") << c.name;
    EXPECT_TRUE(WavePicturesOf(session.wave.last, {}).empty()) << c.name;
    console.Type(" q");
    WaveOpticsMenu(session);
    EXPECT_EQ(console.KeysLeft(), 0u) << c.name;
    EXPECT_TRUE(printer.lines.empty()) << c.name;
  }
}

// The MTF of the Cooke triplet on a 32-point grid, shown and printed: its rows are the
// numbers ComputeMtf gives at the same settings, each to the decimals the table shows.
// The text of row `row` of the picture on the screen.
std::string PictureRowText(const MemoryConsole& console, int row) {
  std::string text;
  for (const PictureCell& cell : (*console.ShownPicture())[row - 1]) text += cell.glyph;
  return text;
}

// F2 at the printer question of the OPD fan draws the tangential fan, F2 again the sagittal one
// and again the tangential; any other key gives the table and its question back.
TEST_F(WaveScreenTest, F2ShowsTheFansInTurnAndAKeyGivesTheTableBack) {
  session.lens = Cooke();
  console.SetUnicode(true);
  console.Type("f").Line("0.7").Type("o").Type(" ");  // the table's two pages
  console.Extended(kF2Code);
  RunUntilScriptEnds();
  const std::string table = console.Text();
  ASSERT_TRUE(console.ShownPicture());
  EXPECT_NE(PictureRowText(console, 1).find("Tangential OPD fan"), std::string::npos);
  EXPECT_NE(PictureRowText(console, 25).find("F2: next picture"), std::string::npos);

  console.Type("o").Type(" ").Extended(kF2Code).Extended(kF2Code);
  RunUntilScriptEnds();
  EXPECT_NE(PictureRowText(console, 1).find("Sagittal OPD fan"), std::string::npos);

  console.Type("o").Type(" ").Extended(kF2Code).Extended(kF2Code).Extended(kF2Code).Type("x");
  RunUntilScriptEnds();
  EXPECT_FALSE(console.ShownPicture());
  EXPECT_EQ(console.Text(), table);
  EXPECT_EQ(RowText(23).substr(0, 29), "Send OPD fan data to printer?");
}

// The screens name the bands by the system's own wavelengths: the table's settings and heads,
// and the legend of its picture.
TEST_F(WaveScreenTest, TheFansOfASystemOffTheFraunhoferLinesNameItsWavelengths) {
  session.lens = Cooke();
  ASSERT_TRUE(SetWavelengths(session.lens, {450, 550, 650}));
  console.SetUnicode(true);
  console.Type("g").Line("16").Type("o");
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(2), "450.0, 550.0, 650.0 nm, field 0.00, lengths in mm");
  EXPECT_EQ(RowText(4),
            "  Pupil    tan 450    tan 550    tan 650    sag 450    sag 550    sag 650");

  console.Type("o").Type(" ").Extended(kF2Code);
  RunUntilScriptEnds();
  ASSERT_TRUE(console.ShownPicture());
  std::string picture;
  for (int row = 1; row <= 25; ++row) picture += PictureRowText(console, row) + "\n";
  for (const char* label : {"450.0 nm", "550.0 nm", "650.0 nm"})
    EXPECT_NE(picture.find(label), std::string::npos) << label << " in\n" << picture;
  for (const char* label : {"F 486.1", "d 587.6", "C 656.3"})
    EXPECT_EQ(picture.find(label), std::string::npos) << label;
}

TEST_F(WaveScreenTest, AnMtfRunShowsItsTableAndPrintsIt) {
  session.lens = Cooke();
  console.Type("f").Line("0.5").Type("g").Line("32").Type("m");
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(1), "MODULATION TRANSFER FUNCTION");
  EXPECT_EQ(RowText(2), "d 587.6 nm, field 0.50, lengths in mm");
  EXPECT_EQ(RowText(23), "Hit any key to continue");

  WaveSettings settings;
  settings.fieldFraction = 0.5;
  settings.gridSize = 32;
  const ModulationTransfer mtf = ComputeMtf(ImageSystem(Cooke()), settings);
  // f/4 at 587.6 nm: a cutoff of 425.5 cycles/mm paraxially; half way out the real rays'
  // f-numbers give each direction its own, the larger of them a little below the paraxial
  // one, so steps of 20 up to 420, 22 rows on two pages, each the curves read off
  // at its frequency, the two directions' diffraction limits in the last two columns.
  ASSERT_GT(mtf.cutoffFrequency, 420);
  ASSERT_LT(mtf.cutoffFrequency, 425.5);
  ASSERT_TRUE(CutoffsDiffer(mtf));
  auto expectRow = [&](const std::string& line, int k) {
    const std::vector<double> numbers = Numbers(line);
    ASSERT_EQ(numbers.size(), 5u) << line;
    const MtfSample sample = SampleMtf(mtf, 20.0 * k);
    EXPECT_EQ(numbers[0], 20.0 * k) << line;
    EXPECT_NEAR(numbers[1], sample.tangential, 0.5e-6 + 1e-12) << k;
    EXPECT_NEAR(numbers[2], sample.sagittal, 0.5e-6 + 1e-12) << k;
    EXPECT_NEAR(numbers[3], sample.diffractionLimit, 0.5e-6 + 1e-12) << k;
    EXPECT_NEAR(numbers[4], sample.sagittalDiffractionLimit, 0.5e-6 + 1e-12) << k;
  };
  for (int k = 0; k < 16; ++k) expectRow(RowText(6 + k), k);
  EXPECT_EQ(Numbers(RowText(6))[1], 1.0);

  // The menu keeps its settings: the same analysis again, to its second page.
  console.Type("m ");
  RunUntilScriptEnds();
  for (int k = 16; k < 22; ++k) expectRow(RowText(6 + k - 16), k);
  EXPECT_EQ(RowText(6 + 6), "");
  EXPECT_EQ(session.wave.last.analysis, WaveAnalysis::kMtf);
  const std::vector<Picture> pictures = WavePicturesOf(session.wave.last, {"cooke"});
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].title, "MTF");

  console.Type("m y").Type("q");
  RunToTheEnd();
  // The printer check's empty line, then title, settings, blank, note, heads, blank, 22 rows
  // and two blank lines.
  ASSERT_EQ(printer.lines.size(), 1u + 3 + 3 + 22 + 2);
  EXPECT_EQ(printer.lines[1], "     MODULATION TRANSFER FUNCTION");
  EXPECT_EQ(printer.lines[2], "     d 587.6 nm, field 0.50, lengths in mm");
  EXPECT_NE(printer.lines[4].find("Cutoff frequency " + Fixed(mtf.tangentialCutoff, 1, 3) + " T, " +
                                  Fixed(mtf.sagittalCutoff, 1, 3) + " S cycles/mm"),
            std::string::npos);
  for (int k = 0; k < 22; ++k) {
    ASSERT_EQ(printer.lines[7 + k].substr(0, 5), "     ");
    expectRow(printer.lines[7 + k].substr(5), k);
  }
  EXPECT_EQ(printer.lines[29], "");
  EXPECT_EQ(printer.lines[30], "");
}

// The polychromatic MTF is ComputePolychromaticMtf's, and says so.
TEST_F(WaveScreenTest, APolychromaticMtfNamesItsWavelengths) {
  session.lens = Cooke();
  console.Type("g").Line("16").Type("c").Type("m");
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(2), "F, d, C weighted equally, field 0.00, lengths in mm");
  WaveSettings settings;
  settings.gridSize = 16;
  const ModulationTransfer mtf = ComputePolychromaticMtf(ImageSystem(Cooke()), settings);
  // Up to the F cutoff of 514 cycles/mm in steps of 20 (the real marginal ray's f-number a
  // fifth of a percent from the paraxial f/4).
  ASSERT_NEAR(mtf.cutoffFrequency, 514.2, 0.005 * 514.2);
  for (int k = 0; k < 16; ++k) {
    const std::vector<double> numbers = Numbers(RowText(6 + k));
    ASSERT_EQ(numbers.size(), 4u);
    EXPECT_EQ(numbers[0], 20.0 * k);
    EXPECT_NEAR(numbers[1], SampleMtf(mtf, 20.0 * k).tangential, 0.5e-6 + 1e-12) << k;
  }
}

// With the polychromatic option the PSF after the wavefront is that of the three wavelengths,
// and says so; the wavefront keeps its own wavelength's Strehl ratio.
TEST_F(WaveScreenTest, APolychromaticPsfFollowsTheWavefront) {
  session.lens = Cooke();
  console.Type("g").Line("16").Type("c").Type("p");
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(1), "WAVEFRONT");
  EXPECT_EQ(RowText(2), "d 587.6 nm, field 0.00, lengths in mm");
  WaveSettings settings;
  settings.gridSize = 16;
  const WavefrontMap map = ComputeWavefrontMap(ImageSystem(Cooke()), settings);
  EXPECT_NEAR(Numbers(At(35, 8, 13))[0], ComputePsf(map).strehlRatio, 0.5e-6);
  console.Type("p n");
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(1), "POINT SPREAD FUNCTION");
  EXPECT_EQ(RowText(2), "F, d, C weighted equally, field 0.00, lengths in mm");
  const PointSpreadFunction poly = ComputePolychromaticPsf(ImageSystem(Cooke()), settings);
  EXPECT_NEAR(Numbers(At(35, 6, 13))[0], poly.strehlRatio, 0.5e-6);
  EXPECT_NE(poly.strehlRatio, ComputePsf(map).strehlRatio);
  const std::vector<Picture> pictures = WavePicturesOf(session.wave.last, {});
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].title, "Polychromatic point spread function");
  console.Type("p nnq");
  RunToTheEnd();
}

// The wavefront and then its PSF, each with its printer question and its picture.
TEST_F(WaveScreenTest, TheWavefrontAndItsPsfInTurn) {
  session.lens = Cooke();
  console.Type("f").Line("0.7").Type("g").Line("32").Type("u").Line("cm").Type("p");
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(1), "WAVEFRONT");
  EXPECT_EQ(RowText(2), "d 587.6 nm, field 0.70, lengths in cm");
  WaveSettings settings;
  settings.fieldFraction = 0.7;
  settings.gridSize = 32;
  settings.unit = LengthUnit::kCentimetre;
  const WavefrontMap map = ComputeWavefrontMap(ImageSystem(Cooke()), settings);
  EXPECT_EQ(At(1, 6, 34), "RMS wavefront error . . . . . . . ");
  EXPECT_NEAR(Numbers(At(35, 6, 13))[0], map.rmsWaves, 0.5e-6);
  EXPECT_NEAR(Numbers(At(35, 7, 13))[0], map.peakToValleyWaves, 0.5e-6);
  // The Strehl ratio is the PSF's peak, found between its samples (off the axis above the
  // intensity at the chief ray's point, which the tilt moves off the peak).
  EXPECT_NEAR(Numbers(At(35, 8, 13))[0], ComputePsf(map).strehlRatio, 0.5e-6);
  EXPECT_EQ(session.wave.last.analysis, WaveAnalysis::kWavefront);

  // The map's page: 11 rows from py = 1 down; its centre is the grid point nearest the pupil's
  // centre, and its corners lie outside the pupil.
  console.Type("p ");
  RunUntilScriptEnds();
  EXPECT_EQ(At(1, 4, 6), " py\\px");
  EXPECT_EQ(Numbers(RowText(4).substr(6)).size(), 11u);
  const std::vector<double> middle = Numbers(RowText(6 + 5));
  ASSERT_EQ(middle.size(), 12u);  // py, then 11 values
  EXPECT_EQ(middle[0], 0);
  EXPECT_NEAR(middle[6], map.opdWaves[16 * 32 + 16], 0.005);
  EXPECT_EQ(Numbers(RowText(6)).size(), 1u + 1);  // py = 1: only px = 0 is in the pupil

  console.Type("p n");
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(1), "POINT SPREAD FUNCTION");
  EXPECT_EQ(session.wave.last.analysis, WaveAnalysis::kPsf);
  const PointSpreadFunction psf = ComputePsf(map);
  double peak = 0;
  for (double value : psf.intensity) peak = std::max(peak, value);
  // The Strehl ratio first, the peak found between the samples, which the highest sample
  // (five rows down) does not pass.
  EXPECT_EQ(At(1, 6, 14), "Strehl ratio  ");
  EXPECT_NEAR(Numbers(At(35, 6, 13))[0], psf.strehlRatio, 0.5e-6);
  EXPECT_GE(psf.strehlRatio, peak);
  EXPECT_EQ(At(1, 10, 14), "Highest sample");
  EXPECT_NEAR(Numbers(At(35, 10, 13))[0], peak, 0.5e-6);
  const std::vector<Picture> pictures = WavePicturesOf(session.wave.last, {});
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].rasters.size(), 1u);

  console.Type("p nnq");
  RunToTheEnd();
  EXPECT_TRUE(printer.lines.empty());
}

// The OPD fan: two pages (21 pupil points), with "Hit any key to continue " between them.
TEST_F(WaveScreenTest, TheOpdFanPagesEverySixteenRows) {
  session.lens = Cooke();
  console.Type("f").Line("0.7").Type("o");
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(1), "OPTICAL PATH DIFFERENCE FAN");
  EXPECT_EQ(RowText(2), "F 486.1, d 587.6, C 656.3 nm, field 0.70, lengths in mm");
  EXPECT_EQ(console.Row(23).substr(0, 24), "Hit any key to continue ");
  WaveSettings settings;
  settings.fieldFraction = 0.7;
  const OpdFan fan = ComputeOpdFan(ImageSystem(Cooke()), settings);
  for (int k = 0; k < 16; ++k) {
    const std::vector<double> numbers = Numbers(RowText(6 + k));
    ASSERT_EQ(numbers.size(), 7u) << k;
    EXPECT_NEAR(numbers[0], fan.pupil[k], 0.005);
    EXPECT_NEAR(numbers[2], fan.tangential[1][k], 0.5e-4);
    EXPECT_NEAR(numbers[6], fan.sagittal[2][k], 0.5e-4);
  }
  EXPECT_EQ(RowText(22), "");
  console.Type("o ");
  RunUntilScriptEnds();
  EXPECT_NEAR(Numbers(RowText(6))[0], fan.pupil[16], 0.005);
  EXPECT_EQ(RowText(11), "");
  EXPECT_EQ(WavePicturesOf(session.wave.last, {}).size(), 2u);
}

// Paging and the printout of the tables themselves, and the formatter's words for values that
// are not finite.
TEST(WaveTables, PagesOfSixteenRowsWithinEightyColumns) {
  OpdFan fan;
  for (int k = 0; k < 33; ++k) fan.pupil.push_back(-1 + k / 16.0);
  for (int b = 0; b < 3; ++b) {
    fan.tangential[b].assign(33, 0.125);
    fan.sagittal[b].assign(33, -123456.0);  // far too large for its column
    fan.tangentialResult[b].assign(33, 0);
    fan.sagittalResult[b].assign(33, 0);
  }
  fan.tangential[1][3] = NAN;
  fan.tangentialResult[0][4] = 2;
  const Table table = OpdFanTable(fan, WaveSettings{}, kFraunhoferWavelengths);
  const std::vector<std::vector<PlacedText>> pages = ScreenPages(table);
  ASSERT_EQ(pages.size(), 3u);  // 16, 16 and 1 rows
  EXPECT_EQ(table.pauseText, "Hit any key to continue ");
  EXPECT_EQ(table.rows.size(), 33u);
  for (const std::vector<PlacedText>& page : pages) {
    int dataRows = 0;
    for (const PlacedText& text : page) {
      EXPECT_LE(text.column - 1 + text.text.size(), 80u) << text.text;
      EXPECT_LE(text.row, 21);
      EXPECT_EQ(text.text.find("nan"), std::string::npos);
      EXPECT_EQ(text.text.find("inf"), std::string::npos);
      dataRows += text.row >= 6;
    }
    EXPECT_EQ(dataRows, &page == &pages.back() ? 1 : 16);
  }
  // Every number keeps a blank before it: seven tokens a row.
  for (const Row& row : table.rows) {
    std::istringstream in(RowText(table, row));
    int tokens = 0;
    for (std::string token; in >> token;) ++tokens;
    EXPECT_EQ(tokens, 7) << RowText(table, row);
  }
  EXPECT_NE(RowText(table, table.rows[3]).find("UNDEFINED"), std::string::npos);
  EXPECT_NE(RowText(table, table.rows[4]).find("failed"), std::string::npos);
  // The printout: the title and settings (which the printer echo writes first), then a blank,
  // the note, the heads, a blank, the rows and two blanks.
  EXPECT_EQ(table.title, "OPTICAL PATH DIFFERENCE FAN");
  EXPECT_FALSE(table.settings.empty());
  ASSERT_EQ(PrintLines(table).size(), 4u + 33 + 2);
  EXPECT_EQ(PrintLines(table)[4].text, RowText(table, table.rows[0]));
}

// The value of the summary line `label` of a table (a row, or a note row above a grid), or -1
// when it has none.
double SummaryValue(const Table& table, const std::string& label) {
  std::vector<const Row*> lines;
  for (const Row& row : table.rows) lines.push_back(&row);
  for (const TableNote& note : table.notes) lines.push_back(&note.row);
  for (const Row* row : lines)
    if (row->cells.size() >= 2 && row->cells[0].text == label) return row->cells[1].value;
  return -1;
}

// A lens where most rays fail: every table and every picture says how many of how many, the
// count its analysis made; a lens where none fail keeps its notes and captions as they were.
TEST(WaveTables, EveryTableAndPictureCountsTheFailedRays) {
  const LensSystem lens = wave_testing::OverfilledSinglet();
  WaveSettings settings;
  const WavefrontMap map = ComputeWavefrontMap(ImageSystem(lens), settings);
  ASSERT_EQ(map.reference.status, WaveStatus::kOk);
  ASSERT_GT(map.rays.failed, 0);
  auto countOf = [](const RayCount& rays) {
    return std::to_string(rays.failed) + " of " + std::to_string(rays.traced) + " rays failed";
  };
  const std::string count = countOf(map.rays);
  const PointSpreadFunction psf = ComputePsf(map);
  const ModulationTransfer mtf = ComputeMtf(map);
  const ModulationTransfer poly = ComputePolychromaticMtf(ImageSystem(lens), settings);
  const OpdFan fan = ComputeOpdFan(ImageSystem(lens), settings);
  RayCount fanRays = fan.tangentialRays;
  fanRays += fan.sagittalRays;

  for (const Table& table : {WavefrontTable(map, ComputePsf(map), settings, kFraunhoferWavelengths),
                             PsfTable(psf, settings, kFraunhoferWavelengths)}) {
    EXPECT_EQ(SummaryValue(table, "Failed rays (left out)"), map.rays.failed) << table.title;
    EXPECT_EQ(SummaryValue(table, "Grid points in the pupil"), map.rays.traced) << table.title;
  }
  EXPECT_NE(MtfTable(mtf, settings, false, kFraunhoferWavelengths).notes[1].text.find("; " + count),
            std::string::npos);
  EXPECT_NE(MtfTable(poly, settings, true, kFraunhoferWavelengths)
                .notes[1]
                .text.find("; " + countOf(poly.rays)),
            std::string::npos);
  EXPECT_NE(
      MtfTable(mtf, settings, false, kFraunhoferWavelengths).notes[1].text.find("Cutoff frequency"),
      std::string::npos);
  EXPECT_NE(OpdFanTable(fan, settings, kFraunhoferWavelengths).notes[1].text.find(countOf(fanRays)),
            std::string::npos);

  const Picture pictures[] = {WavefrontPicture(map, settings, {}), PsfPicture(psf, settings, {}),
                              MtfPicture(mtf, settings, false, {})};
  for (const Picture& picture : pictures) {
    EXPECT_NE(picture.caption.find(count), std::string::npos) << picture.title;
    EXPECT_EQ(picture.failedRays, map.rays.failed) << picture.title;
  }
  EXPECT_NE(OpdFanPicture(fan, 't', settings, {}).caption.find(countOf(fan.tangentialRays)),
            std::string::npos);

  // The Cooke triplet passes every ray on the axis.
  const WavefrontMap clear = ComputeWavefrontMap(ImageSystem(Cooke()), settings);
  ASSERT_EQ(clear.rays.failed, 0);
  EXPECT_EQ(SummaryValue(WavefrontTable(clear, ComputePsf(clear), settings, kFraunhoferWavelengths),
                         "Failed rays (left out)"),
            0);
  EXPECT_EQ(MtfTable(ComputeMtf(clear), settings, false, kFraunhoferWavelengths)
                .notes[1]
                .text.find("failed"),
            std::string::npos);
  EXPECT_EQ(WavefrontPicture(clear, settings, {}).caption.find("failed"), std::string::npos);
}

// The MTF table's rows stand at round frequencies, steps of 1, 2 or 5 times a power of ten:
// the finest step that keeps to 30 rows below the cutoff, which gives 12 at least.  The values
// are the computed curves read off at each, straight between their samples: exact for the
// straight tangential curve here, within the curvature of the diffraction limit between
// samples 1/256 of the cutoff apart (below 1e-4) for the other.
TEST(WaveTables, MtfRowsAreRoundFrequenciesBelowTheCutoff) {
  struct Case {
    double cutoff;
    double step;  // by hand: the smallest of 1, 2, 5 x 10^k not below cutoff / 30
    int rows;
    const char* second;  // the second row's frequency as the table writes it
  };
  const Case cases[] = {
      {256, 10, 26, "10"}, {425.5, 20, 22, "20"},   {300, 10, 30, "10"},     {3001, 200, 16, "200"},
      {34.1, 2, 18, "2"},  {0.9, 0.05, 18, "0.05"}, {12000, 500, 24, "500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cutoff);
    ModulationTransfer mtf;
    mtf.cutoffFrequency = c.cutoff;
    for (int k = 0; k <= 256; ++k) {
      const double nu = k / 256.0;
      mtf.frequency.push_back(nu * c.cutoff);
      mtf.tangential.push_back(1 - nu);
      mtf.sagittal.push_back(k >= 128 ? INFINITY : 0.5);
      mtf.diffractionLimit.push_back(DiffractionLimitedMtf(nu));
    }
    WaveSettings settings;
    settings.unit = LengthUnit::kInch;
    const Table table = MtfTable(mtf, settings, false, kFraunhoferWavelengths);
    ASSERT_EQ(table.rows.size(), static_cast<size_t>(c.rows));
    EXPECT_GE(table.rows.size(), 12u);
    EXPECT_LE(table.rows.size(), 30u);
    EXPECT_EQ(table.pages.size(), c.rows > 16 ? 2u : 1u);
    // The cells as the row writes them.
    auto cell = [&](size_t r, int column) {
      return CellText(table, table.rows[r].cells[column], column);
    };
    std::istringstream second(cell(1, 0));
    std::string word;
    second >> word;
    EXPECT_EQ(word, c.second);
    for (size_t r = 0; r < table.rows.size(); ++r) {
      const double f = c.step * r;
      EXPECT_NEAR(std::stod(cell(r, 0)), f, 1e-9 * c.cutoff);
      EXPECT_NEAR(std::stod(cell(r, 1)), 1 - f / c.cutoff, 0.5e-6 + 1e-12);
      EXPECT_NEAR(std::stod(cell(r, 3)), DiffractionLimitedMtf(f / c.cutoff), 1e-4);
      // From the sample before half the cutoff on, the sagittal curve is not finite: a word,
      // never inf or nan.
      if (f > c.cutoff * 127 / 256) {
        EXPECT_EQ(cell(r, 2).find_first_of("0123456789"), std::string::npos);
      } else {
        EXPECT_EQ(std::stod(cell(r, 2)), 0.5);
      }
      EXPECT_EQ(RowText(table, table.rows[r]).find("inf"), std::string::npos);
      EXPECT_EQ(RowText(table, table.rows[r]).find("nan"), std::string::npos);
    }
    EXPECT_LT(c.step * (c.rows - 1), c.cutoff);
    EXPECT_GE(c.step * c.rows, c.cutoff);
    EXPECT_EQ(table.notes[0].text, "d 587.6 nm, field 0.00, lengths in inches");
    EXPECT_NE(table.notes[1].text.find("Cutoff frequency"), std::string::npos);
    EXPECT_NE(table.notes[1].text.find("cycles/in"), std::string::npos);
  }
}

}  // namespace
}  // namespace lumivane

namespace lumivane {
namespace {

// Every table of the Cooke triplet at the smallest and the largest grid, in each length unit,
// off the axis and polychromatic, at F, d and C and at the longest names of other wavelengths:
// every line within 80 columns, above the message row, and no number written as inf or nan.
TEST(WaveTables, EveryTableFitsTheScreenAtEveryGridAndUnit) {
  for (const Wavelengths& wavelengths :
       {kFraunhoferWavelengths, Wavelengths{2400.5, 2450.5, 2499.5}}) {
    LensSystem lens = Cooke();
    ASSERT_TRUE(SetWavelengths(lens, wavelengths));
    for (const int grid : {kMinGridSize, kMaxGridSize}) {
      for (const LengthUnit unit :
           {LengthUnit::kMillimetre, LengthUnit::kCentimetre, LengthUnit::kInch}) {
        WaveSettings settings;
        settings.fieldFraction = 1;
        settings.gridSize = grid;
        settings.unit = unit;
        const WavefrontMap map = ComputeWavefrontMap(ImageSystem(lens), settings);
        ASSERT_EQ(map.reference.status, WaveStatus::kOk);
        const PointSpreadFunction psf = ComputePsf(map);
        const Table tables[] = {
            OpdFanTable(ComputeOpdFan(ImageSystem(lens), settings), settings, lens.wavelengths),
            WavefrontTable(map, psf, settings, lens.wavelengths),
            PsfTable(psf, settings, lens.wavelengths),
            MtfTable(ComputeMtf(map), settings, false, lens.wavelengths),
            MtfTable(ComputePolychromaticMtf(ImageSystem(lens), settings), settings, true,
                     lens.wavelengths)};
        for (const Table& table : tables) {
          for (const std::vector<PlacedText>& page : ScreenPages(table)) {
            for (const PlacedText& text : page) {
              EXPECT_LE(text.column - 1 + text.text.size(), 80u)
                  << table.title << ": " << text.text;
              EXPECT_LT(text.row, kMessageRow) << table.title;
              EXPECT_EQ(text.text.find("nan"), std::string::npos) << table.title;
              EXPECT_EQ(text.text.find("inf"), std::string::npos) << table.title;
            }
          }
          EXPECT_NE(table.notes[0].text.find(unit == LengthUnit::kInch ? "inches" : "lengths in "),
                    std::string::npos);
        }
      }
    }
  }
}

// The figures against field: a row a field whose cells are the figures (an empty cell where
// none could be made), on the screen at every unit and at the smallest and a middle grid, and
// the failed rays counted in the note.
TEST(WaveTables, TheFiguresAgainstFieldHoldTheirFiguresAndFitTheScreen) {
  struct Case {
    LensSystem lens;
    int grid;
    LengthUnit unit;
  };
  const Case cases[] = {{Cooke(), kMinGridSize, LengthUnit::kMillimetre},
                        {Cooke(), 64, LengthUnit::kInch},
                        {wave_testing::OverfilledSinglet(), 32, LengthUnit::kCentimetre},
                        {Cooke(), 1024, LengthUnit::kInch}};
  for (Case c : cases) {
    // The longest settings line: wavelengths of their own and a focus shift.
    if (c.grid == 1024) {
      ASSERT_TRUE(SetWavelengths(c.lens, Wavelengths{2400.5, 2450.5, 2499.5}));
      c.lens.focusShift = -0.0123456;
    }
    WaveSettings settings;
    settings.gridSize = c.grid;
    settings.unit = c.unit;
    const FieldFigures figures = ComputeFieldFigures(ImageSystem(c.lens), settings);
    ASSERT_TRUE(figures.Made());
    for (const FieldFigure which :
         {FieldFigure::kSpot, FieldFigure::kWavefront, FieldFigure::kMtf}) {
      const Table table = FieldFiguresTable(figures, which, c.lens.wavelengths);
      SCOPED_TRACE(table.title);
      ASSERT_EQ(table.rows.size(), figures.field.size());
      for (size_t f = 0; f < table.rows.size(); ++f) {
        const std::vector<TableCell>& cells = table.rows[f].cells;
        EXPECT_EQ(cells[0].value, figures.field[f]);
        std::vector<double> expected;
        if (which == FieldFigure::kMtf) {
          for (size_t k = 0; k < figures.frequency.size(); ++k)
            expected.insert(expected.end(), {figures.tangential[k][f], figures.sagittal[k][f]});
        } else {
          const auto& values = which == FieldFigure::kSpot ? figures.rmsSpot : figures.rmsWavefront;
          for (const auto& band : values) expected.push_back(band[f]);
        }
        ASSERT_EQ(cells.size(), expected.size() + 1);
        for (size_t k = 0; k < expected.size(); ++k) {
          if (std::isfinite(expected[k]))
            EXPECT_EQ(cells[k + 1].value, expected[k]);
          else
            EXPECT_EQ(cells[k + 1].kind, CellKind::kEmpty);
        }
      }
      const RayCount rays =
          which == FieldFigure::kSpot ? figures.SpotRayTotal() : figures.WavefrontRayTotal();
      if (which != FieldFigure::kMtf) {
        EXPECT_EQ(table.notes[1].text.find("rays failed") != std::string::npos, rays.failed > 0)
            << table.notes[1].text;
      }
      for (const std::vector<PlacedText>& page : ScreenPages(table)) {
        for (const PlacedText& text : page) {
          EXPECT_LE(text.column - 1 + text.text.size(), 80u) << text.text;
          EXPECT_LT(text.row, kMessageRow);
          EXPECT_EQ(text.text.find("nan"), std::string::npos);
          EXPECT_EQ(text.text.find("inf"), std::string::npos);
        }
      }
    }
  }
}

// F6 (row 25 says so) opens the wavefront figures, which share the menu's settings: the
// Zernike fit shows its Fringe table (a page of figures, then the 37 terms over three pages)
// and then its Noll table, each with the fit's own numbers.
TEST_F(WaveScreenTest, TheWavefrontFiguresMenuShowsTheZernikeFit) {
  session.lens = Cooke();
  console.Type("f").Line("0.7");
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(1), "WAVE OPTICS");
  EXPECT_EQ(RowText(25), std::string(kWaveOpticsKeysHint));

  console.Extended(kF1Code + 5).Type("g").Line("32");
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(1), "WAVEFRONT FIGURES");
  EXPECT_EQ(RowText(25), std::string(kFiguresKeysHint));
  for (int item = 1; item <= wavefrontFiguresMenu.count; ++item)
    EXPECT_EQ(At(20, MenuRow(item), static_cast<int>(wavefrontFiguresMenu.items[item - 1].size())),
              wavefrontFiguresMenu.items[item - 1]);
  EXPECT_EQ(At(54, MenuRow(1), 13), "     0.700000") << "the wave-optics menu's field";
  EXPECT_EQ(At(54, MenuRow(3), 13), "           32");
  EXPECT_EQ(session.wave.gridSize, 32) << "one set of settings for both menus";

  console.Extended(kF1Code + 5).Type("z");
  RunUntilScriptEnds();
  WaveSettings settings;
  settings.fieldFraction = 0.7;
  settings.gridSize = 32;
  const WavefrontMap map = ComputeWavefrontMap(ImageSystem(Cooke()), settings);
  const ZernikeFit fringe = FitZernike(map, ZernikeOrdering::kFringe, kZernikeTableTerms);
  EXPECT_EQ(RowText(1), "ZERNIKE FIT, FRINGE TERMS");
  EXPECT_EQ(RowText(2), "d 587.6 nm, field 0.70, lengths in mm");
  EXPECT_EQ(At(1, 9, 34), "RMS of the residual . . . . . . . ");
  EXPECT_NEAR(Numbers(At(35, 9, 13))[0], fringe.residualRmsWaves, 0.5e-6);
  EXPECT_EQ(At(1, 12, 34), "RMS error, tilt removed . . . . . ");
  EXPECT_NEAR(Numbers(At(35, 12, 13))[0], map.rmsTiltRemovedWaves, 0.5e-6);
  EXPECT_EQ(session.wave.last.analysis, WaveAnalysis::kZernikeFringe);

  console.Extended(kF1Code + 5).Type("z ");
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(4), "    Z   n   m  Aberration                            Waves");
  for (int k = 0; k < 16; ++k) {
    const std::string row = RowText(6 + k);
    const std::vector<double> numbers = Numbers(row.substr(0, 13));
    ASSERT_EQ(numbers.size(), 3u) << row;
    EXPECT_EQ(numbers[0], k + 1);
    EXPECT_EQ(row.substr(15, 30).find(ZernikeName(ZernikeTermOf(ZernikeOrdering::kFringe, k + 1))),
              0u)
        << row;
    EXPECT_NEAR(Numbers(row.substr(45))[0], fringe.coefficients[k], 0.5e-6) << row;
  }

  // Two more pages of terms, no to the printer: the Noll table.
  console.Extended(kF1Code + 5).Type("z   n");
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(1), "ZERNIKE FIT, NOLL TERMS");
  EXPECT_EQ(session.wave.last.analysis, WaveAnalysis::kZernikeNoll);
  const ZernikeFit noll = FitZernike(map, ZernikeOrdering::kNoll, kZernikeTableTerms);
  console.Extended(kF1Code + 5).Type("z   n ");
  RunUntilScriptEnds();
  EXPECT_NE(RowText(6 + 10).find("spherical"), std::string::npos) << "Noll Z11";
  EXPECT_NEAR(Numbers(RowText(6 + 10).substr(45))[0], noll.coefficients[10], 0.5e-6);
}

// F6 at the wavefront figures opens their own settings: the frequencies typed there are the MTF
// against field's, the step and frequency the through-focus planes'; Automatic gives them back
// to the figures.  F5 there is the focus, as at the wave-optics menu.
TEST_F(WaveScreenTest, TheFigureSettingsReachTheFigures) {
  session.lens = Cooke();
  const uint8_t f6 = kF1Code + 5;
  console.Extended(f6).Type("g").Line("16").Extended(f6);
  console.Type("f").Line("2").Line("20").Line("45.5").Type("s").Line("0.004").Type("t").Line("30");
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(1), "FIGURE SETTINGS");
  for (int item = 1; item <= figureSettingsMenu.count; ++item)
    EXPECT_EQ(At(20, MenuRow(item), static_cast<int>(figureSettingsMenu.items[item - 1].size())),
              figureSettingsMenu.items[item - 1]);
  EXPECT_EQ(At(54, MenuRow(1), 14), "  20.00, 45.50");
  EXPECT_EQ(At(54, MenuRow(2), 13), "     0.004000");
  EXPECT_EQ(At(54, MenuRow(3), 13), "    30.000000");
  EXPECT_EQ(session.wave.fieldFrequencies, (std::vector<double>{20, 45.5}));

  // The figures against field, the MTF's table printed.
  console.Extended(f6).Extended(f6).Type("q").Type("a").Type("n").Type("n").Type("y");
  RunUntilScriptEnds();
  WaveSettings settings;
  settings.gridSize = 16;
  const Table mtf =
      FieldFiguresTable(ComputeFieldFigures(ImageSystem(Cooke()), settings, {20, 45.5}),
                        FieldFigure::kMtf, Cooke().wavelengths);
  std::vector<std::string> block;
  for (const PrintLine& line : PrintLines(mtf))
    block.push_back((line.margin ? "     " : "") + line.text);
  EXPECT_NE(std::search(printer.lines.begin(), printer.lines.end(), block.begin(), block.end()),
            printer.lines.end());
  EXPECT_EQ(mtf.columns[1].heading, "20 tangential");
  EXPECT_EQ(mtf.columns[3].heading, "45.5 tangential");

  // The through-focus planes at the typed step and frequency.
  console.Extended(f6).Type("t");
  RunUntilScriptEnds();
  EXPECT_EQ(session.wave.last.throughFocus.step, 0.004);
  EXPECT_EQ(session.wave.last.throughFocus.frequency, 30);

  // Automatic: the figures choose again; a number of frequencies out of range is refused.
  console.Extended(f6).Extended(f6).Type("f").Line("4");
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(22), "THE NUMBER MUST BE FROM 1 TO 3");
  console.Extended(f6).Extended(f6).Type("f").Key(kEscapeKey).Type("a");
  RunUntilScriptEnds();
  EXPECT_TRUE(session.wave.fieldFrequencies.empty());
  EXPECT_EQ(session.wave.throughFocusStep, 0);
  EXPECT_EQ(At(54, MenuRow(1), 13), "    automatic");

  // F5 at the figures is the focus screen.
  console.Extended(f6).Extended(kF1Code + 4);
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(1), "FOCUS");
}

}  // namespace
}  // namespace lumivane

namespace lumivane {
namespace {

// The wave-optics analyses of the one list are offered by the wave-optics menu, or by the
// wavefront figures, under their items.
TEST(WaveMenu, OffersEveryWaveAnalysisOfTheList) {
  for (const auto& [menu, table] : {std::pair{AnalysisMenu::kWave, &waveOpticsMenu},
                                    std::pair{AnalysisMenu::kWaveFigures, &wavefrontFiguresMenu}}) {
    const auto end = table->items.begin() + table->count;
    const std::vector<const Analysis*> analyses = AnalysesOfMenu(menu);
    EXPECT_FALSE(analyses.empty());
    for (const Analysis* analysis : analyses)
      EXPECT_NE(std::find(table->items.begin(), end, analysis->menuItem), end) << analysis->name;
  }
}

}  // namespace
}  // namespace lumivane
