// Every picture reached from its result screen: F2 at the printer question draws the picture of
// the result the screen computed, any key brings the table and its question back exactly, S
// saves the picture beside the printer file, and row 25 says that a picture is there.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "core/files/system_file.h"
#include "core/paraxial/paraxial_core.h"
#include "core/plot/cell_picture.h"
#include "core/plot/lens_pictures.h"
#include "core/plot/through_focus_pictures.h"
#include "core/plot/wave_pictures.h"
#include "core/wave/encircled_energy.h"
#include "core/wave/through_focus.h"
#include "files/temp_directory.h"
#include "parsed_xml.h"
#include "picture_checks.h"
#include "platform/memory_console.h"
#include "sample_lenses.h"
#include "screens/exact/exact_screens.h"
#include "screens/lens/lens_screens.h"
#include "screens/paraxial/paraxial_screen_parts.h"
#include "screens/session.h"
#include "screens/wave/wave_screens.h"
#include "ui/picture_offer.h"

namespace lumivane {
namespace {

using testing_samples::LoadSample;

using testing_pictures::AllPlainAscii;
using testing_pictures::BrailleCells;
using testing_pictures::PictureRowText;
using testing_pictures::ScreenState;
using testing_pictures::StateOf;

LensSystem CookeTriplet() { return LoadSample("cooke-triplet.lens"); }

// One screen with a picture: how to reach its printer question, and the picture it must
// offer there, built independently from the core's own functions.
struct PictureScreen {
  const char* name;
  std::function<void(Session&)> run;
  std::function<void(MemoryConsole&)> keys;  // from the screen's start to its question
  std::function<Picture(const ImagedSystem&)> picture;
  const char* file;              // the first saved file
  bool severalPictures = false;  // F2 in the picture turns to the next one
};

// The wave-optics settings the wave screens below are run with: the menu's own, at field 0.7.
WaveSettings WaveSettingsAt07() {
  WaveSettings settings;
  settings.fieldFraction = 0.7;
  return settings;
}

void ToQuestion(MemoryConsole&) {}

const PictureScreen kScreens[] = {
    {"system data", DisplaySystemData, ToQuestion,
     [](const ImagedSystem& imaged) { return BuildLayoutPicture(imaged.lens, {}); },
     "lumivane-layout-1.svg"},
    {"y-nu table", ShowParaxialTable, ToQuestion,
     [](const ImagedSystem& imaged) { return BuildLayoutPicture(imaged.lens, {}); },
     "lumivane-layout-1.svg"},
    {"spot diagram", ExactRayMenu,
     [](MemoryConsole& c) {
       c.Type("so").Line("0.7").Type("n").Line("3").Type("w").Line("s").Type("p");
     },
     [](const ImagedSystem& imaged) {
       return BuildSpotPicture(imaged, 0.7, 3, WavelengthBand::kShort, {});
     },
     "lumivane-spot-1.svg"},
    {"tangential fan", ExactRayMenu,
     [](MemoryConsole& c) { c.Type("io").Line("0.7").Type("p").Type(" "); },
     [](const ImagedSystem& imaged) { return BuildRayFanPicture(imaged, 0.7, 't', {}); },
     "lumivane-tangential-fan-1.svg"},
    {"sagittal fan", ExactRayMenu,
     [](MemoryConsole& c) { c.Type("io").Line("0.7").Type("d").Line("s").Type("p"); },
     [](const ImagedSystem& imaged) { return BuildRayFanPicture(imaged, 0.7, 's', {}); },
     "lumivane-sagittal-fan-1.svg"},
    {"lsa", ExactRayMenu, [](MemoryConsole& c) { c.Type("l"); },
     [](const ImagedSystem& imaged) { return BuildLsaPicture(imaged, {}); }, "lumivane-lsa-1.svg"},
    {"astigmatism", ExactRayMenu, [](MemoryConsole& c) { c.Type("a"); },
     [](const ImagedSystem& imaged) { return BuildFieldCurvesPicture(imaged, {}); },
     "lumivane-field-curves-1.svg"},
    {"distortion", ExactRayMenu, [](MemoryConsole& c) { c.Type("d"); },
     [](const ImagedSystem& imaged) { return BuildDistortionPicture(imaged, {}); },
     "lumivane-distortion-1.svg"},
    // The wave-optics tables: the OPD fan and the MTF on two pages, the wavefront's summary
    // and map on two, then its PSF on one once the wavefront's question is answered.
    {"opd fan", WaveOpticsMenu, [](MemoryConsole& c) { c.Type("f").Line("0.7").Type("o "); },
     [](const ImagedSystem& imaged) {
       return OpdFanPicture(ComputeOpdFan(imaged, WaveSettingsAt07()), 't', WaveSettingsAt07(), {});
     },
     "lumivane-opd-fan-1.svg", true},
    {"wavefront", WaveOpticsMenu, [](MemoryConsole& c) { c.Type("f").Line("0.7").Type("p "); },
     [](const ImagedSystem& imaged) {
       return WavefrontPicture(ComputeWavefrontMap(imaged, WaveSettingsAt07()), WaveSettingsAt07(),
                               {});
     },
     "lumivane-wavefront-1.svg"},
    {"psf", WaveOpticsMenu, [](MemoryConsole& c) { c.Type("f").Line("0.7").Type("p n"); },
     [](const ImagedSystem& imaged) {
       return PsfPicture(ComputePsf(ComputeWavefrontMap(imaged, WaveSettingsAt07())),
                         WaveSettingsAt07(), {});
     },
     "lumivane-psf-1.svg"},
    {"mtf", WaveOpticsMenu, [](MemoryConsole& c) { c.Type("f").Line("0.7").Type("m "); },
     [](const ImagedSystem& imaged) {
       return MtfPicture(ComputeMtf(imaged, WaveSettingsAt07()), WaveSettingsAt07(), false, {});
     },
     "lumivane-mtf-1.svg"},
    // The encircled energy (on the wavefront figures' menu): its summary, then the radii on a
    // second page.
    {"encircled energy", WavefrontFiguresMenu,
     [](MemoryConsole& c) { c.Type("f").Line("0.7").Type("e "); },
     [](const ImagedSystem& imaged) {
       return EncircledEnergyPicture(ComputeEncircledEnergy(imaged, WaveSettingsAt07()), {});
     },
     "lumivane-encircled-1.svg"},
    // Through focus: its summary, the planes on a second page; three pictures.
    {"through focus", WavefrontFiguresMenu,
     [](MemoryConsole& c) { c.Type("f").Line("0.7").Type("t "); },
     [](const ImagedSystem& imaged) {
       return ThroughFocusPictures(ComputeThroughFocus(imaged, WaveSettingsAt07()), {}).front();
     },
     "lumivane-throughfocus-1.svg", true},
};

class PictureScreensTest : public ::testing::Test {
 protected:
  void SetUp() override { unsetenv("LUMIVANE_PRINTER"); }

