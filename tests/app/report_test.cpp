// The command-line report: its sections are the screens' tables computed the way the screens
// compute them, the exit statuses of what can go wrong, --only, the HTML page and the SVG files
// parsed as XML, `verify` through the same entry, and the committed sample reports.

#include "app/report.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"
#include "app/report_command.h"
#include "app/run_command.h"
#include "core/analysis/exact_tables.h"
#include "core/exact/exact_analyses.h"
#include "core/files/system_file.h"
#include "core/lens/lens_builder.h"
#include "core/paraxial/paraxial_core.h"
#include "core/paraxial/vignetting.h"
#include "core/prescription/glass_catalog.h"
#include "core/prescription/lens_disk.h"
#include "core/seidel/seidel.h"
#include "core/text/number_format.h"
#include "core/wave/encircled_energy.h"
#include "core/wave/field_figures.h"
#include "core/wave/mtf.h"
#include "core/wave/psf.h"
#include "core/wave/through_focus.h"
#include "core/wave/wavefront_map.h"
#include "files/temp_directory.h"
#include "parsed_xml.h"
#include "platform/memory_console.h"
#include "platform/printer.h"
#include "screens/exact/exact_screens.h"
#include "screens/lens/lens_screens.h"
#include "screens/paraxial/paraxial_screens.h"
#include "screens/seidel/seidel_screens.h"
#include "screens/wave/wave_screens.h"

namespace lumivane {
namespace {

std::filesystem::path SourceDir() {
  const char* source = std::getenv("LUMIVANE_SOURCE_DIR");
  return source && *source ? source : ".";
}
std::filesystem::path Examples() { return SourceDir() / "examples"; }

std::vector<std::filesystem::path> SampleFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(Examples()))
    if (entry.path().extension() == ".lens") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files.size(), 5u) << "the samples of " << Examples();
  return files;
}

std::string Printed(const Table& table) {
  std::string text;
  for (const PrintLine& line : PrintLines(table))
    text += (line.margin ? "     " : "") + line.text + "\n";
  return text;
}

// The tables the screens show for `lens`, in the order of the report, each computed as its
// screen computes it: the display and the paraxial screens locate the image first, the Seidel
// screen and the exact menu start from ComputeStopsAndPupils, the exact screens trace from the
// pupil found there.
std::vector<Table> ScreenTables(LensSystem lens, double f, int rings) {
  std::vector<Table> tables;
  WriteImage(lens, LocateImage(lens));
  tables.push_back(SystemDataTable(lens));
  tables.push_back(ParaxialTable(lens));
  tables.push_back(ImageSizeAndLocationTable(lens));
  tables.push_back(CardinalPointsTable(ComputeCardinalPoints(lens)));
  const ImagedSystem imaged = ImageSystem(lens);
  tables.push_back(StopsPupilsWindowsTable(lens, imaged.stops));
  tables.push_back(VignettingTable(ComputeVignetting(imaged)));
  tables.push_back(SeidelTable(ComputeSeidelCoefficients(imaged)));
  tables.push_back(LsaDataTable(ComputeLsa(imaged), lens.wavelengths));
  tables.push_back(RayFanTable(ComputeRayFan(imaged, f, true), lens.wavelengths));
  tables.push_back(RayFanTable(ComputeRayFan(imaged, f, false), lens.wavelengths));
  tables.push_back(AstigmatismDataTable(ComputeAstigmatism(imaged)));
  tables.push_back(DistortionDataTable(ComputeDistortion(imaged)));
  for (const double field : {0.0, f})
    for (const char letter : {'m', 'l', 's'})
      tables.push_back(
          SpotListTable(ComputeSpotDiagram(imaged, field, rings, BandOfLetter(letter))));
  // The wave optics at d, on axis and at the field, as the wave-optics menu computes them.
  std::vector<WaveSettings> waves(2);
  waves[1].fieldFraction = f;
  for (const WaveSettings& settings : waves) {
    const WavefrontMap map = ComputeWavefrontMap(imaged, settings);
    tables.push_back(WavefrontTable(map, ComputePsf(map), settings, lens.wavelengths));
    tables.push_back(PsfTable(ComputePsf(map), settings, lens.wavelengths));
    // The wave-optics menu's PSF over the three wavelengths.
    tables.push_back(
        PsfTable(ComputePolychromaticPsf(imaged, settings), settings, lens.wavelengths));
  }
  // The Zernike fits of the same wavefronts, as the wavefront figures menu shows them.
  for (const WaveSettings& settings : waves) {
    const WavefrontMap map = ComputeWavefrontMap(imaged, settings);
    for (const ZernikeOrdering ordering : {ZernikeOrdering::kFringe, ZernikeOrdering::kNoll})
      tables.push_back(ZernikeTable(FitZernike(map, ordering, kZernikeTableTerms), map, settings,
                                    lens.wavelengths));
  }
  for (const WaveSettings& settings : waves) {
    tables.push_back(MtfTable(ComputeMtf(imaged, settings), settings, false, lens.wavelengths));
    tables.push_back(
        MtfTable(ComputePolychromaticMtf(imaged, settings), settings, true, lens.wavelengths));
  }
  for (const WaveSettings& settings : waves)
    tables.push_back(
        EncircledEnergyTable(ComputeEncircledEnergy(imaged, settings), lens.wavelengths));
  // The figures against field, as the wavefront figures menu shows them.
  const FieldFigures figures = ComputeFieldFigures(imaged, waves.front());
  for (const FieldFigure which : {FieldFigure::kSpot, FieldFigure::kWavefront, FieldFigure::kMtf})
    tables.push_back(FieldFiguresTable(figures, which, lens.wavelengths));
  for (const WaveSettings& settings : waves)
    tables.push_back(ThroughFocusTable(ComputeThroughFocus(imaged, settings), lens.wavelengths));
  return tables;
}

// The printed lines of a screen's table as the report writes them: the screen leaves the row of
// Seidel sums unnamed, the report names it "Sum", right-aligned where the surface numbers end.
std::string ReportPrinted(const Table& table) {
  std::string printed = Printed(table);
  if (table.title != "SEIDEL ABERRATION COEFFICIENTS") return printed;
  const std::string sumsText = NoteText(table, table.notes[1], Medium::kPrint);
  const std::string sums = "     " + sumsText + "\n";
  const size_t at = printed.find(sums);
  EXPECT_NE(at, std::string::npos) << "the printout holds the row of sums unnamed";
  if (at != std::string::npos)
    printed.replace(at, sums.size(), "    Sum" + sumsText.substr(2) + "\n");
  return printed;
}

// Each table's title, its settings line and its printed lines, one after the other in `report`.
void ExpectTablesInOrder(const std::string& report, const std::vector<Table>& tables) {
  size_t at = 0;
  for (const Table& table : tables) {
    const size_t title = report.find("\n" + table.title + "\nSettings: ", at);
    ASSERT_NE(title, std::string::npos) << table.title << " missing after offset " << at;
    const size_t body = report.find("\n\n", title + 1);
    ASSERT_NE(body, std::string::npos);
    const std::string printed = ReportPrinted(table);
    EXPECT_EQ(report.compare(body + 2, printed.size(), printed), 0)
        << table.title << ": expected\n"
        << printed << "found\n"
        << report.substr(body + 2, printed.size());
    at = body + 1 + printed.size();  // on the last line end, before the next title
  }
}

