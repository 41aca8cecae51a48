// The command line: which mode each list of arguments asks for, and the usage that lists them.

#include "app/command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "files/temp_directory.h"
#include "platform/files.h"

namespace lumivane {
namespace {

using Mode = CommandLine::Mode;

struct ParseCase {
  std::vector<std::string> arguments;
  Mode mode;
  std::vector<std::string> files;
  std::string error;  // for usage errors
};

TEST(CommandLineTest, EachArgumentListGivesItsMode) {
  const ParseCase cases[] = {
      {{}, Mode::kInteractive, {}, ""},
      {{"cooke.txt"}, Mode::kInteractive, {"cooke.txt"}, ""},
      {{"--help"}, Mode::kHelp, {}, ""},
      {{"--version"}, Mode::kVersion, {}, ""},
      {{"convert", "--help"}, Mode::kHelp, {}, ""},
      {{"convert", "a.lens", "b.txt"}, Mode::kConvert, {"a.lens", "b.txt"}, ""},
      {{"verify"}, Mode::kVerify, {}, ""},
      {{"verify", "samples"}, Mode::kVerify, {"samples"}, ""},
      // After "--" nothing is an option or a mode: files of such names can be opened too.
      {{"--", "-odd.txt"}, Mode::kInteractive, {"-odd.txt"}, ""},
      {{"--", "convert"}, Mode::kInteractive, {"convert"}, ""},
      {{"convert", "--", "-in.txt", "out.zmx"}, Mode::kConvert, {"-in.txt", "out.zmx"}, ""},
      {{"-"}, Mode::kInteractive, {"-"}, ""},
      // Usage errors say what is wrong in their first line.
      {{"--bogus"}, Mode::kUsageError, {}, "unknown option --bogus"},
      {{"cooke.txt", "-x"}, Mode::kUsageError, {}, "unknown option -x"},
      {{"convert", "a.lens"}, Mode::kUsageError, {}, "convert needs two files: IN and OUT"},
      {{"convert", "a", "b", "c"}, Mode::kUsageError, {}, "convert needs two files: IN and OUT"},
      {{"verify", "a", "b"}, Mode::kUsageError, {}, "verify takes one directory at most"},
      {{"a.txt", "b.txt"}, Mode::kUsageError, {}, "the program starts with one file at most"},
  };
  for (const ParseCase& c : cases) {
    std::string label;
    for (const std::string& argument : c.arguments) label += argument + " ";
    const CommandLine command = ParseCommandLine(c.arguments);
    EXPECT_EQ(command.mode, c.mode) << label;
    if (c.mode == Mode::kUsageError) {
      EXPECT_EQ(command.error, c.error) << label;
    } else {
      EXPECT_EQ(command.files, c.files) << label;
      EXPECT_EQ(command.error, "") << label;
    }
  }
}

TEST(CommandLineTest, UsageListsEveryModeWithinEightyColumns) {
  const std::string usage = UsageText();
  EXPECT_EQ(usage.rfind("Usage: lumivane\n", 0), 0u);
  for (const char* mode : {"lumivane FILE\n", "lumivane convert IN OUT\n",
                           "lumivane verify [DIR]\n", "lumivane --help\n", "lumivane --version\n"})
    EXPECT_NE(usage.find(mode), std::string::npos) << mode;
  for (const char* word : {".txt", ".zmx", "LUMIVANE_PRINTER", "Exit status"})
    EXPECT_NE(usage.find(word), std::string::npos) << word;
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

// A stream whose every write fails, as one on a full device does.
class FailingBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
};

// Output lost on the way to standard output ends a mode with status 1 and a message, whether
// the stream saw the failure or only the descriptor did; output that arrived keeps the status.
TEST(CommandLineTest, LostOutputEndsWithOneAndSaysWhy) {
  std::ostringstream err;
  {
    std::ostringstream whole;
    whole << UsageText();
    EXPECT_EQ(EndOutput(0, whole, nullptr, err), 0);
    EXPECT_EQ(EndOutput(1, whole, nullptr, err), 1);  // a failed check stays failed
    EXPECT_EQ(err.str(), "");
  }
  {
    FailingBuffer failing;
    std::ostream lost(&failing);
    lost << UsageText();
    EXPECT_EQ(EndOutput(0, lost, nullptr, err), 1);
    EXPECT_EQ(err.str(), "lumivane: cannot write to standard output\n");
  }
  for (const size_t size : {size_t{10}, size_t{1} << 20}) {
    err.str("");
    DescriptorOutput full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    std::ostream out(&full);
    out << std::string(size, 'x');
    EXPECT_EQ(EndOutput(0, out, &full, err), 1) << size;
    EXPECT_EQ(err.str(), "lumivane: cannot write to standard output: No space left on device\n");
  }
}

// A file name may hold line ends and terminal escapes; a message that names it (or a glass name
// read from it) on standard error stays one line, with those characters written visibly.
TEST(CommandLineTest, NamesInMessagesCannotBreakTheLineOrReachTheTerminalRaw) {
  TempDirectory scratch;
  const std::string hostile = scratch.Path() + "/a\nlumivane: forged\x1b[2J.lens";
  {
    std::ofstream file(hostile);
    file << "object inf field 5\n10 2 NO-SUCH-GLASS\x1b]0;title\x07 5\n-10 50 AIR 5\n";
  }
  const std::vector<std::vector<std::string>> commands = {
      {"report", hostile},
      {"report", scratch.Path() + "/missing\n\x1b[31m.lens"},
      {"report", "--field", "2\x1b[2J", hostile},
      {"convert", hostile, scratch.Path() + "/out.txt"},
      {"convert", scratch.Path() + "/missing\n.lens", scratch.Path() + "/out.txt"},
      {"\x1b[2Jstray", "words"},
  };
  for (const std::vector<std::string>& arguments : commands) {
    std::ostringstream out, err;
    const int status = RunCommand(ParseCommandLine(arguments), out, err);
    EXPECT_NE(status, 0) << arguments[1];
    const std::string first = err.str().substr(0, err.str().find('\n'));
    EXPECT_EQ(first.find_first_of("\x1b\x07\r"), std::string::npos) << first;
    EXPECT_EQ(first.rfind("lumivane", 0), 0u) << first;
    // The message of a failed load or write is the whole of standard error: one line (a usage
    // error has the usage after it).
    if (status == 1) {
      EXPECT_EQ(err.str().find('\n'), err.str().size() - 1) << err.str();
    }
    EXPECT_EQ(err.str().find("\nlumivane: forged"), std::string::npos) << err.str();
  }
}

}  // namespace
}  // namespace lumivane
