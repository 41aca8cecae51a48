// The real program in a real pseudo-terminal.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e/tmux_program.h"

namespace lumivane::e2e {
namespace {

TEST(ProgramE2eTest, CreateOneSurfaceAndQuit) {
  const auto dir = FreshDirectory("create");
  TmuxProgram program(dir, "LUMIVANE_PRINTER=" + ShellQuote((dir / "printer.txt").string()));
  ASSERT_TRUE(program.WaitFor("using KESTRALUX")) << program.Screen();
  ASSERT_TRUE(program.WaitFor("Hit any key to continue"));
  program.Press("Down");  // must not choose an item of the main menu
  ASSERT_TRUE(program.WaitFor("MAIN MENU")) << program.Screen();
  program.Type("c");
  ASSERT_TRUE(program.WaitFor("Enter the number of surfaces in the optical system"))
      << program.Screen();
  program.Type("1");
  program.Press("Enter");
  ASSERT_TRUE(program.WaitFor("SURFACE 0 DATA")) << program.Screen();
  program.Type("s");
  ASSERT_TRUE(program.WaitFor("Enter Separation"));
  program.Type("1e10");
  program.Press("Enter");
  ASSERT_TRUE(program.WaitFor("Field angle. . . . . . . . . . . .")) << program.Screen();
  program.Type("q");
  ASSERT_TRUE(program.WaitFor("SURFACE 1 DATA")) << program.Screen();
  program.Type("q");
  ASSERT_TRUE(program.WaitFor("MAIN MENU")) << program.Screen();
  program.Type("q");
  ASSERT_TRUE(program.WaitFor("Save current system data?  Yes  No")) << program.Screen();
  program.Press("Enter");
  EXPECT_EQ(program.ExitStatus(), 0);
}

TEST(ProgramE2eTest, SmallTerminalWaitsUntilItGrows) {
  const auto dir = FreshDirectory("small");
  TmuxProgram program(dir, "", 60, 20);
  ASSERT_TRUE(program.WaitFor("needs a terminal of at least 80 columns and 25 rows"))
      << program.Screen();
  program.Resize(80, 25);
  ASSERT_TRUE(program.WaitFor("using KESTRALUX")) << program.Screen();
  program.Type("x");
  ASSERT_TRUE(program.WaitFor("MAIN MENU"));
  program.Type("Q");
  EXPECT_EQ(program.ExitStatus(), 0);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A signal with unsaved data: the system goes to a recovery file in the start directory, the
// terminal is given back, and standard error names the file.
TEST(ProgramE2eTest, SignalSavesUnsavedDataToARecoveryFile) {
  const auto dir = FreshDirectory("signal");
  TmuxProgram program(dir);
  ASSERT_TRUE(program.WaitFor("Hit any key to continue"));
  program.Type("xc");
  ASSERT_TRUE(program.WaitFor("Enter the number of surfaces"));
  program.Type("1");
  program.Press("Enter");
  ASSERT_TRUE(program.WaitFor("SURFACE 0 DATA")) << program.Screen();
  program.Type("c");
  program.Type("0.25");
  program.Press("Enter");
  ASSERT_TRUE(program.WaitFor("0.250000")) << program.Screen();
  program.Signal("TERM");
  EXPECT_EQ(program.ExitStatus(), 128 + 15);
  const std::string error = ReadFile(dir / ".stderr");
  EXPECT_NE(error.find("lumivane-recovery.lens"), std::string::npos) << error;
  // Two surfaces past the object (N = 1): 6 + 30 * 3 bytes.
  EXPECT_EQ(ReadFile(dir / "lumivane-recovery.lens").size(), 96u);
}

TEST(ProgramE2eTest, SignalWithSavedDataLeavesNoRecoveryFile) {
  const auto dir = FreshDirectory("signal-saved");
  TmuxProgram program(dir);
  ASSERT_TRUE(program.WaitFor("Hit any key to continue"));
  program.Type("x");
  ASSERT_TRUE(program.WaitFor("MAIN MENU"));
  program.Signal("HUP");
  EXPECT_EQ(program.ExitStatus(), 128 + 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "lumivane-recovery.lens"));
  EXPECT_EQ(ReadFile(dir / ".stderr"), "");
}

std::string RunCapture(const std::string& arguments, int& status) {
  const std::string command = ShellQuote(BinaryPath()) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  status = WEXITSTATUS(pclose(pipe));
  return output;
}

TEST(ProgramE2eTest, CommandLine) {
  int status = -1;
  std::string out = RunCapture("--help", status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("LUMIVANE_PRINTER"), std::string::npos);
  EXPECT_NE(out.find("printer.txt"), std::string::npos);
  EXPECT_EQ(RunCapture("--version", status), "Lumivane 6.2\n");
  EXPECT_EQ(status, 0);
  out = RunCapture("--bogus", status);
  EXPECT_EQ(status, 2);
  EXPECT_NE(out.find("Usage: lumivane"), std::string::npos);
}

}  // namespace
}  // namespace lumivane::e2e
