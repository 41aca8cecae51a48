// The real program in a real pseudo-terminal.

#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "e2e/tmux_program.h"

namespace lumivane::e2e {
namespace {

TEST(ProgramE2eTest, CreateOneSurfaceAndQuit) {
  const ScratchDirectory dir("create");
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
  const ScratchDirectory dir("small");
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

std::string RunCapture(const std::string& arguments, int& status) {
  const std::string command = ShellQuote(BinaryPath()) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  status = WEXITSTATUS(pclose(pipe));
  return output;
}

// Creates a system of one surface and changes a value, so that there are unsaved data.
void MakeUnsavedChanges(const TmuxProgram& program) {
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
}

// A signal with unsaved data: the system goes to a recovery file in the start directory, the
// terminal is given back, and standard error names the file.  Ctrl-\ (SIGQUIT) is one of them.
TEST(ProgramE2eTest, SignalSavesUnsavedDataToARecoveryFile) {
  struct SignalCase {
    const char* name;
    int number;
  };
  for (const SignalCase& c : {SignalCase{"TERM", 15}, SignalCase{"QUIT", 3}}) {
    const ScratchDirectory dir(std::string("signal-") + c.name);
    TmuxProgram program(dir);
    MakeUnsavedChanges(program);
    program.Signal(c.name);
    EXPECT_EQ(program.ExitStatus(), 128 + c.number) << c.name;
    const std::string error = ReadFile(dir / ".stderr");
    EXPECT_NE(error.find(dir / "lumivane-recovery.lens"), std::string::npos) << error;
    // Two surfaces past the object (N = 1): 6 + 30 * 3 bytes.
    EXPECT_EQ(ReadFile(dir / "lumivane-recovery.lens").size(), 96u) << c.name;
  }
}

// The key Ctrl-\ itself, typed at the terminal, and a start directory that is gone by then:
// the recovery file goes to the home directory.
TEST(ProgramE2eTest, QuitKeyWithTheStartDirectoryGoneSavesToTheHomeDirectory) {
  const ScratchDirectory dir("quit-key");
  std::filesystem::create_directories(dir / "start");
  std::filesystem::create_directories(dir / "home");
  TmuxProgram program(dir / "start", "HOME=" + ShellQuote((dir / "home").string()), 80, 25,
                      "2> " + ShellQuote((dir / "stderr").string()));
  MakeUnsavedChanges(program);
  std::filesystem::remove_all(dir / "start");
  program.Press("'C-\\'");
  // The exit status would go to the start directory too: wait for the file instead.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ReadFile(dir / "stderr").empty() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(std::filesystem::exists(dir / "home/lumivane-recovery.lens"))
      << program.Screen() << ReadFile(dir / "stderr");
  EXPECT_EQ(ReadFile(dir / "home/lumivane-recovery.lens").size(), 96u);
  const std::string error = ReadFile(dir / "stderr");
  EXPECT_NE(error.find(dir / "home/lumivane-recovery.lens"), std::string::npos) << error;
}

// A printer that is a pipe nobody reads: the program starts all the same, the printer is not
// ready, and Esc at CHECK PRINTER gives up the printout and goes on.
TEST(ProgramE2eTest, APrinterPipeWithoutReaderIsNotReadyAndCanBeGivenUp) {
  const ScratchDirectory dir("printer-pipe");
  const std::filesystem::path pipe = dir / "printer";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  TmuxProgram program(dir, "LUMIVANE_PRINTER=" + ShellQuote(pipe.string()));
  ASSERT_TRUE(program.WaitFor("using KESTRALUX")) << program.Screen();
  program.Type("xd");
  ASSERT_TRUE(program.WaitFor("Send system data to printer?")) << program.Screen();
  program.Type("y");
  ASSERT_TRUE(program.WaitFor("CHECK PRINTER")) << program.Screen();
  program.Press("Escape");
  ASSERT_TRUE(program.WaitFor("MAIN MENU")) << program.Screen();
  program.Type("q");
  EXPECT_EQ(program.ExitStatus(), 0) << program.Screen();
}

// Ctrl-S must not stop the terminal's output: the next key still shows its screen.
TEST(ProgramE2eTest, CtrlSDoesNotFreezeTheScreen) {
  const ScratchDirectory dir("ctrl-s");
  TmuxProgram program(dir);
  ASSERT_TRUE(program.WaitFor("Hit any key to continue"));
  program.Press("C-s");
  program.Type("x");
  ASSERT_TRUE(program.WaitFor("MAIN MENU", 5)) << program.Screen();
  program.Type("q");
  EXPECT_EQ(program.ExitStatus(), 0);
}

// Without a terminal that can place the cursor the program does not start: it says why on
// standard error and ends with status 1.
TEST(ProgramE2eTest, RefusesToStartWithoutATerminal) {
  {
    const ScratchDirectory dir("dumb");
    TmuxProgram program(dir, "TERM=dumb");
    EXPECT_EQ(program.ExitStatus(), 1);
    EXPECT_EQ(ReadFile(dir / ".stderr"),
              "lumivane: cannot run: the terminal type dumb cannot move the cursor.\n");
  }
  {
    const ScratchDirectory dir("to-a-file");
    TmuxProgram program(dir, "", 80, 25, "> " + ShellQuote((dir / "out").string()));
    EXPECT_EQ(program.ExitStatus(), 1);
    EXPECT_EQ(ReadFile(dir / ".stderr"),
              "lumivane: cannot run: standard output is not a terminal.\n");
    EXPECT_EQ(ReadFile(dir / "out"), "");
  }
  int status = -1;
  EXPECT_EQ(RunCapture("< /dev/null", status),
            "lumivane: cannot run: standard input is not a terminal.\n");
  EXPECT_EQ(status, 1);
}

TEST(ProgramE2eTest, SignalWithSavedDataLeavesNoRecoveryFile) {
  const ScratchDirectory dir("signal-saved");
  TmuxProgram program(dir);
  ASSERT_TRUE(program.WaitFor("Hit any key to continue"));
  program.Type("x");
  ASSERT_TRUE(program.WaitFor("MAIN MENU"));
  program.Signal("HUP");
  EXPECT_EQ(program.ExitStatus(), 128 + 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "lumivane-recovery.lens"));
  EXPECT_EQ(ReadFile(dir / ".stderr"), "");
}

// The program on a pseudo-terminal that is not its controlling terminal, so that closing the
// other end gives no hang-up signal, only an end of input.
class PtyProgram {
 public:
  explicit PtyProgram(const std::filesystem::path& directory) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const winsize size{25, 80, 0, 0};
    ::ioctl(master_, TIOCSWINSZ, &size);
    const std::string slave = ::ptsname(master_);
    const std::string binary = BinaryPath();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(master_);  // the other end belongs to the test alone
      ::setsid();        // a session without a controlling terminal
      const int terminal = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
      const int error = ::open((directory / ".stderr").c_str(), O_WRONLY | O_CREAT, 0644);
      if (terminal < 0 || error < 0 || ::chdir(directory.c_str()) != 0) ::_exit(120);
      ::dup2(terminal, 0);
      ::dup2(terminal, 1);
      ::dup2(error, 2);
      ::setenv("TERM", "xterm", 1);
      ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
      ::_exit(121);
    }
  }
  ~PtyProgram() {
    CloseTerminal();
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // Reads the terminal's output until it holds `text`; false after `seconds`.
  bool WaitFor(const std::string& text, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (output_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= end) return false;
      pollfd out{master_, POLLIN, 0};
      if (::poll(&out, 1, 50) > 0 && (out.revents & POLLIN)) {
        char buffer[4096];
        const ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got > 0) output_.append(buffer, static_cast<size_t>(got));
      }
    }
    output_.clear();
    return true;
  }
  void Type(const std::string& keys) const {
    if (::write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
      ADD_FAILURE() << "could not type " << keys;
    }
  }
  void CloseTerminal() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  // The program's exit status, or -1 if it has not ended within `seconds`.
  int ExitStatus(double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (status_ < 0 && std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 256 + WTERMSIG(status);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    return status_;
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  std::string output_;
};

// The terminal goes away without a hang-up signal: the end of input counts as one, so the
// program ends and saves its unsaved data instead of spinning on a dead terminal.
TEST(ProgramE2eTest, AnEndOfInputCountsAsAHangUp) {
  const ScratchDirectory dir("end-of-input");
  PtyProgram program(dir);
  ASSERT_TRUE(program.WaitFor("KESTRALUX"));
  program.Type("xc");
  ASSERT_TRUE(program.WaitFor("Enter the number of surfaces"));
  program.Type("1\r");
  ASSERT_TRUE(program.WaitFor("SURFACE 0 DATA"));
  program.Type("c");
  ASSERT_TRUE(program.WaitFor("Enter Curvature"));
  program.Type("0.25\r");
  // The terminal gets only what changed: the prompt row goes back to the menu's line.
  ASSERT_TRUE(program.WaitFor("Select Option"));
  program.CloseTerminal();
  EXPECT_EQ(program.ExitStatus(), 128 + SIGHUP);
  EXPECT_EQ(ReadFile(dir / "lumivane-recovery.lens").size(), 96u);
  EXPECT_NE(ReadFile(dir / ".stderr").find("lumivane-recovery.lens"), std::string::npos);
}

std::filesystem::path scratchPath;

void FailInAScratchDirectory() {
  const ScratchDirectory dir("scratch");
  scratchPath = dir.Path();
  std::ofstream(dir / "printer.txt") << "printed\n";
  std::filesystem::create_directories(dir / "locked/deeper");
  std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_read);
  ASSERT_TRUE(std::filesystem::exists(dir / "printer.txt"));
  FAIL() << "a test that fails";
}

// A test's directory in /tmp goes away when the test ends, also when it fails.
TEST(ScratchDirectoryTest, IsRemovedAlsoWhenTheTestFails) {
  EXPECT_FATAL_FAILURE(FailInAScratchDirectory(), "a test that fails");
  ASSERT_FALSE(scratchPath.empty());
  EXPECT_FALSE(std::filesystem::exists(scratchPath));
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