// A text prescription is reported as the system it reads as, like any lens file the program
// loads.
TEST(Report, ATextPrescriptionIsReportedLikeItsSystem) {
  const auto text = Examples() / "cemented-achromat.txt";
  const Outcome run = Lumivane({"report", "--only", "cardinal", text.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const LensFileLoad load = LoadLensFile(text.string());
  ASSERT_EQ(load.result, LoadResult::kLoaded);
  LensSystem lens = load.lens;
  WriteImage(lens, LocateImage(lens));
  ExpectTablesInOrder(run.out, {CardinalPointsTable(ComputeCardinalPoints(lens))});
}

TEST(Report, EverySampleIsTheScreensTablesInOrder) {
  for (const auto& file : SampleFiles()) {
    SCOPED_TRACE(file.filename().string());
    LensSystem lens;
    std::string error;
    ASSERT_EQ(LoadSystemFile(file.string(), lens, error), LoadResult::kLoaded) << error;
    const Outcome run = Lumivane({"report", file.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ExpectTablesInOrder(run.out, ScreenTables(lens, 1.0, 4));
  }
}

// The printouts of the real program, walked through with the keys a user types: every analysis
// screen of the sample, each printout answered Yes, the ray fans, spot diagrams and wave optics at
// the report's fields and wavelengths.
std::vector<std::string> ProgramPrintout(const LensSystem& lens) {
  MemoryConsole console;
  MemoryPrinter printer;
  Session session(console, printer);
  session.lens = lens;
  console.Type(" dy");  // title, system data
  console.Type("p").Type("ty").Type("iy").Type("cy").Type("sy").Type("vy").Type("q");  // paraxial
  console.Type("ty");                        // Seidel coefficients
  console.Type("e").Type("ly");              // exact menu, LSA
  console.Type("io").Line("1").Type("p y");  // tangential fan at the edge: two pages
  console.Type("d").Line("s").Type("pyq");   // sagittal fan
  console.Type("ay").Type("dy");             // astigmatism, distortion
  console.Type("s");                         // spot diagrams: 4 rings, on axis, then at the edge
  for (const char* field : {"0", "1"}) {
    console.Type("o").Line(field);
    for (const char* band : {"m", "l", "s"}) console.Type("w").Line(band).Type("py");
  }
  console.Type("q").Extended(kF1Code + 2);  // F3: the wave optics at d, grid 64, lengths in mm
  // The wavefront (two pages) and the PSF; then, polychromatic on, the PSF over the three
  // wavelengths (the wavefront before it not printed again), and polychromatic off.
  for (const char* field : {"0", "1"})
    console.Type("f").Line(field).Type("p y").Type("y").Type("c").Type("p n").Type("y").Type("c");
  // F6: the Zernike fits, Fringe and Noll, each a page of figures and three of terms.
  console.Extended(kF1Code + 5);
  for (const char* field : {"0", "1"}) console.Type("f").Line(field).Type("z   y").Type("   y");
  console.Type("q");
  for (const char* field : {"0", "1"})  // the MTF, at d and polychromatic
    console.Type("f").Line(field).Type("m y").Type("c").Type("m y").Type("c");
  // F6 again: the encircled energy, a key for each page after the first, then the question.
  console.Extended(kF1Code + 5);
  for (const double field : {0.0, 1.0}) {
    WaveSettings settings;
    settings.fieldFraction = field;
    const Table table =
        EncircledEnergyTable(ComputeEncircledEnergy(ImageSystem(lens), settings), lens.wavelengths);
    console.Type("f").Line(field == 0 ? "0" : "1").Type("e");
    console.Type(std::string(ScreenPages(table).size() - 1, ' ')).Type("y");
  }
  // The figures against field: the spot, the wavefront and the MTF, a page and a question each.
  console.Type("a").Type("y").Type("y").Type("y");
  // And the figures through focus, the same way.
  for (const double field : {0.0, 1.0}) {
    WaveSettings settings;
    settings.fieldFraction = field;
    const Table table =
        ThroughFocusTable(ComputeThroughFocus(ImageSystem(lens), settings), lens.wavelengths);
    console.Type("f").Line(field == 0 ? "0" : "1").Type("t");
    console.Type(std::string(ScreenPages(table).size() - 1, ' ')).Type("y");
  }
  console.Type("qqq");
  EXPECT_THROW(RunProgram(session), ScriptExhausted);  // back at the main menu
  EXPECT_EQ(console.Row(1).substr(0, 9), "MAIN MENU");
  return printer.lines;
}

// The printed lines of each table, in the order given, in `lines`: one block after the other.
void ExpectBlocksInOrder(const std::vector<std::string>& lines, const std::vector<Table>& tables) {
  size_t at = 0;
  for (const Table& table : tables) {
    std::vector<std::string> block;
    for (const PrintLine& line : PrintLines(table))
      block.push_back((line.margin ? "     " : "") + line.text);
    const auto found = std::search(lines.begin() + at, lines.end(), block.begin(), block.end());
    ASSERT_NE(found, lines.end()) << table.title << " not printed after line " << at;
    at = static_cast<size_t>(found - lines.begin()) + block.size();
  }
}

// The screens' own printouts are the tables the report is compared with above: so the report's
// sections are what the screens show, not only what this test computes.
TEST(Report, TheScreensPrintTheTablesTheReportHolds) {
  for (const auto& file : SampleFiles()) {
    SCOPED_TRACE(file.filename().string());
    LensSystem lens;
    std::string error;
    ASSERT_EQ(LoadSystemFile(file.string(), lens, error), LoadResult::kLoaded) << error;
    const std::vector<Table> tables = ScreenTables(lens, 1.0, 4);
    ExpectBlocksInOrder(ProgramPrintout(lens), tables);
  }
}

TEST(Report, FieldAndRingsReachTheFansAndSpots) {
  const std::string file = (Examples() / "cemented-achromat.lens").string();
  LensSystem lens;
  std::string error;
  ASSERT_EQ(LoadSystemFile(file, lens, error), LoadResult::kLoaded) << error;
  const Outcome run = Lumivane({"report", "--field", "0.5", "--rings=7", file});
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectTablesInOrder(run.out, ScreenTables(lens, 0.5, 7));
  EXPECT_NE(run.out.find("relative field angle 0.500000"), std::string::npos);
  EXPECT_NE(run.out.find("7 rings (49 rays)"), std::string::npos);
  // The fans and spots name the field in the words of their printouts, the angle after them.
  EXPECT_NE(run.out.find("Settings: F, d and C, relative field 0.50, field angle "),
            std::string::npos);
  EXPECT_NE(
      run.out.find("Settings: d 587.6 nm, relative field 0.50, 7 rings (49 rays), field angle "),
      std::string::npos);

  // At field 0 the off-axis spot diagrams would repeat the on-axis ones: three, not six.
  const Outcome axis = Lumivane({"report", "--field", "0", "--only", "spots", file});
  ASSERT_EQ(axis.status, 0) << axis.err;
  size_t spots = 0;
  for (size_t at = axis.out.find("\nSPOT DIAGRAM X-Y COORDINATES\n"); at != std::string::npos;
       at = axis.out.find("\nSPOT DIAGRAM X-Y COORDINATES\n", at + 1))
    ++spots;
  EXPECT_EQ(spots, 3u);
}

// A focus shift moves the image plane of the exact and wave analyses alone: the LSA is measured
// from the moved plane, the paraxial image stays where it was, and the head and the settings
// say so.  "best" takes the plane of least rms wavefront error on axis, where the triplet's
// wavefront error is below the paraxial plane's.
TEST(Report, TheFocusMovesTheImagePlaneOfTheExactAndWaveAnalyses) {
  const std::string file = (Examples() / "cooke-triplet.lens").string();
  auto figure = [](const std::string& out, const std::string& label) {
    const size_t at = out.find(label);
    EXPECT_NE(at, std::string::npos) << label;
    return at == std::string::npos ? 0.0 : std::stod(out.substr(at + label.size()));
  };
  const Outcome plain = Lumivane({"report", "--only", "image,lsa,wavefront", file});
  const Outcome moved =
      Lumivane({"report", "--focus", "0.05", "--only", "image,lsa,wavefront", file});
  ASSERT_EQ(moved.status, 0) << moved.err;
  EXPECT_EQ(plain.out.find("Focus:"), std::string::npos);
  EXPECT_NE(moved.out.find("Focus:     +0.050000 from the paraxial image\n"), std::string::npos);
  EXPECT_NE(moved.out.find("Settings: F, d and C, axial object point, focus shift +0.05, "),
            std::string::npos);
  EXPECT_NE(moved.out.find("lengths in mm, focus shift +0.05\n"), std::string::npos);
  EXPECT_EQ(figure(moved.out, "Image Is Located at: "), figure(plain.out, "Image Is Located at: "));
  EXPECT_NEAR(figure(moved.out, "          1.0    "), figure(plain.out, "          1.0    ") - 0.05,
              1.5e-6);

  const Outcome best = Lumivane({"report", "--focus", "best", "--only", "wavefront", file});
  ASSERT_EQ(best.status, 0) << best.err;
  const double shift = figure(best.out, "Focus:     ");
  EXPECT_LT(shift, -0.01);
  EXPECT_NE(best.out.find("from the paraxial image (best focus: least rms wavefront error on axis "
                          "at d 587.5618 nm, "),
            std::string::npos);
  EXPECT_LT(figure(best.out, "RMS wavefront error . . . . . . .  "),
            figure(plain.out, "RMS wavefront error . . . . . . .  "));
}

// The head in words, against the samples' published prescriptions (examples/README.md): the
// triplet is f/4 with a 20 degree half-field, the relay has an object of height 10 at 100.
TEST(Report, HeadNamesObjectAndAperture) {
  const Outcome triplet =
      Lumivane({"report", "--only", "system", (Examples() / "cooke-triplet.lens").string()});
  ASSERT_EQ(triplet.status, 0) << triplet.err;
  EXPECT_NE(triplet.out.find("Surfaces:  6\n"), std::string::npos);
  EXPECT_NE(triplet.out.find("Object:    at infinity, half-field 20.000000 degrees\n"),
            std::string::npos);
  const size_t number = triplet.out.find("working f-number ");
  ASSERT_NE(number, std::string::npos);
  EXPECT_NEAR(std::stod(triplet.out.substr(number + 17)), 4.0, 0.01);
  EXPECT_NE(triplet.out.find("entrance pupil radius 6.250000"), std::string::npos);

  const Outcome relay =
      Lumivane({"report", "--only", "system", (Examples() / "two-lens-relay.lens").string()});
  ASSERT_EQ(relay.status, 0) << relay.err;
  EXPECT_NE(relay.out.find("Object:    height 10.000000 at 100.000000 before surface 1\n"),
            std::string::npos);
  EXPECT_NE(relay.out.find("entrance pupil radius 8.333333"), std::string::npos);
}

// A system at wavelengths of its own: the head states them once, the report's tables are still
// the screens' tables and the screens print them so, every band is named by its wavelength and
// none by a Fraunhofer letter, in the text, the page and the pictures alike.
TEST(Report, ASystemOffTheFraunhoferLinesIsReportedAtItsWavelengths) {
  LensSystem lens;
  std::string error;
  ASSERT_EQ(LoadSystemFile((Examples() / "cooke-triplet.lens").string(), lens, error),
            LoadResult::kLoaded)
      << error;
  ASSERT_TRUE(SetWavelengths(lens, {450, 550, 650}));
  ReportOptions options;
  options.date = "today";
  options.settings.pictures = true;
  Report report;
  ASSERT_TRUE(BuildReport("visible.lens", lens, options, report, error)) << error;
  const std::string text = ReportText(report);
  const std::string html = ReportHtml(report);

  EXPECT_NE(text.find("\nObject:       at infinity, half-field 20.000000 degrees\n"),
            std::string::npos);
  EXPECT_NE(text.find("\nWavelengths:  450.0, 550.0, 650.0 nm (short, middle, long)\n\n"),
            std::string::npos);
  const std::vector<Table> tables = ScreenTables(lens, 1.0, 4);
  ExpectTablesInOrder(text, tables);
  ExpectBlocksInOrder(ProgramPrintout(lens), tables);

  for (const char* words : {
           "Settings: the paraxial image located at wavelength 550.0 nm\n",
           "Settings: paraxial, wavelength 550.0 nm\n",
           "colour from the dispersion between 450.0 nm and 650.0 nm\n",
           "Settings: 450.0 nm, 550.0 nm and 650.0 nm, axial object point",
           "Settings: 450.0 nm, 550.0 nm and 650.0 nm, relative field 1.00",
           "Settings: 550.0 nm, relative field 0.0 to 1.0\n",
           "Settings: 650.0 nm, relative field 1.00, 4 rings (16 rays)",
           "Settings: wavelength 550.0 nm, relative field angle 1.000000",
           "Rel Aperture    550-LSA      650-LSA      450-LSA\n",
           "Rel Aperture     550-Y        650-Y        450-Y\n",
       }) {
    EXPECT_NE(text.find(words), std::string::npos) << words;
  }
  for (const char* letters :
       {"F-LSA", "d-LSA", "d-Y", "F, d", "d and C", "d 587", "F 486", "C 656"}) {
    EXPECT_EQ(text.find(letters), std::string::npos) << letters;
    EXPECT_EQ(html.find(letters), std::string::npos) << letters;
  }
  // Nor by the Fraunhofer wavelengths themselves (a coordinate in a picture may be any number).
  for (const char* number : {"587.6", "486.1", "656.3"})
    EXPECT_EQ(text.find(number), std::string::npos) << number;

  const ParsedXml page = ParseXml(html);
  ASSERT_EQ(page.error, "");
  bool stated = false;
  for (const Element* value : page.All("dd"))
    stated |= value->attributes.count("class") && value->attributes.at("class") == "wavelengths" &&
              value->text == "450.0, 550.0, 650.0 nm (short, middle, long)";
  EXPECT_TRUE(stated);
  std::vector<std::string> headings;
  for (const Element* heading : page.All("th")) headings.push_back(heading->text);
  for (const char* heading : {"550-LSA", "650-LSA", "450-LSA", "550-X"})
    EXPECT_NE(std::find(headings.begin(), headings.end(), heading), headings.end()) << heading;

  // The legends of the pictures with the three bands, and the captions of those with one.
  const std::map<std::string, std::vector<std::string>> labels = {
      {"lsa.svg", {"450.0 nm", "550.0 nm", "650.0 nm"}},
      {"fan-tangential.svg", {"450.0 nm", "550.0 nm", "650.0 nm"}},
      {"spot-C-full.svg", {"650.0 nm"}},
      {"distortion.svg", {"550.0 nm"}},
  };
  size_t found = 0;
  for (const SvgFile& svg : ReportSvgFiles(report)) {
    SCOPED_TRACE(svg.name);
    const ParsedXml picture = ParseXml(svg.document);
    ASSERT_EQ(picture.error, "");
    std::string words;
    for (const std::string& piece : picture.Texts("text")) words += piece + "\n";
    for (const std::string& piece : picture.Texts("desc")) words += piece + "\n";
    for (const char* letters : {"d 587", "F 486", "C 656", "F, d", "the d chief"})
      EXPECT_EQ(words.find(letters), std::string::npos) << letters;
    const auto wanted = labels.find(svg.name);
    if (wanted == labels.end()) continue;
    ++found;
    for (const std::string& label : wanted->second)
      EXPECT_NE(picture.Texts("text").end(),
                std::find(picture.Texts("text").begin(), picture.Texts("text").end(), label))
          << label;
  }
  EXPECT_EQ(found, labels.size());
}

// At F, d and C the head says nothing of wavelengths.
TEST(Report, TheFraunhoferLinesAreNotStated) {
  const Outcome run =
      Lumivane({"report", "--only", "system", (Examples() / "cooke-triplet.lens").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("Wavelengths"), std::string::npos);
  EXPECT_NE(run.out.find("\nAperture:  stop on surface"), std::string::npos);
}

TEST(Report, OnlyGivesTheNamedSectionsInReportOrder) {
  const std::string file = (Examples() / "cooke-triplet.lens").string();
  const Outcome run = Lumivane({"report", "--only", "seidel,system,fans", file});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> titles;
  std::istringstream lines(run.out);
  std::string line, previous;
  while (std::getline(lines, line)) {
    if (line.rfind("Settings: ", 0) == 0) titles.push_back(previous);
    previous = line;
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"SYSTEM DATA", "SEIDEL ABERRATION COEFFICIENTS",
                                              "TANGENTIAL RAY INTERCEPT DATA",
                                              "SAGITTAL RAY INTERCEPT DATA"}));
}

// Systems to save and report on.
struct Case {
  const char* name;
  std::vector<uint8_t> bytes;  // written as the file when not empty
  LensSystem lens;             // else this system is saved
  int status;
  const char* message;  // in the first line on standard error
};

std::vector<Case> FailureCases() {
  std::vector<Case> cases;
  cases.push_back({"damaged", {1, 2, 3, 4, 5, 6, 7}, {}, 1, "IS NOT A SYSTEM FILE"});
  cases.push_back({"no-surface", {}, LensSystem{}, 1, "THE SYSTEM HAS NO LENS SURFACE"});
  LensSystem zeroIndex = MakeLens(100, 5, {{0.02, 5, 10, 1.5, 60}, {-0.02, 50, 10}});
  SetGlass(zeroIndex, 1, 0, zeroIndex.abbe[1]);
  cases.push_back({"zero-index", {}, zeroIndex, 1, "THE INDEX AFTER SURFACE 1 IS ZERO"});
  cases.push_back({"closed-stop",
                   {},
                   MakeLens(100, 5, {{0.02, 5, 0, 1.5, 60}, {-0.02, 50, 10}}),
                   1,
                   "THE APERTURE STOP, SURFACE 1, HAS A CLEAR RADIUS OF 0"});
  return cases;
}

TEST(Report, FilesAndSystemsThatCannotBeReportedExitWithOne) {
  TempDirectory dir;
  const Outcome missing = Lumivane({"report", dir / "none.lens"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "lumivane report: " + (dir / "none.lens") + ": no such file\n");
  for (const Case& c : FailureCases()) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / (std::string(c.name) + ".lens");
    std::string error;
    if (!c.bytes.empty())
      WriteBytes(path, c.bytes);
    else
      ASSERT_TRUE(SaveSystemFile(path, c.lens, error)) << error;
    for (const char* format : {"text", "html"}) {
      const Outcome run = format == std::string("text")
                              ? Lumivane({"report", path})
                              : Lumivane({"report", "--html", dir / "out.html", path});
      EXPECT_EQ(run.status, c.status);
      EXPECT_EQ(run.out, "");
      EXPECT_NE(FirstLine(run.err).find(c.message), std::string::npos) << run.err;
      EXPECT_NE(FirstLine(run.err).find(path), std::string::npos) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "out.html"));
  }
}

// A refused system still has its prescription: the system data alone can be reported, with the
// display's message in place of the image.
TEST(Report, SystemDataOfARefusedSystem) {
  TempDirectory dir;
  std::string error;
  ASSERT_TRUE(SaveSystemFile(dir / "flat.lens", FailureCases()[2].lens, error)) << error;
  const Outcome run = Lumivane({"report", "--only", "system", dir / "flat.lens"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("NO PARAXIAL IMAGE: THE INDEX AFTER SURFACE 1 IS ZERO"),
            std::string::npos);
  EXPECT_NE(run.out.find("Aperture:  none: THE INDEX AFTER SURFACE 1 IS ZERO"), std::string::npos);
}

TEST(Report, UsageErrorsExitWithTwoNamingTheArgument) {
  const std::string file = (Examples() / "cooke-triplet.lens").string();
  const struct {
    std::vector<std::string> args;
    const char* named;
  } cases[] = {
      {{"report", "--frobnicate", file}, "--frobnicate"},
      {{"report", "--rings", "11", file}, "--rings 11"},
      {{"report", "--rings", "0", file}, "--rings 0"},
      {{"report", "--rings", "four", file}, "--rings four"},
      {{"report", "--field", "abc", file}, "--field abc"},
      {{"report", "--field=nan", file}, "--field nan"},
      {{"report", "--only", "system,bogus", file}, "'bogus'"},
      {{"report", "--focus", "far", file}, "--focus far"},
      {{"report", "--focus", "1e7", file}, "--focus 1e7"},
      {{"report", "--only", "", file}, "''"},
      {{"report", "--frequencies", "20,,40", file}, "--frequencies 20,,40"},
      {{"report", "--frequencies", "20,-40", file}, "--frequencies 20,-40"},
      {{"report", "--frequencies", "1,2,3,4", file}, "--frequencies 1,2,3,4"},
      {{"report", "--focus-step", "0", file}, "--focus-step 0"},
      {{"report", "--focus-frequency", "inf", file}, "--focus-frequency inf"},
      {{"report", file, "--html"}, "--html needs a value"},
      {{"report"}, "no system file"},
      {{"report", file, file}, "more than one file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    const Outcome run = Lumivane(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(FirstLine(run.err).find(c.named), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(std::string(ReportUsage())), std::string::npos);
  }
  const Outcome help = Lumivane({"report", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, ReportUsage());
}

// The figures' own settings reach them: the frequencies of the MTF against field, and the step
// and frequency of the through-focus planes, each table the one computed with them.
TEST(Report, TheFiguresTakeTheirFrequenciesAndStepFromTheCommandLine) {
  const std::string file = (Examples() / "cooke-triplet.lens").string();
  const Outcome run = Lumivane({"report", "--frequencies", "20,45.5", "--focus-step", "0.004",
                                "--focus-frequency", "30", "--only", "field,throughfocus", file});
  ASSERT_EQ(run.status, 0) << run.err;
  LensSystem lens;
  std::string error;
  ASSERT_EQ(LoadSystemFile(file, lens, error), LoadResult::kLoaded) << error;
  const ImagedSystem imaged = ImageSystem(lens);
  WaveSettings settings;
  const FieldFigures figures = ComputeFieldFigures(imaged, settings, {20, 45.5});
  ASSERT_EQ(figures.frequency, (std::vector<double>{20, 45.5}));
  std::vector<Table> tables;
  for (const FieldFigure which : {FieldFigure::kSpot, FieldFigure::kWavefront, FieldFigure::kMtf})
    tables.push_back(FieldFiguresTable(figures, which, lens.wavelengths));
  for (const double field : {0.0, 1.0}) {
    settings.fieldFraction = field;
    const ThroughFocus tf = ComputeThroughFocus(imaged, settings, {0.004, 30});
    EXPECT_EQ(tf.step, 0.004);
    EXPECT_EQ(tf.frequency, 30);
    tables.push_back(ThroughFocusTable(tf, lens.wavelengths));
  }
  ExpectTablesInOrder(run.out, tables);
  EXPECT_NE(run.out.find("MTF at 30.00 cycles/mm, 11 planes 0.004 mm apart"), std::string::npos);
}

// "report" hands everything after it to the report, its options too, which the program's own
// parser would refuse; a file that is merely named like it starts the program.
TEST(Report, OnlyTheWordReportStartsTheReport) {
  const CommandLine report = ParseCommandLine({"report", "--html", "x.html", "--rings=3", "a"});
  EXPECT_EQ(report.mode, CommandLine::Mode::kReport);
  EXPECT_EQ(report.arguments, (std::vector<std::string>{"--html", "x.html", "--rings=3", "a"}));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"reports"}, {"examples/report"}, {"--", "report"}})
    EXPECT_EQ(ParseCommandLine(args).mode, CommandLine::Mode::kInteractive) << args.back();
}

// No control character (C0, DEL or C1 U+0080..U+009F) in `text` but its own line ends.
void ExpectNoControlCharacter(const std::string& text) {
  for (size_t k = 0; k < text.size(); ++k) {
    const auto byte = static_cast<unsigned char>(text[k]);
    const bool c1 = byte == 0xC2 && k + 1 < text.size() &&
                    static_cast<unsigned char>(text[k + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[k + 1]) <= 0x9F;
    ASSERT_TRUE(text[k] == '\n' || (byte >= 0x20 && byte != 0x7F && !c1))
        << "byte " << int{byte} << " at " << k;
  }
}

// A file name is any bytes but '/' and NUL: a line end followed by a line of the report must not
// give the README's `grep` a second focal length, nor an escape sequence reach the terminal.
TEST(ReportText, AFileNameCannotForgeALineOrReachTheTerminal) {
  TempDirectory dir;
  const std::string forged = "Effective Focal Length  (F')     999.000000";
  const std::string file = dir / ("x\n" + forged + "\n.lens");
  std::filesystem::copy_file(Examples() / "cooke-triplet.lens", file);
  const Outcome run = Lumivane({"report", file});
  ASSERT_EQ(run.status, 0) << run.err;
  // The README's grep: a table's line, which starts with blanks (the head's lines start with
  // their label, where the name stands).
  const std::regex grep("^ *Effective Focal Length  \\(F'\\)");
  std::vector<std::string> matching;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);)
    if (std::regex_search(line, grep)) matching.push_back(line);
  ASSERT_EQ(matching.size(), 1u);
  EXPECT_EQ(matching[0], "     Effective Focal Length  (F') =     50.001752");
  EXPECT_NE(run.out.find("\nFile:      " + dir.Path() + "/x\\n" + forged + "\\n.lens\n"),
            std::string::npos);

  // The same report as for a plain name, line for line: no line more, and no control byte.
  const std::string plain = dir / "plain.lens";
  std::filesystem::copy_file(Examples() / "cooke-triplet.lens", plain);
  const Outcome plainRun = Lumivane({"report", plain});
  ASSERT_EQ(plainRun.status, 0) << plainRun.err;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'),
            std::count(plainRun.out.begin(), plainRun.out.end(), '\n'));
  ExpectNoControlCharacter(run.out);

  // Each control character as its escape in the head; a backslash doubled, so that an escape
  // never reads like the same letters in a name.
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"clear\x1b[2J", "clear\\x1b[2J"},
      {"tab\there", "tab\\there"},
      {"return\rhere", "return\\rhere"},
      {"bell\x07", "bell\\x07"},
      {"delete\x7f", "delete\\x7f"},
      {"csi\xC2\x9B"
       "2J",
       "csi\\x9b2J"},
      {"back\\nslash", "back\\\\nslash"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    const std::string named = dir / (c.name + ".lens");
    std::filesystem::copy_file(Examples() / "thin-lens.lens", named);
    const Outcome report = Lumivane({"report", "--only", "cardinal", named});
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_NE(report.out.find("\nFile:      " + dir.Path() + "/" + c.shown + ".lens\n"),
              std::string::npos)
        << report.out.substr(0, 200);
    ExpectNoControlCharacter(report.out);
  }
}

