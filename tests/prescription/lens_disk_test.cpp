// The text samples of examples/ read as the system files beside them, and the one written by
// the program's own writer stays what that writer gives.

#include "core/prescription/lens_disk.h"

#include <gtest/gtest.h>

#include <string>

#include "core/prescription/text_prescription.h"
#include "prescription/prescription_fixtures.h"

namespace lumivane {
namespace {

using namespace prescription_testing;

LensSystem LoadText(const std::string& file) {
  const LensFileLoad load = LoadLensFile((ExamplesFolder() / file).string());
  EXPECT_EQ(load.result, LoadResult::kLoaded) << file << ": " << load.error;
  EXPECT_EQ(load.format, LensFileFormat::kTextPrescription) << file;
  EXPECT_TRUE(load.notes.empty()) << file;
  return load.lens;
}

// The text keeps the published values as doubles, the system file as six-byte reals (40-bit
// mantissas: about 1e-12 relative); the triplet's field angle was taken there with pi to 12
// digits (2e-12).  The achromat's stop is typed to six digits, 1.66717 for 1.6671702.
TEST(TextSamples, ReadAsTheSystemFilesBesideThem) {
  ExpectSameLens(LoadSample("cooke-triplet.lens"), LoadText("cooke-triplet.txt"), 1e-10,
                 "cooke-triplet.txt");
  ExpectSameLens(LoadSample("cemented-achromat.lens"), LoadText("cemented-achromat.txt"), 2e-7,
                 "cemented-achromat.txt");
}

// examples/make_examples.cpp writes the triplet's text with WriteTextPrescription after one
// line naming the source: the file must be exactly that, so the format and the sample cannot
// drift apart.
TEST(TextSamples, TheTripletIsWhatTheWriterGivesForIt) {
  const std::vector<uint8_t> bytes = ReadBytes(ExamplesFolder() / "cooke-triplet.txt");
  const std::string text(bytes.begin(), bytes.end());
  const size_t firstLineEnd = text.find('\n');
  ASSERT_NE(firstLineEnd, std::string::npos);
  EXPECT_EQ(text.rfind("# Cooke triplet", 0), 0u);
  std::string error;
  const std::optional<std::string> written =
      WriteTextPrescription(LoadText("cooke-triplet.txt"), error);
  ASSERT_TRUE(written) << error;
  EXPECT_EQ(text.substr(firstLineEnd + 1), *written);
}

}  // namespace
}  // namespace lumivane
