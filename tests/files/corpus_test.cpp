// Replays the broken system files kept in corpus/ (also the fuzzer's seeds): every one must be
// refused whole, with a reason, and leave the lens system as it was.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/files/system_file.h"
#include "core/lens/lens_builder.h"
#include "core/prescription/lens_disk.h"
#include "files/temp_directory.h"

namespace lumivane {
namespace {

std::filesystem::path CorpusDirectory() {
  if (const char* source = std::getenv("LUMIVANE_SOURCE_DIR"); source && *source) {
    return std::filesystem::path(source) / "tests" / "files" / "corpus";
  }
  return std::filesystem::path(__FILE__).parent_path() / "corpus";
}

LensSystem Occupied() {
  LensSystem lens = MakeLens(0.0, 0.0, {{0.05, 0.0, 0.0, 1.62, 36.4}});
  lens.curv[20] = 9.0;  // a leftover a half-done load would wipe
  return lens;
}

TEST(BrokenFileCorpus, EveryFileIsRefusedAndChangesNothing) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(CorpusDirectory())) {
    files.push_back(entry.path());
  }
  ASSERT_FALSE(files.empty()) << "no corpus in " << CorpusDirectory();
  for (const auto& path : files) {
    const std::string name = path.filename().string();
    LensSystem fromBytes = Occupied();
    std::string error;
    EXPECT_FALSE(DecodeSystem(ReadBytes(path.string()), fromBytes, error)) << name;
    EXPECT_FALSE(error.empty()) << name;
    EXPECT_TRUE(fromBytes == Occupied()) << name;

    LensSystem fromFile = Occupied();
    error.clear();
    EXPECT_EQ(LoadSystemFile(path.string(), fromFile, error), LoadResult::kRefused) << name;
    EXPECT_NE(error.find("IS "), std::string::npos) << name << ": " << error;
    EXPECT_TRUE(fromFile == Occupied()) << name;

    // The loader of every lens format refuses them too, and those meant as system files (all
    // but the one of text) with the system file's own message.
    const LensFileLoad load = LoadLensFile(path.string());
    EXPECT_EQ(load.result, LoadResult::kRefused) << name;
    if (name == "text")
      EXPECT_EQ(load.error.rfind("IS NOT A LENS FILE", 0), 0u) << load.error;
    else
      EXPECT_EQ(load.error, error) << name;
  }
}

}  // namespace
}  // namespace lumivane