// The row of Seidel sums is named "Sum" in the report's text and page, under the surface numbers;
// the screen's own table and printout keep it unnamed.
TEST(Report, TheSeidelSumsAreNamedInTheTextAndThePage) {
  for (const auto& file : SampleFiles()) {
    SCOPED_TRACE(file.filename().string());
    LensSystem lens;
    std::string error;
    ASSERT_EQ(LoadSystemFile(file.string(), lens, error), LoadResult::kLoaded) << error;
    const SeidelCoefficients seidel = ComputeSeidelCoefficients(ImageSystem(lens));
    const Table screen = SeidelTable(seidel);
    const std::vector<PrintLine> printed = PrintLines(screen);
    const std::string unnamed = "     " + NoteText(screen, screen.notes[1], Medium::kPrint);
    EXPECT_NE(std::find_if(printed.begin(), printed.end(),
                           [&](const PrintLine& line) { return "     " + line.text == unnamed; }),
              printed.end());

    const Outcome text = Lumivane({"report", "--only", "seidel", file.string()});
    ASSERT_EQ(text.status, 0) << text.err;
    std::vector<std::string> named;
    std::istringstream lines(text.out);
    for (std::string line; std::getline(lines, line);)
      if (line.find("Sum") != std::string::npos) named.push_back(line);
    ASSERT_EQ(named.size(), 1u);
    // "Sum" ends in column 7, where the surface numbers end; the seven sums follow in their
    // columns, ten wide each.
    EXPECT_EQ(named[0].substr(0, 7), "    Sum");
    ASSERT_EQ(named[0].size(), 7u + 7 * 10);
    for (int k = 0; k < kSeidelColumns; ++k)
      EXPECT_NEAR(std::stod(named[0].substr(7 + 10 * k, 10)), seidel.sums[k], 5e-7) << k;
    // The image-space row below it as the screen prints it.
    EXPECT_NE(text.out.find(named[0] + "\n\n     " +
                            NoteText(screen, screen.notes[2], Medium::kPrint) + "\n"),
              std::string::npos);

    const Outcome html = Lumivane({"report", "--html", "-", "--only", "seidel", file.string()});
    ASSERT_EQ(html.status, 0) << html.err;
    const ParsedXml page = ParseXml(html.out);
    ASSERT_EQ(page.error, "");
    // The cells of the table's foot, row by row.
    std::vector<std::vector<std::string>> foot;
    for (const Element& e : page.elements) {
      if (e.name != "td" || page.elements[e.ancestors.back()].name != "tr") continue;
      const size_t row = e.ancestors.back();
      if (page.elements[e.ancestors[e.ancestors.size() - 2]].name != "tfoot") continue;
      if (foot.empty() || foot.back().front() != std::to_string(row))
        foot.push_back({std::to_string(row)});
      foot.back().push_back(e.text);
    }
    ASSERT_EQ(foot.size(), 2u);
    ASSERT_EQ(foot[0].size(), 9u);
    EXPECT_EQ(foot[0][1], "Sum");
    for (int k = 0; k < kSeidelColumns; ++k)
      EXPECT_NEAR(std::stod(foot[0][2 + k]), seidel.sums[k], 5e-7) << k;
    EXPECT_EQ(foot[1][1], "");  // the image-space row as it was
  }
}

