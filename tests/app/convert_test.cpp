// `lumivane convert`: lens files from one format into another, with the exit status and the
// messages a script sees.

#include "app/convert.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/files/system_file.h"
#include "core/lens/lens_builder.h"
#include "core/prescription/lens_disk.h"
#include "files/temp_directory.h"
#include "prescription/prescription_fixtures.h"

namespace lumivane {
namespace {

using namespace prescription_testing;

class ConvertTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir.Path().empty()); }

  // Converts and keeps what went to standard error.
  int Convert(const std::string& in, const std::string& out) {
    errors.str("");
    return ConvertLensFile(in, out, errors);
  }
  LensSystem Load(const std::string& path) {
    const LensFileLoad load = LoadLensFile(path);
    EXPECT_EQ(load.result, LoadResult::kLoaded) << path << ": " << load.error;
    return load.lens;
  }

  TempDirectory dir;
  std::ostringstream errors;
};

// Every sample through the text and through .zmx and back into a system file: not one value
// may change, so the file comes back byte for byte.
TEST_F(ConvertTest, RoundTripsThroughTextAndZmxKeepEveryValue) {
  for (const std::string& sample : SampleFiles()) {
    const std::string original = (ExamplesFolder() / sample).string();
    const LensSystem lens = LoadSample(sample);
    for (const char* middle : {"middle.txt", "middle.zmx"}) {
      SCOPED_TRACE(sample + " through " + middle);
      ASSERT_EQ(Convert(original, dir / middle), 0) << errors.str();
      EXPECT_EQ(errors.str(), "");  // nothing needed adjusting
      ASSERT_EQ(Convert(dir / middle, dir / "back.lens"), 0) << errors.str();
      EXPECT_TRUE(Load(dir / "back.lens") == lens);
      EXPECT_EQ(ReadBytes(dir / "back.lens"), ReadBytes(original));
    }
  }
}

// The output's name gives the format, whatever the input was.
TEST_F(ConvertTest, TheOutputsNameChoosesTheFormat) {
  const std::string triplet = (ExamplesFolder() / "cooke-triplet.lens").string();
  struct NameCase {
    const char* name;
    LensFileFormat format;
  };
  for (const NameCase& c :
       {NameCase{"a.txt", LensFileFormat::kTextPrescription},
        NameCase{"a.ZMX", LensFileFormat::kZmx}, NameCase{"a.lens", LensFileFormat::kSystemFile},
        NameCase{"a", LensFileFormat::kSystemFile}}) {
    ASSERT_EQ(Convert(triplet, dir / c.name), 0) << errors.str();
    EXPECT_EQ(DetectFormat(ReadBytes(dir / c.name)), c.format) << c.name;
  }
}

// What a .zmx file needed adjusted goes to standard error, and the file is still converted.
TEST_F(ConvertTest, NotesOfTheReaderGoToStandardError) {
  // A singlet whose rear semi-diameter of 1 is far smaller than the f/5 beam of radius 5.
  const std::string zmx =
      "VERS 140730 201 26155\nMODE SEQ\nUNIT MM X W X CM MR CPMM\nENPD 10\n"
      "FTYP 0 0 1 1 0 0 0\nYFLN 0\n"
      "SURF 0\n  TYPE STANDARD\n  CURV 0\n  DISZ INFINITY\n"
      "SURF 1\n  STOP\n  TYPE STANDARD\n  CURV 0.02\n  DISZ 5\n"
      "  GLAS N-BK7 0 0 1.5168 64.17\n  DIAM 5\n"
      "SURF 2\n  TYPE STANDARD\n  CURV -0.02\n  DISZ 45\n  DIAM 1\n"
      "SURF 3\n  TYPE STANDARD\n  CURV 0\n  DISZ 0\n";
  WriteBytes(dir / "singlet.zmx", std::vector<uint8_t>(zmx.begin(), zmx.end()));
  ASSERT_EQ(Convert(dir / "singlet.zmx", dir / "singlet.txt"), 0) << errors.str();
  const std::string expected =
      "lumivane: " + (dir / "singlet.zmx") + ": surface 2: clear radius 1 enlarged to ";
  EXPECT_EQ(errors.str().rfind(expected, 0), 0u) << errors.str();
  const LensSystem lens = Load(dir / "singlet.txt");
  EXPECT_GT(lens.clrad[2], 4.5);
  EXPECT_EQ(lens.clrad[1], 5);
}

// A file that cannot be loaded or written: the reason on standard error, exit status 1, and an
// existing output file left as it was.
TEST_F(ConvertTest, FailuresExitWithOneAndLeaveTheOutputAlone) {
  const std::string triplet = (ExamplesFolder() / "cooke-triplet.lens").string();
  const std::string damaged = "object inf field 5\n50 4 N-BK7 10\n-50 40 SF99 10\n";
  WriteBytes(dir / "damaged.txt", std::vector<uint8_t>(damaged.begin(), damaged.end()));
  WriteBytes(dir / "old.txt", {'o', 'l', 'd', '\n'});
  struct FailureCase {
    std::string in, out;
    std::string message;
  };
  const FailureCase cases[] = {
      {dir / "missing.lens", dir / "old.txt",
       "lumivane: THE FILE, " + (dir / "missing.lens") + ", DOES NOT EXIST\n"},
      {dir / "damaged.txt", dir / "old.txt",
       "lumivane: THE FILE, " + (dir / "damaged.txt") +
           ", CANNOT BE LOADED AS A TEXT PRESCRIPTION: line 3: glass SF99 is not in the "
           "catalogue"},
      {dir.Path(), dir / "old.txt", "lumivane: THE FILE, " + dir.Path() + ", IS A DIRECTORY\n"},
      {triplet, dir / "no/such/dir.txt",
       "lumivane: " + (dir / "no/such/dir.txt") + " not written: No such file or directory\n"},
  };
  for (const FailureCase& c : cases) {
    EXPECT_EQ(Convert(c.in, c.out), 1) << c.in;
    EXPECT_EQ(errors.str().rfind(c.message, 0), 0u) << errors.str();
    EXPECT_EQ(ReadBytes(dir / "old.txt"), (std::vector<uint8_t>{'o', 'l', 'd', '\n'}));
  }
}

}  // namespace
}  // namespace lumivane
