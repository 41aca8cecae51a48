// The text samples of examples/ read as the system files beside them, and the one written by
// the program's own writer stays what that writer gives.

#include "core/prescription/lens_disk.h"

#include <gtest/gtest.h>

#include <string>

#include "core/prescription/glass_catalog.h"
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
// digits (2e-12).  The achromat's stop is typed to six digits, 1.66717 for 1.6671702.  The texts
// name their glasses, which are the catalogue's with their makers' dispersion; the system files
// hold those glasses' catalogue nd and V as model glasses.
TEST(TextSamples, ReadAsTheSystemFilesBesideThem) {
  struct Sample {
    const char* text;
    const char* system;
    double relative;
  };
  for (const Sample& sample : {Sample{"cooke-triplet.txt", "cooke-triplet.lens", 1e-10},
                               Sample{"cemented-achromat.txt", "cemented-achromat.lens", 2e-7}}) {
    const LensSystem system = LoadSample(sample.system);
    const LensSystem text = LoadText(sample.text);
    ExpectSameGeometry(system, text, sample.relative, sample.text);
    for (int i = 0; i <= system.lastSurface; ++i) {
      const std::optional<Glass> glass = GapGlass(text, i);
      if (system.nd[i] == 1 && system.abbe[i] == 0) {
        EXPECT_FALSE(glass.has_value()) << sample.text << ": gap " << i;
        EXPECT_EQ(text.nd[i], 1) << sample.text << ": gap " << i;
        continue;
      }
      ASSERT_TRUE(glass.has_value()) << sample.text << ": gap " << i;
      EXPECT_NEAR(glass->nd, system.nd[i], 1e-12 * system.nd[i]) << sample.text << ": gap " << i;
      EXPECT_NEAR(glass->vd, system.abbe[i], 1e-12 * system.abbe[i])
          << sample.text << ": gap " << i;
    }
  }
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