// ---- cells under columns ----

// The body rows of the first HTML table of `html`: each row's cells in order, an empty cell
// as "", an outcome's cell with its span in front ("2|Ray missed surface.").
std::vector<std::vector<std::string>> BodyRows(const std::string& html) {
  const ParsedXml page = ParseXml(html);
  EXPECT_EQ(page.error, "");
  std::vector<std::vector<std::string>> rows;
  size_t lastRow = std::string::npos;
  for (const Element& e : page.elements) {
    if (e.name != "td" || e.ancestors.size() < 2) continue;
    const size_t row = e.ancestors.back();
    if (page.elements[e.ancestors[e.ancestors.size() - 2]].name != "tbody") continue;
    if (row != lastRow) rows.emplace_back();
    lastRow = row;
    const auto span = e.attributes.find("colspan");
    rows.back().push_back(span == e.attributes.end() ? e.text : span->second + "|" + e.text);
  }
  return rows;
}

TEST(ReportCells, EveryCellStandsUnderItsColumnAndEmptyCellsStay) {
  // The display alternates surface lines (curv, clrad) and gap lines (separation, nd, V): each
  // value must land under its own heading, with the cells between left empty.
  TempDirectory dir;
  const std::string path = dir / "two.lens";
  LensSystem lens = MakeLens(kInfiniteDistance, 0.1, {{0.02, 5, 10, 1.5, 60}, {-0.02, 50, 10}});
  std::string error;
  ASSERT_TRUE(SaveSystemFile(path, lens, error)) << error;
  const Outcome html = Lumivane({"report", "--html", "-", "--only", "system", path});
  ASSERT_EQ(html.status, 0) << html.err;
  const auto rows = BodyRows(html.out);
  ASSERT_GE(rows.size(), 4u);
  using Cells = std::vector<std::string>;
  EXPECT_EQ(rows[1], (Cells{"", "", "INFINITY", "", "1.000000", "0.000000"}));
  EXPECT_EQ(rows[2], (Cells{"1", "0.020000", "", "10.000000", "", ""}));
  EXPECT_EQ(rows[3], (Cells{"", "", "5.000000", "", "1.500000", "60.000000"}));
}

