// The real program with lens files of every format: started with a file, loading a text
// prescription through the file menu, glass names at the index prompt, and the command-line
// modes convert and verify with the exit statuses a script sees.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/tmux_program.h"
#include "optics_reference.h"

namespace lumivane::e2e {
namespace {

namespace fs = std::filesystem;

std::string Examples(const std::string& file) {
  return (SourceDirectory() / "examples" / file).string();
}

namespace reference = optics_reference;

// A value as the system data display shows it, to six decimals.
std::string Shown(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

// The prescription display of the cemented achromat as typed in examples/: its glasses by name
// are SCHOTT's N-BAK1 and SF2 with their formulas, so nd and V as SCHOTT's Sellmeier
// coefficients give them, and the image distance, the back focus, that of transfer matrices
// with those indices (examples/README.md lists 19.607040 for the sample of the catalogue's
// rounded nd and V).
void ExpectAchromatDisplayed(const TmuxProgram& program) {
  ASSERT_TRUE(program.WaitFor("Send system data to printer?")) << program.Screen();
  const std::string screen = program.Screen();
  const double bak1 = reference::Index(reference::kNBak1, reference::kLineD);
  const double sf2 = reference::Index(reference::kSf2, reference::kLineD);
  const reference::FirstOrder first = reference::TransferMatrices(
      {{1 / 12.38401, 0.4340, bak1}, {1 / -7.94140, 0.3210, sf2}, {1 / -48.44396, 19.6059, 1}});
  for (const double value : {first.backFocalDistance, bak1, reference::AbbeValue(reference::kNBak1),
                             sf2, reference::AbbeValue(reference::kSf2)})
    EXPECT_NE(screen.find(Shown(value)), std::string::npos) << Shown(value) << "\n" << screen;
}

// `lumivane FILE` opens with the file loaded: the Cooke triplet's text gives the display its
// values, the stop's clear radius as the file gives it, the glasses (N-LAK9, N-SF5) and the
// image distance as SCHOTT's Sellmeier coefficients make them (the back focus of transfer
// matrices with those indices; examples/README.md lists 41.238424 for the sample of the
// catalogue's rounded nd and V).
TEST(LensFilesE2eTest, StartsWithATextPrescriptionLoaded) {
  const ScratchDirectory dir("start-file");
  TmuxProgram program(dir, "", 80, 25, "", ShellQuote(Examples("cooke-triplet.txt")));
  ASSERT_TRUE(program.WaitFor("Hit any key to continue")) << program.Screen();
  program.Type("x");
  ASSERT_TRUE(program.WaitFor("MAIN MENU")) << program.Screen();
  program.Type("d");
  ASSERT_TRUE(program.WaitFor("Send system data to printer?")) << program.Screen();
  const std::string screen = program.Screen();
  const double lak9 = reference::Index(reference::kNLak9, reference::kLineD);
  const double sf5 = reference::Index(reference::kNSf5, reference::kLineD);
  const reference::FirstOrder first = reference::TransferMatrices({{1 / 23.713, 4.831, lak9},
                                                                   {1 / 7331.287999999999, 5.86, 1},
                                                                   {1 / -24.456, 0.975, sf5},
                                                                   {1 / 21.896, 4.822, 1},
                                                                   {1 / 86.759, 3.127, lak9},
                                                                   {1 / -20.4942, 41.2365, 1}});
  for (const std::string& value : {Shown(first.backFocalDistance), std::string("4.665594"),
                                   Shown(lak9), Shown(reference::AbbeValue(reference::kNLak9)),
                                   Shown(reference::AbbeValue(reference::kNSf5))})
    EXPECT_NE(screen.find(value), std::string::npos) << value << "\n" << screen;
  program.Press("Enter");  // no printout
  ASSERT_TRUE(program.WaitFor("MAIN MENU"));
  program.Type("q");  // loaded, nothing changed: no question
  EXPECT_EQ(program.ExitStatus(), 0);
  EXPECT_EQ(ReadText(dir / ".stderr"), "");
}

// A file that cannot be loaded: its refusal on standard error, exit status 1, and the screen
// never taken (nothing of the title screen shows).
TEST(LensFilesE2eTest, AStartFileThatCannotBeLoadedEndsAtOnce) {
  const ScratchDirectory dir("start-refused");
  std::ofstream(dir / "bad.txt") << "object inf field 5\n50 4 N-BK7 10\n-50 40 SF99 10\n";
  TmuxProgram program(dir, "", 80, 25, "", "bad.txt");
  EXPECT_EQ(program.ExitStatus(), 1);
  const std::string error = ReadText(dir / ".stderr");
  EXPECT_EQ(error.rfind("lumivane: THE FILE, bad.txt, CANNOT BE LOADED AS A TEXT PRESCRIPTION: "
                        "line 3: glass SF99 is not in the catalogue",
                        0),
            0u)
      << error;
  EXPECT_EQ(program.Screen().find("KESTRALUX"), std::string::npos);

  TmuxProgram missing(dir, "", 80, 25, "", "nothing.lens");
  EXPECT_EQ(missing.ExitStatus(), 1);
  EXPECT_EQ(ReadText(dir / ".stderr"), "lumivane: THE FILE, nothing.lens, DOES NOT EXIST\n");
}

// A .zmx file at the start: what was adjusted is shown after the title screen and waits.
TEST(LensFilesE2eTest, StartsWithAZmxFileAndShowsItsNotes) {
  const ScratchDirectory dir("start-zmx");
  std::ofstream(dir / "singlet.zmx")
      << "VERS 140730 201 26155\nMODE SEQ\nUNIT MM X W X CM MR CPMM\nENPD 10\n"
         "FTYP 0 0 1 1 0 0 0\nYFLN 0\n"
         "SURF 0\n  TYPE STANDARD\n  CURV 0\n  DISZ INFINITY\n"
         "SURF 1\n  STOP\n  TYPE STANDARD\n  CURV 0.02\n  DISZ 5\n"
         "  GLAS N-BK7 0 0 1.5168 64.17\n  DIAM 5\n"
         "SURF 2\n  TYPE STANDARD\n  CURV -0.02\n  DISZ 45\n  DIAM 1\n"
         "SURF 3\n  TYPE STANDARD\n  CURV 0\n  DISZ 0\n";
  TmuxProgram program(dir, "", 80, 25, "", "singlet.zmx");
  ASSERT_TRUE(program.WaitFor("Hit any key to continue")) << program.Screen();
  program.Type("x");
  ASSERT_TRUE(program.WaitFor("THE FILE, singlet.zmx, WAS ADJUSTED: surface 2: clear radius 1"))
      << program.Screen();
  EXPECT_NE(program.Screen().find("LOAD SYSTEM DATA"), std::string::npos);
  program.Type("x");
  ASSERT_TRUE(program.WaitFor("MAIN MENU")) << program.Screen();
  program.Type("q");
  EXPECT_EQ(program.ExitStatus(), 0);
}

// Through the file menu as a user does it: a damaged text first (its line and fault, the try
// again question), then the sound one, then the display.
TEST(LensFilesE2eTest, LoadsATextPrescriptionThroughTheFileMenu) {
  const ScratchDirectory dir("load-text");
  fs::copy_file(Examples("cemented-achromat.txt"), dir / "achromat.txt");
  std::string damaged = ReadText(dir / "achromat.txt");
  const std::string flint = "SF2      1.8";  // the glass of surface 2's line, not the comment's
  ASSERT_NE(damaged.find(flint), std::string::npos);
  damaged.replace(damaged.find(flint), 4, "SF22");
  std::ofstream(dir / "damaged.txt") << damaged;
  TmuxProgram program(dir);
  ASSERT_TRUE(program.WaitFor("Hit any key to continue")) << program.Screen();
  program.Type("x");
  ASSERT_TRUE(program.WaitFor("MAIN MENU"));
  program.Type("f");
  ASSERT_TRUE(program.WaitFor("Load a system from disk"));
  program.Type("l");
  ASSERT_TRUE(program.WaitFor("Enter Name of File to retrieve"));
  program.Type("damaged.txt");
  program.Press("Enter");
  ASSERT_TRUE(program.WaitFor("Do you want to try again?")) << program.Screen();
  // Wrapped over two rows after the file's name.
  for (const char* part :
       {"THE FILE, damaged.txt, CANNOT BE LOADED AS A TEXT PRESCRIPTION: line 7:",
        "SF22 is not in the catalogue"})
    EXPECT_NE(program.Screen().find(part), std::string::npos) << part << "\n" << program.Screen();
  program.Type("y");
  ASSERT_TRUE(program.WaitFor("Enter Name of File to retrieve"));
  program.Type("achromat.txt");
  program.Press("Enter");
  ASSERT_TRUE(program.WaitFor("FILE HANDLING")) << program.Screen();
  program.Type("q");
  ASSERT_TRUE(program.WaitFor("MAIN MENU"));
  program.Type("d");
  ExpectAchromatDisplayed(program);
  program.Press("Enter");
  ASSERT_TRUE(program.WaitFor("MAIN MENU"));
  program.Type("q");
  EXPECT_EQ(program.ExitStatus(), 0);
}

// Glass names at the index prompt of the real program: the confirmation, then the display.
TEST(LensFilesE2eTest, AGlassNameAtTheIndexPrompt) {
  const ScratchDirectory dir("glass-name");
  TmuxProgram program(dir);
  ASSERT_TRUE(program.WaitFor("Hit any key to continue")) << program.Screen();
  program.Type("xc");
  ASSERT_TRUE(program.WaitFor("Enter the number of surfaces"));
  program.Type("1");
  program.Press("Enter");
  ASSERT_TRUE(program.WaitFor("SURFACE 0 DATA"));
  program.Type("q");
  ASSERT_TRUE(program.WaitFor("SURFACE 1 DATA"));
  program.Type("i");
  ASSERT_TRUE(program.WaitFor("or a glass name")) << program.Screen();
  program.Type("schott:f2");
  program.Press("Enter");
  // SCHOTT's F2 with its maker's formula: nd 1.620040 as published, V within 0.01 of the
  // published 36.37; the menu names the glass after the index.
  ASSERT_TRUE(program.WaitFor("F2 (SCHOTT): nd 1.620040, V 36.3")) << program.Screen();
  const std::string screen = program.Screen();
  EXPECT_NE(screen.find("1.620040 SCHOTT:F2"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("or a glass name"), std::string::npos);  // the hint went with the prompt
  program.Type("q");
  ASSERT_TRUE(program.WaitFor("MAIN MENU"));
  // The display names it on its gap's line, after V from column 71 on.
  program.Type("d");
  ASSERT_TRUE(program.WaitFor("Send system data to printer?")) << program.Screen();
  std::istringstream rows(program.Screen());
  int named = 0;
  for (std::string row; std::getline(rows, row);) {
    if (row.find("SCHOTT:F2") == std::string::npos) continue;
    ++named;
    EXPECT_EQ(row.find("SCHOTT:F2"), 70u) << row;
  }
  EXPECT_EQ(named, 1) << program.Screen();
  program.Press("Enter");
  ASSERT_TRUE(program.WaitFor("MAIN MENU"));
  program.Type("q");
  ASSERT_TRUE(program.WaitFor("Save current system data?"));
  program.Type("n");
  EXPECT_EQ(program.ExitStatus(), 0);
}

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs the program without a terminal (standard input from /dev/null), as a script does.
Outcome RunProgram(const fs::path& directory, const std::string& arguments) {
  const fs::path err = directory / ".run-stderr";
  const std::string command = "cd " + ShellQuote(directory.string()) + " && " +
                              ShellQuote(BinaryPath()) + " " + arguments + " < /dev/null 2> " +
                              ShellQuote(err.string());
  Outcome run;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
  run.status = WEXITSTATUS(pclose(pipe));
  run.err = ReadText(err);
  return run;
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(LensFilesE2eTest, ConvertWorksWithoutATerminalAndTellsItsStatus) {
  const ScratchDirectory dir("convert");
  const std::string triplet = ShellQuote(Examples("cooke-triplet.lens"));
  Outcome run = RunProgram(dir, "convert " + triplet + " triplet.txt");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  run = RunProgram(dir, "convert triplet.txt triplet.zmx");
  EXPECT_EQ(run.status, 0) << run.err;
  run = RunProgram(dir, "convert triplet.zmx triplet.lens");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadText(dir / "triplet.lens"), ReadText(Examples("cooke-triplet.lens")));
  EXPECT_EQ(ReadText(dir / "triplet.txt").rfind("# Lumivane lens prescription", 0), 0u);

  run = RunProgram(dir, "convert missing.txt out.lens");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "lumivane: THE FILE, missing.txt, DOES NOT EXIST\n");
  EXPECT_FALSE(fs::exists(dir / "out.lens"));

  struct UsageCase {
    const char* arguments;
    const char* firstLine;
  };
  for (const UsageCase& c : {UsageCase{"convert triplet.txt",
                                       "lumivane: convert needs two files: "
                                       "IN and OUT"},
                             UsageCase{"--frobnicate", "lumivane: unknown option --frobnicate"},
                             UsageCase{"verify -q", "lumivane: unknown option -q"},
                             UsageCase{"a.txt b.txt",
                                       "lumivane: the program starts with one "
                                       "file at most"}}) {
    run = RunProgram(dir, c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_EQ(FirstLine(run.err), c.firstLine) << c.arguments;
    EXPECT_NE(run.err.find("Usage: lumivane"), std::string::npos) << c.arguments;
    EXPECT_EQ(run.out, "") << c.arguments;
  }
  // The screens still refuse to start without a terminal.
  run = RunProgram(dir, "triplet.txt");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "lumivane: cannot run: standard input is not a terminal.\n");
}

TEST(LensFilesE2eTest, VerifyAgreesWithTheLiteratureAndFailsOnAnAlteredFigure) {
  const ScratchDirectory dir("verify");
  // The examples of the source tree by default, wherever the program is run from.
  Outcome run = RunProgram(dir, "verify");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("cooke-triplet.lens"), std::string::npos);
  EXPECT_EQ(run.out.find("FAIL"), std::string::npos) << run.out;

  // A copy with one published figure altered: the triplet's focal length of 50 made 52.
  fs::create_directory(dir / "copy");
  for (const auto& entry : fs::directory_iterator(SourceDirectory() / "examples"))
    fs::copy_file(entry.path(), dir / "copy" / entry.path().filename());
  std::string table = ReadText(dir / "copy/published.tsv");
  const std::string line = "cooke-triplet.lens\tefl\t50\t";
  ASSERT_NE(table.find(line), std::string::npos);
  table.replace(table.find(line), line.size(), "cooke-triplet.lens\tefl\t52\t");
  std::ofstream(dir / "copy/published.tsv", std::ios::trunc) << table;
  run = RunProgram(dir, "verify copy");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("FAIL"), std::string::npos) << run.out;

  run = RunProgram(dir, "verify nowhere");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("nowhere/published.tsv"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace lumivane::e2e
