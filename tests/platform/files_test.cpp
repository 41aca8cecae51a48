#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "files/temp_directory.h"
#include "platform/signals.h"

namespace lumivane {
namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir.Path().empty()); }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  TempDirectory dir;
};

const std::vector<uint8_t> kBytes = {1, 2, 3, 4, 5, 6};

TEST_F(FilesTest, CheckFileTellsTheFourCases) {
  WriteBytes(dir / "plain", {1, 2, 3});
  WriteBytes(dir / "locked", {1, 2, 3});
  ASSERT_EQ(::chmod((dir / "locked").c_str(), 0444), 0);
  std::filesystem::create_directory(dir / "folder");
  std::string reason;
  EXPECT_EQ(CheckFile(dir / "plain", reason), FileCheck::kUsable);
  EXPECT_EQ(CheckFile(dir / "nothing", reason), FileCheck::kMissing);
  EXPECT_EQ(CheckFile(dir / "plain/below", reason), FileCheck::kMissing);
  EXPECT_EQ(CheckFile(dir / "folder", reason), FileCheck::kDirectory);
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  WithoutPrivileges user;
  if (!user.Active()) GTEST_SKIP() << "cannot leave the superuser";
  EXPECT_EQ(CheckFile(dir / "locked", reason), FileCheck::kNoAccess);
  EXPECT_EQ(reason, "Permission denied");
}

// Sets the modification time of `path` `seconds` back.
void Age(const std::string& path, int seconds) {
  const timespec when[2] = {{::time(nullptr) - seconds, 0}, {::time(nullptr) - seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), when, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A save killed between writing its temporary file and the rename leaves ".name.XXXXXX" behind;
// the next save of the same name takes such files away, and nothing else: not a file of another
// name or pattern, not a folder, and not the file of a save that may still be going on (written
// to within the last minute, or locked by its save).
TEST_F(FilesTest, ASaveRemovesOnlyTheTemporaryFilesThatNoLiveSaveOfTheNameHolds) {
  for (const char* name :
       {".lens.a1B2c3", ".lens.ZZZZZZ", ".lens.abc", ".lens.a1B2c3d", ".other.a1B2c3",
        "lens.a1B2c3", ".lens.a-b_c.", ".lens.young1", ".lens.locked"}) {
    WriteBytes(dir / name, {9});
    if (std::string(name) != ".lens.young1") Age(dir / name, 120);
  }
  std::filesystem::create_directory(dir / ".lens.folder");
  Age(dir / ".lens.folder", 120);
  const int held = ::open((dir / ".lens.locked").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  std::string error;
  ASSERT_TRUE(ReplaceFile(dir / "lens", kBytes, error)) << error;
  ::close(held);
  EXPECT_EQ(ReadBytes(dir / "lens"), kBytes);
  EXPECT_EQ(Entries(), (std::vector<std::string>{".lens.a-b_c.", ".lens.a1B2c3d", ".lens.abc",
                                                 ".lens.folder", ".lens.locked", ".lens.young1",
                                                 ".other.a1B2c3", "lens", "lens.a1B2c3"}));
}

// The temporary name is "." name "." and six characters: for names within 8 bytes of the limit
// of 255 the name part is cut short, at the start of a UTF-8 character, and the next save
// still knows the leftovers of such a name as its own.
TEST_F(FilesTest, NamesUpToTheLimitAreSavedAndTheirLeftoversKnown) {
  const std::string twoByte = "\xC3\xA9";  // e acute
  struct NameCase {
    std::string name;
    std::string stem;  // the part of the name in its temporary names
  };
  std::string accented = "ab";  // the characters from byte 2 on start at even bytes
  while (accented.size() < 254) accented += twoByte;
  accented += "c";
  const NameCase cases[] = {
      {"lens", "lens"},
      {std::string(247, 'n'), std::string(247, 'n')},
      {std::string(248, 'n'), std::string(247, 'n')},
      {std::string(250, 'n'), std::string(247, 'n')},
      {std::string(255, 'n'), std::string(247, 'n')},
      // The cut at 247 would fall inside a character, so it comes one earlier.
      {accented, accented.substr(0, 246)},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name.size());
    const std::string leftover = "." + c.stem + ".Old123";
    WriteBytes(dir / leftover, {9});
    Age(dir / leftover, 120);
    std::string error;
    ASSERT_TRUE(ReplaceFile(dir / c.name, kBytes, error)) << error;
    EXPECT_EQ(ReadBytes(dir / c.name), kBytes);
    EXPECT_EQ(Entries(), std::vector<std::string>{c.name});
    std::filesystem::remove(dir / c.name);
  }
}

// Two programs saving one name over and over at the same time: every save succeeds (neither
// takes away the other's temporary file as a leftover), and a reader at the same time only ever
// finds one whole file or the other, never a mixture or a part.
TEST_F(FilesTest, SavesOfOneNameAtTheSameTimeAllSucceedAndEachReadIsWhole) {
  constexpr int kSaves = 300;
  // Large enough that a save takes a while between creating its file and the rename.
  const std::vector<uint8_t> first(256 * 1024, 'a'), second(200 * 1024, 'b');
  std::string error;
  ASSERT_TRUE(ReplaceFile(dir / "lens", first, error)) << error;
  std::vector<pid_t> savers;
  for (const std::vector<uint8_t>* bytes : {&first, &second}) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failed = 0;
      std::string reason;
      for (int k = 0; k < kSaves; ++k) failed += !ReplaceFile(dir / "lens", *bytes, reason);
      ::_exit(std::min(failed, 100));
    }
    savers.push_back(pid);
  }
  int reads = 0, torn = 0, running = 2;
  std::vector<int> failures;
  while (running > 0) {
    const FileRead read = ReadFile(dir / "lens", first.size() + 1);
    ++reads;
    torn += read.status != FileRead::Status::kRead || (read.bytes != first && read.bytes != second);
    for (pid_t& pid : savers) {
      int status = 0;
      if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == pid) {
        failures.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        pid = 0;
        --running;
      }
    }
  }
  EXPECT_EQ(failures, (std::vector<int>{0, 0})) << "failed saves of each program";
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  EXPECT_GT(reads, 10);
  EXPECT_EQ(Entries(), std::vector<std::string>{"lens"});
}