// A catalogue glass is named whole in a column of its own, "glass", on its gap's row, the other
// rows' cells there left empty; the text report's line of that gap ends with the name after V.
TEST(ReportCells, ACatalogueGlassIsNamedInAColumnOfItsOwn) {
  LensSystem lens = MakeLens(kInfiniteDistance, 0.1,
                             {{0.02, 5, 10, 1.5, 60}, {-0.02, 2, 10, 1.6, 40}, {0.01, 50, 10}});
  SetGlass(lens, 2, FindGlass("MP-TAF101-100").glass);  // one of the longest names
  ReportOptions options;
  options.only = {FindAnalysis("system")};
  Report report;
  std::string error;
  ASSERT_TRUE(BuildReport("doublet", lens, options, report, error)) << error;

  const std::string html = ReportHtml(report);
  const ParsedXml page = ParseXml(html);
  ASSERT_EQ(page.error, "");
  using Cells = std::vector<std::string>;
  EXPECT_EQ(page.Texts("th"), (Cells{"surf", "curv", "separation", "clrad", "nd", "V", "glass"}));
  const auto rows = BodyRows(html);
  ASSERT_EQ(rows.size(), 9u);  // surfaces 0..3 with their gaps, the image surface
  for (const Cells& row : rows) EXPECT_EQ(row.size(), 7u) << row[0];
  EXPECT_EQ(rows[3], (Cells{"", "", "5.000000", "", "1.500000", "60.000000", ""}));
  EXPECT_EQ(rows[5], (Cells{"", "", "2.000000", "", Fixed(lens.nd[2], 1, 6),
                            Fixed(lens.abbe[2], 1, 6), "MP-TAF101-100"}));
  EXPECT_EQ(rows[4][6], "");  // a surface's line

  // The gap's line: 15 blanks, the separation, 15 blanks, nd and V 13 wide, the name.
  const std::string line = "     " + std::string(15, ' ') + Fixed(2, 13, 6) + std::string(15, ' ') +
                           Fixed(lens.nd[2], 13, 6) + Fixed(lens.abbe[2], 13, 6) +
                           " MP-TAF101-100\n";
  EXPECT_NE(ReportText(report).find("\n" + line), std::string::npos) << ReportText(report);
}

