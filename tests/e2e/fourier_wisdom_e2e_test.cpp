// The measured Fourier transform plans the program keeps between runs (FFTW's wisdom, in the
// cache directory): the real program, one process after another and several at once, with no
// file, its own file, and damaged files, each run giving the same report.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/tmux_program.h"

namespace lumivane::e2e {
namespace {

namespace fs = std::filesystem;

// A report whose PSF and MTF need transforms of a few sizes, on a small pupil grid.
constexpr const char* kSections = "wavefront,mtf,encircled";

// The cache directory inside a test's scratch directory, its parents not yet made.
fs::path CacheIn(const ScratchDirectory& scratch, const std::string& name = "cache") {
  return scratch / name / "lumivane";
}

// Starts the report with `cache` as its cache directory, its output to `out`; the process id.
pid_t StartReport(const fs::path& cache, const fs::path& out) {
  const std::string binary = BinaryPath();
  const std::string triplet = (SourceDirectory() / "examples" / "cooke-triplet.lens").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("LUMIVANE_CACHE_DIR", cache.c_str(), 1);
    if (!std::freopen(out.c_str(), "w", stdout)) ::_exit(121);
    ::execl(binary.c_str(), binary.c_str(), "report", "--only", kSections, "--grid", "16",
            triplet.c_str(), static_cast<char*>(nullptr));
    ::_exit(123);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The report, but for its date line.
std::string Report(const fs::path& out) {
  std::string text = ReadText(out);
  const size_t date = text.find("Date:");
  if (date != std::string::npos) text.erase(date, text.find('\n', date) - date);
  return text;
}

// One run; its report, the cache directory's grandparent holding the output.
std::string RunReport(const fs::path& cache) {
  const fs::path out = cache.parent_path().parent_path() / "report.txt";
  EXPECT_EQ(Wait(StartReport(cache, out)), 0);
  return Report(out);
}

// The file's identity: a file replaced by a rename is another inode.
ino_t Inode(const fs::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

bool LooksLikeWisdom(const std::string& text) { return text.rfind("(fftw-3", 0) == 0; }

// The first run measures its plans and writes the file, making the missing directories; the
// next reads it and, having nothing new, leaves it alone; both give the same report.
TEST(FourierWisdom, WrittenByTheFirstRunAndReadByTheNext) {
  const ScratchDirectory scratch("wisdom-first");
  const fs::path cache = CacheIn(scratch);
  const fs::path wisdom = cache / "fftw3-wisdom";
  const std::string first = RunReport(cache);
  ASSERT_NE(first.find("ENCIRCLED ENERGY"), std::string::npos) << first;
  ASSERT_TRUE(fs::is_regular_file(wisdom));
  EXPECT_TRUE(LooksLikeWisdom(ReadText(wisdom)));
  const ino_t written = Inode(wisdom);
  EXPECT_EQ(RunReport(cache), first);
  EXPECT_EQ(Inode(wisdom), written) << "a run that planned nothing new wrote the file";
}

// A damaged file is ignored (the run plans anew and reports the same) and replaced by a good
// one, which the run after reads without planning again.
TEST(FourierWisdom, ADamagedFileIsIgnoredAndReplaced) {
  const ScratchDirectory scratch("wisdom-damaged");
  const fs::path good = CacheIn(scratch, "good");
  const std::string expected = RunReport(good);
  const std::string wisdom = ReadText(good / "fftw3-wisdom");
  ASSERT_TRUE(LooksLikeWisdom(wisdom));
  const std::vector<std::string> damaged = {
      "",                                                  // empty
      "not wisdom at all\n",                               // another file
      wisdom.substr(0, wisdom.size() / 2),                 // cut short
      std::string("(fftw-3\0\xff\xfe garbage", 18),        // binary
      "(fftw-3.3.10 fftw_wisdom #x1 #x2 #x3 #x4\n)\n",     // another build's header
      wisdom.substr(0, wisdom.size() / 3) + ")\n" + "((",  // a stray end inside
  };
  for (size_t c = 0; c < damaged.size(); ++c) {
    const fs::path cache = CacheIn(scratch, "damaged" + std::to_string(c));
    fs::create_directories(cache);
    const fs::path file = cache / "fftw3-wisdom";
    std::ofstream(file, std::ios::binary) << damaged[c];
    EXPECT_EQ(RunReport(cache), expected) << c;
    const std::string replaced = ReadText(file);
    EXPECT_TRUE(LooksLikeWisdom(replaced) && replaced != damaged[c]) << c << "\n" << replaced;
    const ino_t written = Inode(file);
    EXPECT_EQ(RunReport(cache), expected) << c;
    EXPECT_EQ(Inode(file), written) << c << ": the replaced file was not used";
  }
}

// Runs started together on an empty cache each measure and write; every one succeeds, the file
// left is whole, and it holds every plan (a run after them plans nothing new).
TEST(FourierWisdom, RunsAtOnceLeaveOneWholeFile) {
  const ScratchDirectory scratch("wisdom-together");
  const fs::path cache = CacheIn(scratch);
  const fs::path root = scratch;
  std::vector<pid_t> runs;
  for (int k = 0; k < 4; ++k)
    runs.push_back(StartReport(cache, root / ("report" + std::to_string(k) + ".txt")));
  for (pid_t pid : runs) EXPECT_EQ(Wait(pid), 0);
  const std::string first = Report(root / "report0.txt");
  for (int k = 1; k < 4; ++k)
    EXPECT_EQ(Report(root / ("report" + std::to_string(k) + ".txt")), first);
  const fs::path wisdom = cache / "fftw3-wisdom";
  EXPECT_TRUE(LooksLikeWisdom(ReadText(wisdom)));
  const ino_t written = Inode(wisdom);
  EXPECT_EQ(RunReport(cache), first);
  EXPECT_EQ(Inode(wisdom), written);
}

}  // namespace
}  // namespace lumivane::e2e