// A save through a symbolic link: the screens' save replaces the file it leads to and keeps
// the link; a save that must not write through links replaces the link itself.
TEST_F(FilesTest, ALinkIsFollowedOrReplacedAsTheSaveAsks) {
  struct LinkCase {
    LinkAtName link;
    bool staysALink;
    std::vector<uint8_t> target;  // what the file the link led to holds afterwards
  };
  for (const LinkCase& c :
       {LinkCase{LinkAtName::kFollow, true, kBytes}, LinkCase{LinkAtName::kReplace, false, {7}}}) {
    WriteBytes(dir / "target", {7});
    std::filesystem::remove(dir / "name");
    std::filesystem::create_symlink("target", dir / "name");
    std::string error;
    ASSERT_TRUE(ReplaceFile(dir / "name", kBytes, error, c.link)) << error;
    EXPECT_EQ(std::filesystem::is_symlink(dir / "name"), c.staysALink);
    EXPECT_EQ(ReadBytes(dir / "name"), kBytes);
    EXPECT_EQ(ReadBytes(dir / "target"), c.target);
  }
  // A dangling link is replaced either way; a directory behind a link refused by the first.
  std::filesystem::create_directory(dir / "folder");
  std::filesystem::create_symlink("folder", dir / "to-folder");
  std::string error;
  EXPECT_FALSE(ReplaceFile(dir / "to-folder", kBytes, error, LinkAtName::kFollow));
  EXPECT_EQ(error, "Is a directory");
  ASSERT_TRUE(ReplaceFile(dir / "to-folder", kBytes, error, LinkAtName::kReplace)) << error;
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dir / "to-folder")));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
}

// An output is the input whatever path, link or second name leads to it; a link that a save
// replaces rather than follows is no danger to what it leads to.
TEST_F(FilesTest, ASaveThatWouldReplaceAFileIsToldByItsIdentity) {
  WriteBytes(dir / "input", {1});
  WriteBytes(dir / "other", {1});
  std::filesystem::create_symlink("input", dir / "link");
  std::filesystem::create_hard_link(dir / "input", dir / "second");
  struct SameCase {
    std::string output;
    LinkAtName link;
    bool replaces;
  };
  const SameCase cases[] = {
      {dir / "input", LinkAtName::kFollow, true},
      {dir.Path() + "/./input", LinkAtName::kFollow, true},
      {dir / "link", LinkAtName::kFollow, true},
      {dir / "second", LinkAtName::kFollow, true},
      {dir / "second", LinkAtName::kReplace, true},
      {dir / "link", LinkAtName::kReplace, false},
      {dir / "other", LinkAtName::kFollow, false},
      {dir / "missing", LinkAtName::kFollow, false},
  };
  for (const SameCase& c : cases)
    EXPECT_EQ(SaveWouldReplace(c.output, c.link, dir / "input"), c.replaces) << c.output;
  EXPECT_FALSE(SaveWouldReplace(dir / "input", LinkAtName::kFollow, dir / "missing"));
}

// What goes to a descriptor arrives whole, or the first failure's reason is kept: a full
// device, a descriptor that is not open.
TEST_F(FilesTest, DescriptorOutputKeepsTheReasonOfALostWrite) {
  struct OutputCase {
    std::string path;  // empty: a descriptor that is not open
    std::string text;
    std::string reason;
  };
  const std::string large(200000, 'x');
  const OutputCase cases[] = {
      {dir / "out", large, ""},
      {"/dev/full", "short", "No space left on device"},
      {"/dev/full", large, "No space left on device"},
      {"", "short", "Bad file descriptor"},
      {"", "", ""},  // nothing written, nothing lost
  };
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.text.size()));
    const int fd =
        c.path.empty() ? 1000 : ::open(c.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    DescriptorOutput output(fd);
    std::ostream stream(&output);
    stream << c.text;
    EXPECT_EQ(output.Close(), c.reason);
    if (c.reason.empty() && !c.path.empty()) {
      EXPECT_EQ(ReadBytes(c.path), std::vector<uint8_t>(c.text.begin(), c.text.end()));
    }
  }
}