// The wavefront's 11 x 11 grid: a head for y and each x, and every row with a cell for each of
// them, so that a value outside the pupil's middle stays under its own x; the summary above it
// is a table of its own, quantity, value and unit.
TEST(ReportCells, TheWavefrontGridKeepsEveryValueUnderItsX) {
  const Outcome html = Lumivane({"report", "--html", "-", "--only", "wavefront", "--field", "0",
                                 (SourceDir() / "examples" / "cooke-triplet.lens").string()});
  ASSERT_EQ(html.status, 0) << html.err;
  const ParsedXml page = ParseXml(html.out);
  ASSERT_EQ(page.error, "");
  // Each table's heads (their own text, the unit standing apart) and its body rows.
  struct HtmlTable {
    std::vector<std::string> heads;
    std::vector<std::vector<std::string>> rows;
  };
  std::map<size_t, HtmlTable> tables;
  std::map<size_t, size_t> lastRow;
  for (const Element& e : page.elements) {
    if ((e.name != "th" && e.name != "td") || e.ancestors.size() < 3) continue;
    const size_t table = e.ancestors[e.ancestors.size() - 3];
    const std::string text = e.text.substr(0, e.text.find_last_not_of(' ') + 1);
    if (e.name == "th") {
      tables[table].heads.push_back(text);
    } else if (page.elements[e.ancestors[e.ancestors.size() - 2]].name == "tbody") {
      if (!lastRow.count(table) || lastRow[table] != e.ancestors.back())
        tables[table].rows.emplace_back();
      lastRow[table] = e.ancestors.back();
      tables[table].rows.back().push_back(text);
    }
  }
  ASSERT_GE(tables.size(), 2u);
  const HtmlTable& summary = tables.begin()->second;
  const HtmlTable& wavefront = std::next(tables.begin())->second;
  EXPECT_EQ(summary.heads, (std::vector<std::string>{"quantity", "value", "unit"}));
  EXPECT_EQ(summary.rows.front().front(), "RMS wavefront error");
  std::vector<std::string> grid = {"y"};
  for (int k = -5; k <= 5; ++k) grid.push_back(Fixed(k / 5.0, 1, 1));
  EXPECT_EQ(wavefront.heads, grid);
  const auto& rows = wavefront.rows;
  ASSERT_EQ(rows.size(), 11u);
  for (const auto& row : rows) EXPECT_EQ(row.size(), 12u) << row[0];
  // At y = 0.8 the pupil spans x = -0.4 ... 0.4: the cells of x = -1.0 ... -0.6 are empty.
  EXPECT_EQ(rows[1][0], "0.8");
  EXPECT_EQ(rows[1][1], "");
  EXPECT_EQ(rows[1][3], "");
  EXPECT_NE(rows[1][4], "");
  EXPECT_EQ(rows[1][4], rows[1][8]);  // the wavefront on axis is symmetric in x
}

