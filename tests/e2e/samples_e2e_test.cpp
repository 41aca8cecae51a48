// Every sample system through every analysis screen of the real program, in a pseudo-terminal:
// load it, display it, all paraxial screens, the Seidel table, every exact screen and one short
// optimization, each printout answered Yes; then quit and read the printer file.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/tmux_program.h"

namespace lumivane::e2e {
namespace {

namespace fs = std::filesystem;

// Screens redraw within milliseconds; the margin is for a loaded machine (and sanitizers).
constexpr double kScreenSeconds = 20;

// A file that is missing or cannot be opened reads as an empty string, not as an error. The walk
// relies on this when it polls a printer file that may not exist yet.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One row of the parameter table. It holds what differs between the samples in the walk; the
// expected figures come from the README instead.
struct Sample {
  const char* file;
  bool objectAtInfinity;
  // The surface whose curvature the optimization varies. Walk steps through the variable menus
  // from surface 1 up to this one, so a wrong number makes it wait for a menu title that does not
  // come.
  int lastSurface;
  const char* targetFocalLength;  // as typed, and as the focal length screen shows it
  const char* targetShown;
};

// A file name serves four purposes: it is copied from examples, typed at the load prompt, looked
// up in the README table, and cut at its first dot to name the test. A new row therefore needs its
// file and its README row, and a name that stays unique up to that dot.
const Sample kSamples[] = {
    {"thin-lens.lens", true, 1, "90", "90.000000"},
    {"biconvex-singlet.lens", true, 2, "100", "100.000000"},
    {"cemented-achromat.lens", true, 3, "20", "20.000000"},
    {"cooke-triplet.lens", true, 6, "50", "50.000000"},
    {"two-lens-relay.lens", false, 3, "40", "40.000000"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Sample.
// Without it a failure would show the parameter as raw bytes.
void PrintTo(const Sample& sample, std::ostream* out) { *out << sample.file; }

// The figures that examples/README.md lists for a file: F', LF' and the image distance.
struct Figures {
  // Kept as text and never parsed, so that the screens and printouts are compared digit for digit
  // with the README.
  std::string focalLength, backFocalDistance, imageDistance;
};

// Takes the first table row that starts with the file name in backquotes and has at least three
// cells. If there is none, or the README cannot be opened, all three figures come back empty,
// which the test checks before it starts the program.
Figures ReadmeFigures(const std::string& file) {
  std::ifstream in(SourceDirectory() / "examples" / "README.md");
  for (std::string line; std::getline(in, line);) {
    // With position 0, rfind is a plain test for a prefix, so a mention of the file elsewhere in a
    // line does not count. The closing backquote keeps a name from matching a longer one that
    // begins with it.
    if (line.rfind("| `" + file + "`", 0) != 0) continue;
    std::vector<std::string> cells;
    // Dropping the leading bar avoids an empty first cell. The closing bar adds no cell as long as
    // nothing follows it; a blank after it would count as one more cell and shift the three
    // figures.
    std::stringstream row(line.substr(1));
    for (std::string cell; std::getline(row, cell, '|');) {
      const size_t first = cell.find_first_not_of(' ');
      // Trims the blanks around a cell: in " 50.000 " the first other character is at 1 and the
      // last at 6, which gives 6 characters. A blank cell is handled apart, because substr would
      // throw when given npos as its start.
      cells.push_back(first == std::string::npos
                          ? ""
                          : cell.substr(first, cell.find_last_not_of(' ') - first + 1));
    }
    // Counting from the end lets the columns in front of the figures change freely. A matching row
    // with fewer cells is passed over and the search goes on.
    if (cells.size() >= 3) return {cells[cells.size() - 3], cells[cells.size() - 2], cells.back()};
  }
  return {};
}

// A 13-column value as the program writes it.
std::string Field13(const std::string& figure) {
  // Pads on the left: "50.000000" has 9 characters and gets 4 blanks. The size is compared first
  // because the unsigned subtraction would wrap for a longer figure, which is returned uncut.
  return std::string(figure.size() < 13 ? 13 - figure.size() : 0, ' ') + figure;
}

// One step of the walk: type `keys` (literal text), then press the tmux key `press` if any,
// then wait until every text of `screen` is on the screen and `printed` is in the printer file.
struct Step {
  std::string keys;
  std::string press;
  // May be empty when no screen is to follow, as after the last key of the walk.
  std::vector<std::string> screen;
  // Checked before the screen texts. The default lets most steps be written with three members; an
  // empty text means that the printer file is not looked at.
  std::string printed = "";
};

// Builds the whole dialogue in advance, and each step assumes the screen that the one before it
// left. The printouts answered with y here are those that PrintoutHeads expects in the same order,
// so a step added, removed or moved there needs the same change in that list.
std::vector<Step> Walk(const Sample& sample, const Figures& figures) {
  // One text for each menu, by which the walk knows that it is back there before it types the next
  // choice.
  const std::string mainMenu = "MAIN MENU";
  const std::string paraxialMenu = "Stops, pupils and windows";
  const std::string exactMenu = "absolute Coordinate ray trace";
  const std::string optimizationMenu = "OPTIMIZATION MENU";
  // The part that is the same for all samples up to here. It stops inside the absolute ray trace
  // screen, where the kind of object decides which values can be entered.
  std::vector<Step> steps = {
      {"x", "", {mainMenu}},
      // Load the sample.
      {"f", "", {"FILE HANDLING", "Load a system from disk"}},
      {"l", "", {"Enter Name of File to retrieve"}},
      {sample.file, "Enter", {"FILE HANDLING"}},
      {"q", "", {mainMenu}},
      // The prescription, with the computed image distance.
      {"d", "", {"SYSTEM DATA", "Send system data to printer?", figures.imageDistance}},
      {"y", "", {mainMenu}},
      // Every paraxial screen.
      {"p", "", {"PARAXIAL RAY TRACING", paraxialMenu}},
      {"t", "", {"PARAXIAL RAY TRACE TABLE", "Send y-nu ray trace table to printer?"}},
      {"y", "", {paraxialMenu}},
      {"i", "", {"Send image size and location to printer?", figures.imageDistance}},
      {"y", "", {paraxialMenu}},
      {"a", "", {"ARBITRARY PARAXIAL RAY TRACE", "Perform paraxial ray trace"}},
      {"p", "", {"Send paraxial ray trace data to printer?"}},
      {"y", "", {"Perform paraxial ray trace"}},
      {"q", "", {paraxialMenu}},
      {"c",
       "",
       {"Send cardinal point data to printer?", "(F') = " + Field13(figures.focalLength),
        "(LF') = " + Field13(figures.backFocalDistance)}},
      {"y", "", {paraxialMenu}},
      {"s", "", {"Send stop, pupil, and window data to printer?"}},
      {"y", "", {paraxialMenu}},
      {"v", "", {"Vignetting factor = ", "Send vignetting data to printer?"}},
      {"y", "", {paraxialMenu}},
      {"q", "", {mainMenu}},
      // Third-order coefficients.
      {"t",
       "",
       {"SEIDEL ABERRATION COEFFICIENTS", "Send Seidel aberration coefficients to printer?"}},
      {"y", "", {mainMenu}},
      // Every exact screen.
      {"e", "", {"EXACT RAY TRACING", exactMenu}},
      {"c", "", {"ABSOLUTE EXACT RAY TRACE"}},
  };
  // Takes a vector so that a braced list of steps can be passed directly, and appends it in order
  // to the steps so far.
  auto add = [&steps](std::vector<Step> more) {
    steps.insert(steps.end(), more.begin(), more.end());
  };
  // Both branches stay on the absolute ray trace screen, so the p that follows traces the ray in
  // either case. The expected value in the first is 2 * pi / 180 = 0.034907.
  if (sample.objectAtInfinity) {
    // A ray at the rim of the pupil, 2 degrees off axis (shown in radians).
    add({{"f", "", {"Enter Field Angle (degrees)"}}, {"2", "Enter", {"0.034907"}}});
  } else {
    // A ray parallel to the axis from the object point at height 5.
    add({{"y", "", {"Enter Y Coordinate on Object Surface"}},
         {"5", "Enter", {"5.000000"}},
         {"n", "", {"Enter N Direction Cosine"}},
         {"1", "Enter", {"N direction cosine. . . . . . . .      1.000000"}}});
  }
  // Asked for twice below, in the relative ray trace and in the ray intercept plot. The prompt and
  // the key on the next lines must be chosen by the same condition.
  const std::string relativeObjectPrompt = sample.objectAtInfinity
                                               ? "Enter Relative Field Angle (0 to 1)"
                                               : "Enter Relative Object Height";
  const std::string relativeObjectKey = sample.objectAtInfinity ? "f" : "o";
  // The texts must equal the program's own letter for letter. The 0.5 typed here comes back as
  // "relative field 0.50" in the printout heads. The ray intercept screen is run twice, first
  // tangential and, after d and s, sagittal; the tangential run wants a key before it asks about
  // the printer.
  add({
      {"p", "", {"EXACT RAY TRACE", "Send exact ray trace data to printer?"}},
      {"y", "", {"Perform exact ray trace"}},
      {"q", "", {exactMenu}},
      {"r", "", {"RELATIVE EXACT RAY TRACE"}},
      {relativeObjectKey, "", {relativeObjectPrompt}},
      {"0.5", "Enter", {"0.500000"}},
      {"p", "", {"EXACT RAY TRACE", "Send exact ray trace data to printer?"}},
      {"y", "", {"Peform exact ray trace"}},
      {"q", "", {exactMenu}},
      {"l", "", {"LONGITUDINAL SPHERICAL ABERRATION", "Send LSA data to printer?"}},
      {"y", "", {exactMenu}},
      {"i", "", {"RAY INTERCEPT PLOT", "Perform ray intercept"}},
      {"o", "", {relativeObjectPrompt}},
      {"0.5", "Enter", {"0.500000"}},
      {"p", "", {"TANGENTIAL RAY INTERCEPT DATA", "Hit any key to continue"}},
      {" ", "", {"Send tangential ray fan data to printer?"}},
      {"y", "", {"Perform ray intercept"}},
      {"d", "", {"Enter ray fan direction (s, t)"}},
      {"s", "Enter", {"     sagittal"}},
      {"p", "", {"SAGITTAL RAY INTERCEPT DATA", "Send sagittal ray fan data to printer?"}},
      {"y", "", {"Perform ray intercept"}},
      {"q", "", {exactMenu}},
      {"a", "", {"ASTIGMATISM", "Send Astigmatism data to printer?"}},
      {"y", "", {exactMenu}},
      {"d", "", {"DISTORTION", "Send Distortion data to printer?"}},
      {"y", "", {exactMenu}},
      {"s", "", {"SPOT DIAGRAM DATA", "Perform spot diagram"}},
      {"p", "", {"The rms spot size is = ", "Send exact ray trace data to printer?"}},
      {"y", "", {"Perform spot diagram"}},
      {"q", "", {exactMenu}},
      {"q", "", {mainMenu}},
      // One optimization: the last curvature varies, against spherical aberration and a
      // focal length target; three automatic iterations at most.
      {"o", "", {optimizationMenu}},
      {"v", "", {"SURFACE 1 VARIABLE SELECTION MENU"}},
  });
  // The v above has opened the menu of surface 1, and each q moves on to the next surface. With 3
  // as the last surface, two turns end at SURFACE 3; with 1 there are none.
  for (int i = 1; i < sample.lastSurface; ++i)
    add({{"q", "", {"SURFACE " + std::to_string(i + 1) + " VARIABLE SELECTION MENU"}}});
  // Starts in the last surface's menu, from which q leads back to the optimization menu instead of
  // to another surface. The run itself is the step that also names a printer text, so the walk
  // goes on only once the closing line has reached the file.
  add({
      {"c", "", {"Curvature . . . . . . . .   yes"}},
      {"q", "", {optimizationMenu}},
      {"a", "", {"ABERRATION SELECTION MENU"}},
      {"a", "", {"Enter weight for spherical aberration"}},
      {"1", "Enter", {"spherical Aberration. . . . .      1.000000"}},
      {"q", "", {optimizationMenu}},
      {"f", "", {"SET TARGET FOCAL LENGTH"}},
      {"t", "", {"Enter target focal length"}},
      {sample.targetFocalLength,
       "Enter",
       {"Target focal length . . . . . " + Field13(sample.targetShown)}},
      {"w", "", {"Enter focal length weight"}},
      {"1", "Enter", {"focal length Weight . . . . .      1.000000"}},
      {"q", "", {optimizationMenu}},
      {"o", "", {"OUTPUT SELECTION MENU"}},
      {"e", "", {"Error function . . . . . . . .   yes"}},
      {"p", "", {"Parameter vector . . . . . . .   yes"}},
      {"q", "", {optimizationMenu}},
      {"c", "", {"OPTIMIZATION CONTROL MENU"}},
      {"m", "", {"Enter maximum number of iterations to perform"}},
      {"3", "Enter", {"Maximum number of iterations .             3"}},
      {"q", "", {optimizationMenu}},
      // The run ends by itself and keeps its last status on the screen until a key.
      {"p",
       "",
       {"OPTIMIZATION OUTPUT", "Aberration function change . .", "Hit any key to continue"},
       "     Aberration function change "},
      {" ", "", {optimizationMenu}},
      {"q", "", {mainMenu}},
      // The image size screen made the image part of the data: quitting asks to save.
      {"q", "", {"QUIT", "Save current system data?"}},
      {"n", "", {}},
  });
  return steps;
}

// The head of every printout, in the order the walk prints them: each result screen's printout
// starts with its title, the exact ones with the wavelength and field on the next line.
std::vector<std::string> PrintoutHeads(const Figures& figures) {
  // Neighbouring literals join into one entry and a comma ends it, so a lost comma would merge two
  // heads. A head of several lines also proves that those lines follow each other directly. The
  // figures from the README are checked here a second time, now as printed.
  return {
      "     SYSTEM DATA\n"
      "     surf   curv        separation     clrad        nd           V",
      "     PARAXIAL RAY TRACE TABLE\n"
      "     Surf   -Phi         Tau",
      "     IMAGE SIZE AND LOCATION\n"
      "     Image Is Located at: " +
          Field13(figures.imageDistance),
      "     Image Size Is:       ",
      "     ARBITRARY PARAXIAL RAY TRACE\n"
      "     Surf      y          alpha",
      "     CARDINAL POINT LOCATIONS\n"
      "     Overall Lens Power     (Phi) = ",
      "     Effective Focal Length  (F') = " + Field13(figures.focalLength),
      "     Back Focal Length      (LF') = " + Field13(figures.backFocalDistance),
      "     DETERMINE STOPS, PUPILS AND WINDOWS\n"
      "     Aperture Stop is at Surface #   ",
      "     Exit Window Size        (RW') = ",
      "     VIGNETTING\n"
      "     Surf   radius       displacement",
      "     Vignetting factor = ",
      "     SEIDEL ABERRATION COEFFICIENTS\n"
      "     The Optical Invariant is = ",
      "     surf   S         C         A         P         D         AC        LC",
      "     EXACT RAY TRACE\n"
      "     d 587.6 nm\n"
      "     Surf     X          Y          Z          L          M          N",  // absolute
      "     EXACT RAY TRACE\n"
      "     d 587.6 nm, relative field 0.50, relative pupil height 1.00 at 0.00 deg\n"
      "     Surf     X          Y          Z          L          M          N",  // relative
      "     LONGITUDINAL SPHERICAL ABERRATION\n"
      "     F, d and C, axial object point\n"
      "     Rel Aperture    d-LSA        C-LSA        F-LSA",
      "     TANGENTIAL RAY INTERCEPT DATA\n"
      "     F, d and C, relative field 0.50\n"
      "     Rel Aperture     d-Y          C-Y          F-Y",
      "     SAGITTAL RAY INTERCEPT DATA\n"
      "     F, d and C, relative field 0.50\n"
      "     Rel Aperture     d-X          C-X          F-X",
      "     ASTIGMATISM\n"
      "     d 587.6 nm, relative field 0.0 to 1.0\n"
      "     Rel Field     tangential    sagittal",
      "     DISTORTION\n"
      "     d 587.6 nm, relative field 0.0 to 1.0\n"
      "     Rel Field  distortion %",
      "     SPOT DIAGRAM X-Y COORDINATES\n"
      "     d 587.6 nm, relative field 0.00, 4 rings\n"
      "     Ray      X          Y",
      "     The spot center is at Y = ",
      "     The rms spot size is = ",
      "     Iteration number . . . . . ",
      "     Initial error function . . ",
      "     New parameter values: ",
      "     Aberration function change ",
  };
}

class SampleWalkTest : public testing::TestWithParam<Sample> {};

// Runs one sample from the title screen to the exit of the program, then checks the printer file
// as a whole.
TEST_P(SampleWalkTest, VisitsEveryAnalysisScreenAndPrintsEveryTable) {
  const Sample& sample = GetParam();
  const Figures figures = ReadmeFigures(sample.file);
  // Stops here because a missing row would otherwise surface much later, as a search for a focal
  // length of 13 blanks.
  ASSERT_FALSE(figures.focalLength.empty()) << sample.file << " has no row in examples/README.md";

  std::string name = sample.file;
  name.resize(name.find('.'));
  // Declared before the program, so it is destroyed after it and the directory outlives the
  // program's object.
  const ScratchDirectory dir("sample-" + name);
  // The walk types the bare file name, so the sample has to lie in the program's directory.
  // Working on a copy also leaves the one in examples untouched.
  fs::copy_file(SourceDirectory() / "examples" / sample.file, dir / sample.file);
  const fs::path printer = dir / "printer-output.txt";
  TmuxProgram program(dir, "LUMIVANE_PRINTER=" + ShellQuote(printer.string()));
  // The first step of the walk is the key that this screen waits for, so nothing may be typed
  // before it shows.
  ASSERT_TRUE(program.WaitFor("Hit any key to continue", kScreenSeconds)) << program.Screen();

  const std::vector<Step> steps = Walk(sample, figures);
  // Keys go out only after the texts of the previous step have appeared. A fatal failure ends the
  // test at that step, so later steps do not type into the wrong screen.
  for (size_t k = 0; k < steps.size(); ++k) {
    const Step& step = steps[k];
    if (!step.keys.empty()) program.Type(step.keys);
    if (!step.press.empty()) program.Press(step.press);
    // The optimization takes longer than a redraw, so it gets up to 60 seconds where a screen text
    // gets 20. The file is read once more after the loop, so a text that arrives just at the
    // deadline still counts.
    if (!step.printed.empty()) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(60);
      while (ReadFile(printer).find(step.printed) == std::string::npos &&
             std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ASSERT_NE(ReadFile(printer).find(step.printed), std::string::npos)
          << "step " << k << " (keys \"" << step.keys << "\" " << step.press
          << "): the printer never received \"" << step.printed << "\"; screen:\n"
          << program.Screen();
    }
    for (const std::string& text : step.screen) {
      ASSERT_TRUE(program.WaitFor(text, kScreenSeconds))
          << sample.file << ", step " << k << " (keys \"" << step.keys << "\" " << step.press
          << "): \"" << text << "\" never appeared; the screen shows:\n"
          << program.Screen() << "\nstandard error:\n"
          << ReadFile(dir / ".stderr");
    }
  }
  // The n of the last step ends the program. Waiting for its exit before reading the printer file
  // makes sure that nothing more is written to it.
  ASSERT_EQ(program.ExitStatus(kScreenSeconds), 0) << "screen:\n"
                                                   << program.Screen() << "\nstandard error:\n"
                                                   << ReadFile(dir / ".stderr");

  const std::string printed = ReadFile(printer);
  size_t from = 0;
  for (const std::string& head : PrintoutHeads(figures)) {
    const size_t at = printed.find(head, from);
    ASSERT_NE(at, std::string::npos)
        << "the printer file lacks \"" << head << "\" (in this order); it holds:\n"
        << printed;
    // The next search begins behind this head, so one printout cannot stand for two entries, and a
    // printout that comes too early in the file is not found.
    from = at + head.size();
  }
  // These look for the bare letters anywhere in the file, in lower case, so a heading with such a
  // word in it would fail as well as a value that is not finite.
  EXPECT_EQ(printed.find("nan"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("inf"), std::string::npos) << printed;
}

// Makes one test of each row. GoogleTest allows just letters, digits and underscores in a
// parameter name, so the name stops at the dot and hyphens are replaced: "thin-lens.lens" becomes
// "thin_lens".
INSTANTIATE_TEST_SUITE_P(Samples, SampleWalkTest, testing::ValuesIn(kSamples),
                         [](const testing::TestParamInfo<Sample>& info) {
                           std::string name;
                           for (const char* p = info.param.file; *p && *p != '.'; ++p)
                             name += *p == '-' ? '_' : *p;
                           return name;
                         });

}  // namespace
}  // namespace lumivane::e2e
