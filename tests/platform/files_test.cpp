#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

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

// A save killed between writing its temporary file and the rename leaves ".name.XXXXXX" behind;
// the next save of the same name takes such files away, and nothing else.
TEST_F(FilesTest, ASaveRemovesTheTemporaryFilesAnInterruptedSaveOfTheSameNameLeft) {
  for (const char* name : {".lens.a1B2c3", ".lens.ZZZZZZ", ".lens.abc", ".lens.a1B2c3d",
                           ".other.a1B2c3", "lens.a1B2c3", ".lens.a-b_c."}) {
    WriteBytes(dir / name, {9});
  }
  std::filesystem::create_directory(dir / ".lens.folder");
  std::string error;
  ASSERT_TRUE(ReplaceFile(dir / "lens", kBytes, error)) << error;
  EXPECT_EQ(ReadBytes(dir / "lens"), kBytes);
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{".lens.a-b_c.", ".lens.a1B2c3d", ".lens.abc", ".lens.folder",
                                      ".other.a1B2c3", "lens", "lens.a1B2c3"}));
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

}  // namespace
}  // namespace lumivane