TEST(ReportCells, AMessageSpansTheColumnsItReplaces) {
  SpotDiagram spot;
  spot.rayCount = 2;
  spot.hits[0] = {RayOutcome::kReached, 0, 0.5, -0.25};
  spot.hits[1].outcome = RayOutcome::kMissed;
  Report report;
  AnalysisPart part;
  part.id = "spots";
  part.table = SpotListTable(spot);
  report.parts.push_back(std::move(part));
  const auto rows = BodyRows(ReportHtml(report));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "0.500000", "-0.250000"}));
  ASSERT_EQ(rows[1].size(), 2u);
  EXPECT_EQ(rows[1][1], "2|Ray missed surface.");
}

// ---- HTML and SVG ----

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ReportHtml, EveryTableAndPictureInAWellFormedPage) {
  TempDirectory dir;
  // A file name with the characters markup reserves.
  const std::string file = dir / "a<b>&c.lens";
  std::filesystem::copy_file(Examples() / "cooke-triplet.lens", file);
  const Outcome run =
      Lumivane({"report", "--html", dir / "report.html", "--svg", dir / "svg", file});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  const std::string html = ReadText(dir / "report.html");
  const ParsedXml page = ParseXml(html);
  ASSERT_EQ(page.error, "");
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("href=\"http"), std::string::npos);  // nothing outside the page
  EXPECT_EQ(html.find("src="), std::string::npos);

  ASSERT_FALSE(page.All("title").empty());
  EXPECT_EQ(page.All("title")[0]->text, "Lumivane report: " + file);
  EXPECT_NE(html.find("@media print"), std::string::npos);

  LensSystem lens;
  std::string error;
  ASSERT_EQ(LoadSystemFile(file, lens, error), LoadResult::kLoaded);
  const std::vector<Table> tables = ScreenTables(lens, 1.0, 4);
  // The table of each part; a wavefront's summary stands in a table of its own above it.
  std::vector<const Element*> htmlTables;
  for (const Element* table : page.All("table"))
    if (!table->attributes.count("class")) htmlTables.push_back(table);
  ASSERT_EQ(htmlTables.size(), tables.size());
  const auto headings = page.All("h2");
  ASSERT_EQ(headings.size(), tables.size());
  // Each table's rows, and in them the trimmed cells of the screen's table in order.
  std::vector<std::vector<std::string>> rowsOfTable(htmlTables.size());
  std::vector<size_t> tableIndex(page.elements.size(), SIZE_MAX);
  for (size_t t = 0; t < htmlTables.size(); ++t)
    tableIndex[htmlTables[t] - page.elements.data()] = t;
  for (const Element& e : page.elements) {
    if (e.name != "td") continue;
    // td inside tbody > tr > table
    const size_t table = e.ancestors[e.ancestors.size() - 3];
    const Element& section = page.elements[e.ancestors[e.ancestors.size() - 2]];
    if (section.name != "tbody") continue;
    if (tableIndex[table] == SIZE_MAX) continue;  // a summary's table
    if (!e.text.empty()) rowsOfTable[tableIndex[table]].push_back(e.text);
  }
  for (size_t t = 0; t < tables.size(); ++t) {
    SCOPED_TRACE(tables[t].title);
    EXPECT_EQ(headings[t]->text, tables[t].title);
    // Every cell that holds something, as the screen writes it, trimmed.
    std::vector<std::string> expected;
    for (const Row& row : tables[t].rows) {
      int column = 0;
      for (const TableCell& cell : row.cells) {
        const std::string text = CellText(tables[t], cell, column);
        column += std::max(1, cell.span);
        const size_t first = text.find_first_not_of(' ');
        if (first != std::string::npos)
          expected.push_back(text.substr(first, text.find_last_not_of(' ') - first + 1));
      }
    }
    EXPECT_EQ(rowsOfTable[t], expected);
  }

  // The pictures inline, the same as files, each a parsable SVG with its title.
  const std::vector<std::string> names = {"layout",
                                          "lsa",
                                          "fan-tangential",
                                          "fan-sagittal",
                                          "field-curves",
                                          "distortion",
                                          "spot-d-axis",
                                          "spot-C-axis",
                                          "spot-F-axis",
                                          "spot-d-full",
                                          "spot-C-full",
                                          "spot-F-full",
                                          "wavefront-axis",
                                          "psf-axis",
                                          "psf-poly-axis",
                                          "wavefront-full",
                                          "psf-full",
                                          "psf-poly-full",
                                          "zernike-fringe-axis",
                                          "zernike-noll-axis",
                                          "zernike-fringe-full",
                                          "zernike-noll-full",
                                          "mtf-axis",
                                          "mtf-poly-axis",
                                          "mtf-full",
                                          "mtf-poly-full",
                                          "encircled-axis",
                                          "encircled-full",
                                          "field-spot",
                                          "field-wavefront",
                                          "field-mtf",
                                          "throughfocus-mtf-axis",
                                          "throughfocus-spot-axis",
                                          "throughfocus-wavefront-axis",
                                          "throughfocus-spot-diagram-axis",
                                          "throughfocus-mtf-full",
                                          "throughfocus-spot-full",
                                          "throughfocus-wavefront-full",
                                          "throughfocus-spot-diagram-full"};
  EXPECT_EQ(page.All("svg").size(), names.size());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    bool inline_ = false;
    for (const Element* figure : page.All("figure"))
      inline_ |= figure->attributes.at("id") == "picture-" + name;
    EXPECT_TRUE(inline_);
    const ParsedXml svg = ParseXml(ReadText(dir / ("svg/" + name + ".svg")));
    EXPECT_EQ(svg.error, "");
    ASSERT_FALSE(svg.All("svg").empty());
    ASSERT_FALSE(svg.All("desc").empty());
    EXPECT_NE(svg.All("desc")[0]->text.find("a<b>&c.lens"), std::string::npos);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "svg"),
                          std::filesystem::directory_iterator()),
            static_cast<long>(names.size()));
}

TEST(ReportHtml, AFileNameThatIsNoUtf8StillGivesAWellFormedPage) {
  TempDirectory dir;
  const std::string file = dir / "bad\xff\xc3.lens";
  std::filesystem::copy_file(Examples() / "thin-lens.lens", file);
  const Outcome run = Lumivane({"report", "--html", "-", "--only", "system,lsa", file});
  ASSERT_EQ(run.status, 0) << run.err;
  const ParsedXml page = ParseXml(run.out);
  EXPECT_EQ(page.error, "");
  EXPECT_NE(run.out.find("bad\xEF\xBF\xBD\xEF\xBF\xBD.lens"), std::string::npos);
  EXPECT_EQ(page.All("svg").size(), 2u);
}

