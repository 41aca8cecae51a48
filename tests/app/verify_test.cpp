// `lumivane verify`: the table of published figures read only from a regular file of sensible
// size.

#include "app/verify.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "files/temp_directory.h"

namespace lumivane {
namespace {

std::filesystem::path Examples() {
  const char* source = std::getenv("LUMIVANE_SOURCE_DIR");
  return std::filesystem::path(source && *source ? source : ".") / "examples";
}

struct Outcome {
  int status = 0;
  std::string out;
  std::string err;
};

Outcome Verify(const std::string& directory) {
  std::ostringstream out, err;
  Outcome run;
  run.status = RunCommand(ParseCommandLine({"verify", directory}), out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// The samples and their table, copied into `dir`, where a test may change them.
void CopyExamples(const TempDirectory& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(Examples()))
    std::filesystem::copy(entry.path(), dir / entry.path().filename().string());
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What stands in place of published.tsv, and the reason verify gives for refusing it.  Each is
// something a file name can lead to by mistake: before it was refused, a pipe blocked verify
// for good, and /dev/zero filled the memory.
TEST(Verify, RefusesATableThatIsNoRegularFileOfSensibleSize) {
  const struct {
    const char* name;
    void (*make)(const std::string& path);
    std::string reason;
  } cases[] = {
      {"a pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
       "is not a regular file (a device, a pipe or the like)"},
      {"a device",
       [](const std::string& path) { std::filesystem::create_symlink("/dev/null", path); },
       "is not a regular file (a device, a pipe or the like)"},
      {"a directory", [](const std::string& path) { std::filesystem::create_directory(path); },
       "is a directory"},
      // The real table, which passes, grown past the limit by comment lines.
      {"too large",
       [](const std::string& path) {
         std::string table = ReadText((Examples() / "published.tsv").string());
         const std::string comment = "# " + std::string(97, '-') + "\n";
         while (table.size() <= kLargestPublishedTable) table += comment;
         std::ofstream(path, std::ios::binary) << table;
       },
       "is too large for a table of figures (SIZE bytes, at most 1048576)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory dir;
    CopyExamples(dir);
    const std::string table = dir / "published.tsv";
    std::filesystem::remove(table);
    c.make(table);
    std::future<Outcome> run =
        std::async(std::launch::async, [&dir] { return Verify(dir.Path()); });
    if (run.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
      ADD_FAILURE() << "verify waits on " << c.name;
      // A writer lets a reader that waits on the pipe go on (to the end of the file).
      const int writer = ::open(table.c_str(), O_WRONLY);
      if (writer >= 0) ::close(writer);
    }
    const Outcome outcome = run.get();
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    std::string reason = c.reason;
    if (const size_t size = reason.find("SIZE"); size != std::string::npos)
      reason.replace(size, 4, std::to_string(std::filesystem::file_size(table)));
    EXPECT_EQ(outcome.err, "lumivane verify: " + table + ": " + reason + "\n");
  }
}

}  // namespace
}  // namespace lumivane
