// The text samples of examples/ read as the system files beside them, and the one written by
// the program's own writer stays what that writer gives.

#include "core/prescription/lens_disk.h"

#include <gtest/gtest.h>

#include <string>

#include "core/lens/lens_builder.h"
#include "core/lens/surface_shape.h"
#include "core/prescription/glass_catalog.h"
#include "core/prescription/text_prescription.h"
#include "files/temp_directory.h"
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

// The recovery file keeps what the system file would lose: a system of catalogue glasses or of
// its own wavelengths goes into a text prescription, which loads back whole; one the system file
// keeps whole, or one the text cannot hold, into the system file.
TEST(RecoveryLens, TheRecoveryFileKeepsGlassNamesAndWavelengths) {
  LensSystem model = MakeLens(kInfinity, 0.1, {{0.02, 4, 10, 1.5168, 64.17}, {-0.02, 95, 10}});
  LensSystem catalogue = model;
  SetGlass(catalogue, 1, FindGlass("N-BK7").glass);
  LensSystem visual = model;
  ASSERT_TRUE(SetWavelengths(visual, {480, 546.1, 643.8}));
  LensSystem moved = model;
  moved.focusShift = 0.25;
  LensSystem conic = model;
  SetSurfaceShape(conic, 1, -1, {0, 1e-6});
  // The text refuses an index of 0, which the system file holds.
  LensSystem unwritable = catalogue;
  SetGlass(unwritable, 0, 0, 0);
  struct Case {
    const char* name;
    const LensSystem& lens;
    const char* file;
    LensFileFormat format;
  };
  const Case cases[] = {
      {"model", model, "lumivane-recovery.lens", LensFileFormat::kSystemFile},
      {"catalogue", catalogue, "lumivane-recovery.txt", LensFileFormat::kTextPrescription},
      {"wavelengths", visual, "lumivane-recovery-2.txt", LensFileFormat::kTextPrescription},
      {"focus", moved, "lumivane-recovery-3.txt", LensFileFormat::kTextPrescription},
      {"conic", conic, "lumivane-recovery-4.txt", LensFileFormat::kTextPrescription},
      {"unwritable", unwritable, "lumivane-recovery-2.lens", LensFileFormat::kSystemFile},
  };
  TempDirectory dir;
  const std::vector<std::string> directories = {dir.Path()};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const std::string path = SaveRecoveryLens(c.lens, directories, error);
    ASSERT_EQ(path, dir / c.file) << error;
    const LensFileLoad load = LoadLensFile(path);
    ASSERT_EQ(load.result, LoadResult::kLoaded) << load.error;
    EXPECT_EQ(load.format, c.format);
    if (c.format == LensFileFormat::kTextPrescription) {
      EXPECT_EQ(load.lens.catalogueGlass, c.lens.catalogueGlass);
      EXPECT_EQ(load.lens.wavelengths, c.lens.wavelengths);
      EXPECT_EQ(load.lens.focusShift, c.lens.focusShift);
      EXPECT_EQ(load.lens.conic, c.lens.conic);
      EXPECT_EQ(load.lens.aspheric, c.lens.aspheric);
      EXPECT_NEAR(load.lens.nMiddle[1], c.lens.nMiddle[1], 1e-12);
    }
  }
}

// The system file has no room for a surface's shape: saving an aspheric system to it is
// refused, naming the formats that keep it, and the file there stays as it was.
TEST(SystemFile, RefusesToSaveAnAsphereAsASphere) {
  LensSystem lens = MakeLens(kInfinity, 0.1, {{0.02, 4, 10, 1.5168, 64.17}, {-0.02, 95, 10}});
  TempDirectory dir;
  const std::string path = dir / "lens.lens";
  std::string error;
  ASSERT_TRUE(SaveLensFile(path, lens, LensFileFormat::kSystemFile, error)) << error;
  const LensFileLoad before = LoadLensFile(path);
  ASSERT_EQ(before.result, LoadResult::kLoaded);
  SetSurfaceShape(lens, 2, 0, {0, 0, 1e-9});
  EXPECT_FALSE(SaveLensFile(path, lens, LensFileFormat::kSystemFile, error));
  EXPECT_NE(error.find(".txt or .zmx"), std::string::npos) << error;
  const LensFileLoad after = LoadLensFile(path);
  ASSERT_EQ(after.result, LoadResult::kLoaded);
  EXPECT_EQ(after.lens, before.lens);
  EXPECT_TRUE(SaveLensFile(dir / "lens.txt", lens, LensFileFormat::kTextPrescription, error));
}

}  // namespace
}  // namespace lumivane