// File names that look like UTF-8 but are none (a surrogate, a code point above U+10FFFF, an
// overlong form), and characters that XML does not allow (the non-characters U+FFFE and U+FFFF,
// control characters): the page and every picture, each of which carries the name, still parse,
// with U+FFFD in their place.
TEST(ReportHtml, FileNamesOfAnyBytesGiveAWellFormedPageAndPictures) {
  const std::string fffd = "\xEF\xBF\xBD";
  const struct {
    const char* name;
    std::string bytes;
    std::string read;
  } cases[] = {
      {"surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
      {"above U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {"overlong", "\xE0\x80\xAF", fffd + fffd + fffd},
      {"non-character U+FFFE", "\xEF\xBF\xBE", fffd},
      {"non-character U+FFFF", "\xEF\xBF\xBF", fffd},
      {"control character", "\x01", fffd},
      {"escape", "\x1b[31m", fffd + "[31m"},
      {"markup and letters", "<\xC3\xA9>&", "<\xC3\xA9>&"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory dir;
    const std::string file = dir / ("lens-" + c.bytes + ".lens");
    std::filesystem::copy_file(Examples() / "cooke-triplet.lens", file);
    const Outcome run =
        Lumivane({"report", "--html", dir / "report.html", "--svg", dir / "svg", file});
    ASSERT_EQ(run.status, 0) << run.err;
    const ParsedXml page = ParseXml(ReadText(dir / "report.html"));
    ASSERT_EQ(page.error, "");
    const std::string shown = "lens-" + c.read + ".lens";
    ASSERT_FALSE(page.All("title").empty());
    EXPECT_EQ(page.All("title")[0]->text, "Lumivane report: " + dir.Path() + "/" + shown);
    EXPECT_EQ(page.All("h1")[0]->text, "Lumivane report: " + dir.Path() + "/" + shown);
    bool fileLine = false;
    for (const Element* value : page.All("dd"))
      fileLine |=
          value->attributes.at("class") == "file" && value->text == dir.Path() + "/" + shown;
    EXPECT_TRUE(fileLine);
    // The pictures inline and as files: each names the file in its caption.
    const auto inlineCaptions = page.Texts("desc");
    EXPECT_EQ(inlineCaptions.size(), 39u);
    for (const std::string& caption : inlineCaptions)
      EXPECT_NE(caption.find(shown), std::string::npos) << caption;
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "svg")) {
      SCOPED_TRACE(entry.path().filename().string());
      ++files;
      const ParsedXml svg = ParseXml(ReadText(entry.path().string()));
      ASSERT_EQ(svg.error, "");
      ASSERT_FALSE(svg.All("desc").empty());
      EXPECT_NE(svg.All("desc")[0]->text.find(shown), std::string::npos);
    }
    EXPECT_EQ(files, 39u);
  }
}

TEST(ReportHtml, DashWritesThePageToStandardOutput) {
  const Outcome run = Lumivane(
      {"report", "--html", "-", "--only", "cardinal", (Examples() / "thin-lens.lens").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const ParsedXml page = ParseXml(run.out);
  EXPECT_EQ(page.error, "");
  EXPECT_EQ(page.All("table").size(), 1u);
  EXPECT_EQ(page.All("svg").size(), 0u);
}

TEST(ReportHtml, AnUnwritablePageExitsWithOne) {
  TempDirectory dir;
  const Outcome run = Lumivane(
      {"report", "--html", dir / "missing/report.html", (Examples() / "thin-lens.lens").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("missing/report.html: cannot be written"), std::string::npos);
}

// ---- verify ----

TEST(Verify, PassesOnTheSamplesAndFailsOnAnAlteredFigure) {
  const Outcome passing = Lumivane({"verify", Examples().string()});
  EXPECT_EQ(passing.status, 0) << passing.out << passing.err;
  EXPECT_EQ(passing.out.find("FAIL"), std::string::npos);
  {
    // Without a directory: the samples of the current directory.
    const CurrentDirectory root(SourceDir().string());
    const Outcome here = Lumivane({"verify"});
    EXPECT_EQ(here.status, 0) << here.err;
    EXPECT_EQ(here.out, passing.out);
  }

  TempDirectory dir;
  for (const auto& entry : std::filesystem::directory_iterator(Examples()))
    std::filesystem::copy(entry.path(), dir / entry.path().filename().string());
  std::string table = ReadText(dir / "published.tsv");
  const std::string figure = "cooke-triplet.lens\tefl\t50\t";
  const size_t at = table.find(figure);
  ASSERT_NE(at, std::string::npos);
  table.replace(at, figure.size(), "cooke-triplet.lens\tefl\t50.5\t");
  std::ofstream(dir / "published.tsv", std::ios::trunc) << table;
  const Outcome failing = Lumivane({"verify", dir.Path()});
  EXPECT_EQ(failing.status, 1);
  size_t failures = 0;
  std::istringstream lines(failing.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("FAIL") == std::string::npos) continue;
    ++failures;
    EXPECT_EQ(line.rfind("cooke-triplet.lens", 0), 0u) << line;
    EXPECT_NE(line.find("efl"), std::string::npos) << line;
  }
  EXPECT_EQ(failures, 1u);
}

// ---- the committed sample reports ----

// The text or page with its date left out.
std::string WithoutDate(std::string text) {
  for (const std::string& start : {std::string("Date:"), std::string("<dd class=\"date\">")}) {
    const size_t at = text.find(start);
    if (at == std::string::npos) continue;
    text.erase(at + start.size(), text.find('\n', at) - at - start.size());
  }
  return text;
}

// The first line where two texts differ, for a short failure message; empty when they agree.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  std::istringstream a(expected), b(actual);
  std::string lineA, lineB;
  for (int number = 1;; ++number) {
    const bool moreA = static_cast<bool>(std::getline(a, lineA));
    const bool moreB = static_cast<bool>(std::getline(b, lineB));
    if (!moreA && !moreB) return expected == actual ? "" : "the line ends differ";
    if (moreA != moreB || lineA != lineB)
      return "line " + std::to_string(number) + ": committed \"" + (moreA ? lineA : "(end)") +
             "\", now \"" + (moreB ? lineB : "(end)") + "\"";
  }
}

// The Cooke triplet's reports under examples/ are what `lumivane report` gives from the
// repository root.  LUMIVANE_UPDATE_EXAMPLES=1 writes them again.
TEST(Report, CommittedSampleReportsAreCurrent) {
  TempDirectory dir;
  const CurrentDirectory root(SourceDir().string());
  const Outcome text = Lumivane({"report", "examples/cooke-triplet.lens"});
  ASSERT_EQ(text.status, 0) << text.err;
  const Outcome html =
      Lumivane({"report", "--html", dir / "report.html", "examples/cooke-triplet.lens"});
  ASSERT_EQ(html.status, 0) << html.err;
  const std::string page = ReadText(dir / "report.html");
  const char* update = std::getenv("LUMIVANE_UPDATE_EXAMPLES");
  if (update && std::string(update) == "1") {
    std::ofstream("examples/cooke-triplet-report.txt", std::ios::binary | std::ios::trunc)
        << text.out;
    std::ofstream("examples/cooke-triplet-report.html", std::ios::binary | std::ios::trunc) << page;
  }
  EXPECT_EQ(FirstDifference(WithoutDate(ReadText("examples/cooke-triplet-report.txt")),
                            WithoutDate(text.out)),
            "");
  EXPECT_EQ(FirstDifference(WithoutDate(ReadText("examples/cooke-triplet-report.html")),
                            WithoutDate(page)),
            "");
  EXPECT_NE(WithoutDate(text.out), text.out);  // a date was there to leave out
  EXPECT_NE(WithoutDate(page), page);
}

}  // namespace
}  // namespace lumivane