  // A fresh program state on the sample, run with the screen's keys and then `more`, until
  // the script runs dry.
  struct Run {
    MemoryConsole console;
    MemoryPrinter printer;
    Session session;
    Run(const std::string& directory) : session(console, printer, directory) {}
  };
  std::unique_ptr<Run> RunUntilItWaits(const PictureScreen& screen, bool unicode,
                                       const std::function<void(MemoryConsole&)>& more = {}) {
    auto run = std::make_unique<Run>(directory.Path());
    run->session.lens = lens;
    run->console.SetUnicode(unicode);
    screen.keys(run->console);
    if (more) more(run->console);
    EXPECT_THROW(screen.run(run->session), ScriptExhausted);
    return run;
  }

  TempDirectory directory;
  LensSystem lens = CookeTriplet();
};

TEST_F(PictureScreensTest, F2ShowsTheScreensPictureAndAnyKeyBringsTheQuestionBack) {
  const ImagedSystem imaged = ImageSystem(lens);
  for (const PictureScreen& screen : kScreens) {
    SCOPED_TRACE(screen.name);
    const auto asked = RunUntilItWaits(screen, true);
    EXPECT_FALSE(asked->console.ShownPicture());
    EXPECT_EQ(asked->console.TextAt(70, 25, 10), "F2 picture");
    EXPECT_EQ(asked->console.TextAt(1, 23, 5), "Send ");
    const ScreenState question = StateOf(asked->console);

    const auto shown = RunUntilItWaits(screen, true, [](MemoryConsole& c) { c.Extended(kF2Code); });
    ASSERT_TRUE(shown->console.ShownPicture());
    const PictureRows& rows = *shown->console.ShownPicture();
    EXPECT_GT(BrailleCells(rows), 30);
    // The picture of the screen's own result, with its settings.
    PictureRows expected =
        ConsoleCells(RenderToCells(screen.picture(imaged), kColumns, kRows, CellMode::kBraille));
    for (int row = 1; row < kRows; ++row)
      EXPECT_EQ(PictureRowText(rows, row), PictureRowText(expected, row)) << "row " << row;
    EXPECT_EQ(PictureRowText(rows, 25),
              screen.severalPictures ? kPictureKeysNextText : kPictureKeysText);

    for (const char* key : {"x", "\r", " "}) {
      const auto back =
          RunUntilItWaits(screen, true, [key](MemoryConsole& c) { c.Extended(kF2Code).Type(key); });
      EXPECT_FALSE(back->console.ShownPicture()) << int(key[0]);
      EXPECT_TRUE(StateOf(back->console) == question) << int(key[0]);
      EXPECT_TRUE(back->printer.lines.empty());
    }
  }
}

TEST_F(PictureScreensTest, WithoutUtf8EveryPictureIsAscii) {
  for (const PictureScreen& screen : kScreens) {
    SCOPED_TRACE(screen.name);
    const auto shown =
        RunUntilItWaits(screen, false, [](MemoryConsole& c) { c.Extended(kF2Code); });
    ASSERT_TRUE(shown->console.ShownPicture());
    EXPECT_TRUE(AllPlainAscii(*shown->console.ShownPicture()));
    // Something is drawn besides the frame and the texts.
    int marks = 0;
    for (const auto& row : *shown->console.ShownPicture())
      for (const PictureCell& cell : row) marks += cell.colour != PictureColour::kPlain;
    EXPECT_GT(marks, 10);
  }
}

TEST_F(PictureScreensTest, SSavesThePictureBesideThePrinterFile) {
  for (const PictureScreen& screen : kScreens) {
    SCOPED_TRACE(screen.name);
    const std::string path = directory / screen.file;
    std::filesystem::remove(path);
    const auto saved =
        RunUntilItWaits(screen, true, [](MemoryConsole& c) { c.Extended(kF2Code).Type("s"); });
    ASSERT_TRUE(std::filesystem::exists(path));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const ParsedXml parsed = ParseXml(text.str());
    ASSERT_EQ(parsed.error, "");
    const std::vector<std::string> titles = parsed.Texts("title");
    ASSERT_EQ(titles.size(), 1u);
    const std::string shownTitle = PictureRowText(*saved->console.ShownPicture(), 1);
    EXPECT_EQ(shownTitle.substr(0, titles[0].size()), titles[0]);
    EXPECT_EQ(PictureRowText(*saved->console.ShownPicture(), 25), SavedPictureText(screen.file));
  }
}

// Row 25 never has its last cell written (the terminal could scroll), and every text a screen
// with a picture shows there must be whole before it: the hint at the question, the keys in
// the picture, the name of the file saved, up to the highest number a name can take, and the
// reason a save failed.  The exact menu's own hint leads to the wave screens.
TEST_F(PictureScreensTest, EveryRow25TextFitsBeforeTheLastCell) {
  auto row25 = [](const MemoryConsole& console) {
    std::string row = console.Row(kRows);
    EXPECT_EQ(row.back(), ' ') << "the last cell is never written";
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
  };
  auto pictureRow25 = [](const MemoryConsole& console) {
    const std::vector<PictureCell>& cells = console.ShownPicture()->at(kRows - 1);
    EXPECT_EQ(cells.back().glyph, " ") << "the last cell is never written";
    return PictureRowText(*console.ShownPicture(), kRows);
  };
  for (const PictureScreen& screen : kScreens) {
    SCOPED_TRACE(screen.name);
    const auto asked = RunUntilItWaits(screen, true);
    EXPECT_EQ(row25(asked->console),
              std::string(kPictureHintColumn - 1, ' ') + std::string(kPictureHint));

    const auto shown = RunUntilItWaits(screen, true, [](MemoryConsole& c) { c.Extended(kF2Code); });
    ASSERT_TRUE(shown->console.ShownPicture());
    EXPECT_EQ(pictureRow25(shown->console),
              screen.severalPictures ? kPictureKeysNextText : kPictureKeysText);

    std::filesystem::remove(directory / screen.file);
    const auto saved =
        RunUntilItWaits(screen, true, [](MemoryConsole& c) { c.Extended(kF2Code).Type("s"); });
    ASSERT_TRUE(saved->console.ShownPicture());
    const std::string savedText = pictureRow25(saved->console);
    EXPECT_EQ(savedText, SavedPictureText(screen.file));
    EXPECT_EQ(savedText.substr(savedText.size() - 19), "any other key: back");
    // The same name at the last number tried.
    std::string last = screen.file;
    last.replace(last.rfind("-1.svg"), 6, "-" + std::to_string(kMostPictureNumbers) + ".svg");
    EXPECT_LT(SavedPictureText(last).size(), size_t(kColumns)) << SavedPictureText(last);

    const std::string missing = directory / "missing";
    auto failed = std::make_unique<Run>(missing);
    failed->session.lens = lens;
    failed->console.SetUnicode(true);
    screen.keys(failed->console);
    failed->console.Extended(kF2Code).Type("s");
    EXPECT_THROW(screen.run(failed->session), ScriptExhausted);
    ASSERT_TRUE(failed->console.ShownPicture());
    EXPECT_EQ(pictureRow25(failed->console), UnsavedPictureText(std::strerror(ENOENT)));
  }

  Run exact(directory.Path());
  exact.session.lens = lens;
  EXPECT_THROW(ExactRayMenu(exact.session), ScriptExhausted);
  EXPECT_EQ(row25(exact.console), kWaveOpticsHint);
}

}  // namespace
}  // namespace lumivane
