// The pictures in the real program under a UTF-8 locale: from every screen that has one, F2 at
// the printer question draws it in braille on the terminal, S saves it as an SVG file beside
// the printer file, and a key brings the question back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/tmux_program.h"

namespace lumivane::e2e {
namespace {

namespace fs = std::filesystem;

constexpr double kScreenSeconds = 20;

// Braille patterns with dots on the screen: U+2801..U+28FF, E2 A0..A3 xx in UTF-8.
int BrailleCharacters(const std::string& screen) {
  int count = 0;
  for (size_t k = 0; k + 2 < screen.size(); ++k) {
    const auto b0 = static_cast<unsigned char>(screen[k]);
    const auto b1 = static_cast<unsigned char>(screen[k + 1]);
    const auto b2 = static_cast<unsigned char>(screen[k + 2]);
    if (b0 == 0xE2 && (b1 & 0xFC) == 0xA0 && !(b1 == 0xA0 && b2 == 0x80)) ++count;
  }
  return count;
}

// One picture: the keys from the menu the walk stands in to the printer question, what the
// question says, the title the picture shows on its first row and the file S saves.
struct PictureStep {
  std::vector<std::string> keys;  // typed one after another, "Enter" pressed as a key
  std::string question;
  std::string title;
  std::string file;
  std::vector<std::string> back;  // keys from the question back to the menu
};

TEST(PicturesE2eTest, EveryPictureIsDrawnInBrailleAndSaved) {
  const ScratchDirectory dir("pictures");
  fs::copy_file(SourceDirectory() / "examples" / "cooke-triplet.lens", dir / "cooke-triplet.lens");
  // LC_ALL empty, so that LANG decides the locale whatever the test runner has set.
  TmuxProgram program(dir, "LC_ALL= LANG=C.UTF-8");
  ASSERT_TRUE(program.WaitFor("Hit any key to continue", kScreenSeconds)) << program.Screen();
  auto type = [&program](const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
      if (key == "Enter")
        program.Press("Enter");
      else
        program.Type(key);
    }
  };
  type({"x", "f", "l", "cooke-triplet.lens", "Enter"});
  ASSERT_TRUE(program.WaitFor("FILE HANDLING", kScreenSeconds)) << program.Screen();
  type({"q"});
  ASSERT_TRUE(program.WaitFor("MAIN MENU", kScreenSeconds)) << program.Screen();

  const std::vector<PictureStep> steps = {
      {{"d"}, "Send system data to printer?", "Lens layout", "lumivane-layout-1.svg", {"n"}},
      {{"p", "t"},
       "Send y-nu ray trace table to printer?",
       "Lens layout",
       "lumivane-layout-2.svg",
       {"n", "q"}},
      {{"e", "l"},
       "Send LSA data to printer?",
       "Longitudinal spherical aberration",
       "lumivane-lsa-1.svg",
       {"n"}},
      {{"i", "o", "0.7", "Enter", "p", " "},
       "Send tangential ray fan data to printer?",
       "Tangential ray fan",
       "lumivane-tangential-fan-1.svg",
       {"n"}},
      {{"d", "s", "Enter", "p"},
       "Send sagittal ray fan data to printer?",
       "Sagittal ray fan",
       "lumivane-sagittal-fan-1.svg",
       {"n", "q"}},
      {{"a"},
       "Send Astigmatism data to printer?",
       "Field curves",
       "lumivane-field-curves-1.svg",
       {"n"}},
      {{"d"}, "Send Distortion data to printer?", "Distortion", "lumivane-distortion-1.svg", {"n"}},
      {{"s", "p"},
       "Send exact ray trace data to printer?",
       "Spot diagram",
       "lumivane-spot-1.svg",
       {"n", "q", "q"}},
  };
  for (const PictureStep& step : steps) {
    SCOPED_TRACE(step.title);
    type(step.keys);
    ASSERT_TRUE(program.WaitFor(step.question, kScreenSeconds)) << program.Screen();
    ASSERT_TRUE(program.WaitFor("F2 picture", kScreenSeconds)) << program.Screen();
    const std::string table = program.Screen();

    program.Press("F2");
    ASSERT_TRUE(program.WaitFor("S: save as SVG", kScreenSeconds)) << program.Screen();
    const std::string picture = program.Screen();
    EXPECT_EQ(picture.rfind(step.title, 0), 0u) << picture;
    EXPECT_GT(BrailleCharacters(picture), 30) << picture;
    EXPECT_EQ(picture.find(step.question), std::string::npos);

    program.Type("s");
    ASSERT_TRUE(program.WaitFor("Saved " + step.file + " by the printer file", kScreenSeconds))
        << program.Screen();
    EXPECT_TRUE(fs::exists(dir / step.file));

    program.Type("x");
    ASSERT_TRUE(program.WaitFor(step.question, kScreenSeconds)) << program.Screen();
    EXPECT_EQ(program.Screen(), table);
    type(step.back);
  }
  ASSERT_TRUE(program.WaitFor("MAIN MENU", kScreenSeconds)) << program.Screen();
  type({"q"});  // nothing changed: the program ends without a question
  EXPECT_EQ(program.ExitStatus(kScreenSeconds), 0) << program.Screen();
}

TEST(PicturesE2eTest, WithoutUtf8ThePictureIsAscii) {
  const ScratchDirectory dir("pictures-ascii");
  fs::copy_file(SourceDirectory() / "examples" / "cooke-triplet.lens", dir / "cooke-triplet.lens");
  TmuxProgram program(dir, "LC_ALL= LANG=C");
  ASSERT_TRUE(program.WaitFor("Hit any key to continue", kScreenSeconds)) << program.Screen();
  program.Type("x");
  program.Type("f");
  program.Type("l");
  program.Type("cooke-triplet.lens");
  program.Press("Enter");
  ASSERT_TRUE(program.WaitFor("FILE HANDLING", kScreenSeconds)) << program.Screen();
  program.Type("q");
  program.Type("d");
  ASSERT_TRUE(program.WaitFor("F2 picture", kScreenSeconds)) << program.Screen();
  program.Press("F2");
  ASSERT_TRUE(program.WaitFor("S: save as SVG", kScreenSeconds)) << program.Screen();
  const std::string picture = program.Screen();
  EXPECT_EQ(picture.rfind("Lens layout", 0), 0u) << picture;
  EXPECT_EQ(BrailleCharacters(picture), 0) << picture;
  for (char ch : picture) EXPECT_LT(static_cast<unsigned char>(ch), 0x80) << picture;
  // The rays and surfaces are drawn in marks: far more than the frame and the texts.
  EXPECT_GT(std::count_if(picture.begin(), picture.end(),
                          [](char ch) { return ch != ' ' && ch != '\n'; }),
            400)
      << picture;
  program.Type("x");
  ASSERT_TRUE(program.WaitFor("Send system data to printer?", kScreenSeconds)) << program.Screen();
}

}  // namespace
}  // namespace lumivane::e2e