TEST_F(FilesTest, ReadFileGivesTheWholeSizeOfAFileLongerThanWhatItReads) {
  WriteBytes(dir / "small", kBytes);
  FileRead read = ReadFile(dir / "small", 100);
  EXPECT_EQ(read.status, FileRead::Status::kRead);
  EXPECT_EQ(read.bytes, kBytes);
  EXPECT_EQ(read.size, 6u);

  // A sparse file of 4 GiB and one byte: the size must not be cut to 32 bits or to the limit.
  WriteBytes(dir / "huge", kBytes);
  const uint64_t huge = (uint64_t{1} << 32) + 1;
  ASSERT_EQ(::truncate((dir / "huge").c_str(), static_cast<off_t>(huge)), 0);
  read = ReadFile(dir / "huge", 4);
  EXPECT_EQ(read.status, FileRead::Status::kRead);
  EXPECT_EQ(read.bytes, (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(read.size, huge);

  std::filesystem::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
  EXPECT_EQ(ReadFile(dir / "nothing", 4).status, FileRead::Status::kMissing);
  EXPECT_EQ(ReadFile(dir / "folder", 4).status, FileRead::Status::kDirectory);
  EXPECT_EQ(ReadFile(dir / "pipe", 4).status, FileRead::Status::kNotAFile);  // and no hang
}

// Past a file-size limit the kernel sends SIGXFSZ, which would end the program in the middle of
// a save; with the program's handlers the write fails instead and the save says why.
TEST_F(FilesTest, AFileSizeLimitRefusesTheSaveWithItsReasonAndKeepsTheOldFile) {
  std::string error;
  ASSERT_TRUE(ReplaceFile(dir / "lens", {kBytes.data(), 2}, error)) << error;
  InstallSignalHandlers();
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit limited = old;
  limited.rlim_cur = 4;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  const bool saved = ReplaceFile(dir / "lens", kBytes, error);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
  EXPECT_FALSE(saved);
  EXPECT_EQ(error, "File too large");
  EXPECT_EQ(ReadBytes(dir / "lens"), (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(Entries(), std::vector<std::string>{"lens"});
}

// The cache directory: the program's own variable first, then XDG's when it is an absolute
// path (a relative one is to be ignored), then the home directory's .cache.
TEST(CacheDirectory, FollowsTheVariablesInTheirOrder) {
  struct Case {
    const char* own;
    const char* xdg;
    const char* home;
    std::string expected;
  };
  const Case cases[] = {
      {"/tmp/own", "/x/cache", "/home/u", "/tmp/own"},
      {nullptr, "/x/cache", "/home/u", "/x/cache/lumivane"},
      {"", "/x/cache", "/home/u", "/x/cache/lumivane"},
      {nullptr, "relative/cache", "/home/u", "/home/u/.cache/lumivane"},
      {nullptr, "", "/home/u", "/home/u/.cache/lumivane"},
      {nullptr, nullptr, "/home/u", "/home/u/.cache/lumivane"},
  };
  const auto saved = [](const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  const auto put = [](const char* name, const char* value) {
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  };
  const char* names[] = {"LUMIVANE_CACHE_DIR", "XDG_CACHE_HOME", "HOME"};
  std::optional<std::string> before[3];
  for (int k = 0; k < 3; ++k) before[k] = saved(names[k]);
  for (const Case& c : cases) {
    put(names[0], c.own);
    put(names[1], c.xdg);
    put(names[2], c.home);
    EXPECT_EQ(CacheDirectory(), c.expected)
        << (c.own ? c.own : "-") << " " << (c.xdg ? c.xdg : "-");
  }
  for (int k = 0; k < 3; ++k) put(names[k], before[k] ? before[k]->c_str() : nullptr);
}

// Missing parents are made, an existing directory is fine, and a file in the way is refused
// with its reason.
TEST_F(FilesTest, MakeDirectoriesMakesTheMissingParents) {
  std::string error;
  const std::string deep = dir / "a/b/c";
  ASSERT_TRUE(MakeDirectories(deep, error)) << error;
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  EXPECT_TRUE(MakeDirectories(deep, error)) << error;
  EXPECT_TRUE(MakeDirectories(deep + "/", error)) << error;
  struct stat status {};
  ASSERT_EQ(::stat((dir / "a").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  { std::ofstream(dir / "file") << "x"; }
  error.clear();
  EXPECT_FALSE(MakeDirectories(dir / "file/below", error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(MakeDirectories(dir / "file", error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace lumivane
