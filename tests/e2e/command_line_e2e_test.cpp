// The real program's modes without a screen where the system refuses what they write: standard
// output on a full device, files past a file-size limit.  The program is started the way a
// shell starts it, with the signals at their defaults, so that a signal the program failed to
// ignore ends it here as it would end it for the user.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/tmux_program.h"

namespace lumivane::e2e {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Names(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

struct Outcome {
  int status = -1;  // the exit status, or 128 + the signal that ended the program
  std::string err;
};

// Runs the program in `directory` with standard output to `out`, optionally under a limit of
// `fileLimit` bytes on the size of a file it writes.
Outcome RunProgram(const fs::path& directory, const std::vector<std::string>& arguments,
                   const std::string& out, rlim_t fileLimit = RLIM_INFINITY) {
  const fs::path err = directory / ".stderr";
  const std::string binary = BinaryPath();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The test runner may ignore SIGXFSZ itself; an ignored signal stays ignored across exec.
    std::signal(SIGXFSZ, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
    if (::chdir(directory.c_str()) != 0) ::_exit(120);
    const int output = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int error = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (output < 0 || error < 0 || ::dup2(output, 1) < 0 || ::dup2(error, 2) < 0) ::_exit(121);
    const rlimit limit{fileLimit, fileLimit};
    if (fileLimit != RLIM_INFINITY && ::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(122);
    std::vector<char*> argv = {const_cast<char*>(binary.c_str())};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(binary.c_str(), argv.data());
    ::_exit(123);
  }
  Outcome run;
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return run;
  run.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  run.err = ReadText(err);
  return run;
}

// Every mode that writes to standard output says so when the output is lost, and ends with
// status 1: a script piping a report to a full disk must not take it for written.
TEST(CommandLineE2eTest, OutputToAFullDeviceFailsWithItsReason) {
  const ScratchDirectory dir("full-output");
  const std::string triplet = (SourceDirectory() / "examples/cooke-triplet.lens").string();
  const std::vector<std::vector<std::string>> modes = {
      {"report", triplet},
      {"report", "--html", "-", triplet},
      {"report", "--only", "cardinal", triplet},  // all of it within one buffer
      {"report", "--help"},
      {"verify", (SourceDirectory() / "examples").string()},
      {"--help"},
      {"--version"},
  };
  for (const std::vector<std::string>& arguments : modes) {
    SCOPED_TRACE(arguments.front() + " " + arguments.back());
    const Outcome run = RunProgram(dir, arguments, "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "lumivane: cannot write to standard output: No space left on device\n");
  }
  // The same modes with an output that takes it all.
  for (const std::vector<std::string>& arguments : modes) {
    const Outcome run = RunProgram(dir, arguments, (dir / "out.txt").string());
    EXPECT_EQ(run.status, 0) << arguments.front() << ": " << run.err;
    EXPECT_GT(fs::file_size(dir / "out.txt"), 10u);
  }
}

// Past a file-size limit the program is not killed half-way: each file it would write stays as
// it was, no hidden temporary file is left, and the reason is given.
TEST(CommandLineE2eTest, AFileSizeLimitRefusesEachFileWholeAndLeavesTheOldOne) {
  const ScratchDirectory dir("file-limit");
  fs::copy_file(SourceDirectory() / "examples/cooke-triplet.lens", dir / "c.lens");
  fs::create_directory(dir / "pictures");
  const std::vector<std::string> old = {
      "old.txt", "old.zmx", "page.html", "pictures/layout.svg", "pictures/layout.png", "all.pdf"};
  for (const std::string& name : old) std::ofstream(dir / name) << "old " << name;
  struct LimitCase {
    std::vector<std::string> arguments;
    std::string message;
  };
  const LimitCase cases[] = {
      {{"convert", "c.lens", "old.txt"}, "lumivane: old.txt not written: File too large\n"},
      {{"convert", "c.lens", "old.zmx"}, "lumivane: old.zmx not written: File too large\n"},
      {{"report", "--html", "page.html", "c.lens"},
       "lumivane report: page.html: cannot be written: File too large\n"},
      {{"report", "--only", "system", "--svg", "pictures", "c.lens"},
       "lumivane report: pictures/layout.svg: cannot be written: File too large\n"},
#ifdef LUMIVANE_PICTURE_FILES
      {{"report", "--only", "system", "--png", "pictures", "c.lens"},
       "lumivane report: pictures/layout.png: cannot be written: File too large\n"},
      {{"report", "--only", "system", "--pdf", "all.pdf", "c.lens"},
       "lumivane report: all.pdf: cannot be written: File too large\n"},
#endif
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[c.arguments.size() - 2]);
    const Outcome run = RunProgram(dir, c.arguments, "/dev/null", 512);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.message);
  }
  for (const std::string& name : old) EXPECT_EQ(ReadText(dir / name), "old " + name);
  EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{".stderr", "all.pdf", "c.lens", "old.txt",
                                                      "old.zmx", "page.html", "pictures"}));
  EXPECT_EQ(Names(dir / "pictures"), (std::set<std::string>{"layout.png", "layout.svg"}));
}

}  // namespace
}  // namespace lumivane::e2e
