// The SVG files: well-formed XML (parsed with expat), their texts present as text, and the
// drawing at equal scale where the picture asks for it.

#include "core/plot/svg_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/files/system_file.h"
#include "core/paraxial/paraxial_core.h"
#include "core/plot/lens_pictures.h"
#include "parsed_xml.h"

namespace lumivane {
namespace {

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
  for (const std::string& t : texts)
    if (t == text) return true;
  return false;
}

LensSystem LoadExample(const std::string& name) {
  const char* source = std::getenv("LUMIVANE_SOURCE_DIR");
  const std::filesystem::path path =
      std::filesystem::path(source && *source ? source : ".") / "examples" / name;
  LensSystem lens;
  std::string error;
  EXPECT_EQ(LoadSystemFile(path.string(), lens, error), LoadResult::kLoaded) << error;
  return lens;
}

TEST(RenderSvg, EveryPictureOfTheSamplesIsWellFormedWithItsTexts) {
  for (const char* file : {"cooke-triplet.lens", "cemented-achromat.lens", "two-lens-relay.lens"}) {
    LensSystem lens = LoadExample(file);
    const PictureContext context{file};
    const ImagedSystem imaged = ImageSystem(lens);
    const Picture pictures[] = {BuildLayoutPicture(lens, context),
                                BuildSpotPicture(imaged, 0.7, 4, WavelengthBand::kShort, context),
                                BuildRayFanPicture(imaged, 0.7, 't', context),
                                BuildRayFanPicture(imaged, 0.7, 's', context),
                                BuildLsaPicture(imaged, context),
                                BuildFieldCurvesPicture(imaged, context),
                                BuildDistortionPicture(imaged, context)};
    for (const Picture& picture : pictures) {
      const std::string svg = RenderSvg(picture);
      const ParsedXml parsed = ParseXml(svg);
      ASSERT_EQ(parsed.error, "") << file << " " << picture.title;
      ASSERT_FALSE(parsed.elements.empty());
      EXPECT_EQ(parsed.elements[0].name, "svg");
      EXPECT_EQ(parsed.Texts("title"), std::vector<std::string>{picture.title});
      const std::vector<std::string> texts = parsed.Texts("text");
      EXPECT_TRUE(Contains(texts, picture.title));
      EXPECT_TRUE(Contains(texts, picture.caption)) << picture.caption;
      EXPECT_TRUE(Contains(texts, picture.x.label)) << picture.x.label;
      EXPECT_TRUE(Contains(texts, picture.y.label)) << picture.y.label;
      for (const LegendEntry& entry : picture.legend)
        EXPECT_TRUE(Contains(texts, entry.label)) << entry.label;
      EXPECT_NE(picture.caption.find(file), std::string::npos);
      ExpectNoNumberNotFinite(parsed);
      // The same picture gives the same file.
      EXPECT_EQ(RenderSvg(picture), svg);
    }
  }
}

TEST(RenderSvg, TextIsEscapedAndReadsBackUnchanged) {
  Picture picture;
  picture.title = "Fan <t> & \"s\" 'quoted'";
  picture.caption =
      "a\x01"
      "b";  // a control character XML does not allow
  picture.x = NiceAxis("x < 1 & y > 2", 0, 1);
  picture.y = NiceAxis("y", 0, 1);
  picture.legend = {{"F & d", ColourRole::kShort, Mark::kCross}};
  picture.series.push_back({{{0, 0}, {std::nan(""), 1}, {1, 1}}, ColourRole::kShort, Mark::kCross});
  const std::string svg = RenderSvg(picture);
  const ParsedXml parsed = ParseXml(svg);
  ASSERT_EQ(parsed.error, "");
  const std::vector<std::string> texts = parsed.Texts("text");
  EXPECT_TRUE(Contains(texts, picture.title));
  EXPECT_TRUE(Contains(texts,
                       "a\xEF\xBF\xBD"
                       "b"));  // U+FFFD stands for it
  EXPECT_TRUE(Contains(texts, "x < 1 & y > 2"));
  EXPECT_TRUE(Contains(texts, "F & d"));
  ExpectNoNumberNotFinite(parsed);
}

// `text` escaped as the character data and an attribute value of one element, parsed back.
ParsedXml EscapedDocument(const std::string& text) {
  return ParseXml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<t a=\"" + EscapeXml(text) + "\">" +
                  EscapeXml(text) + "</t>");
}

// A file name reaches the pictures' captions and the report as it is: whatever its bytes, the
// document stays well-formed, every character XML allows reads back as it was and everything
// else as U+FFFD.
TEST(EscapeXml, AnyBytesGiveWellFormedXml) {
  const std::string fffd = "\xEF\xBF\xBD";
  const struct {
    const char* name;
    std::string bytes;
    std::string read;
  } cases[] = {
      {"markup", "<a & \"b\" 'c'>", "<a & \"b\" 'c'>"},
      {"surrogate", "x\xED\xA0\x80", "x" + fffd + fffd + fffd},
      {"above U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {"overlong", "\xE0\x80\xAF", fffd + fffd + fffd},
      {"non-character U+FFFE", "\xEF\xBF\xBE", fffd},
      {"non-character U+FFFF", "\xEF\xBF\xBF.lens", fffd + ".lens"},
      {"stray bytes", "bad\xff\xc3.lens", "bad" + fffd + fffd + ".lens"},
      {"C0 control",
       "a\x01"
       "b",
       "a" + fffd + "b"},
      {"escape", "\x1b[2J", fffd + "[2J"},
      {"tab and line feed", "a\tb\nc", "a\tb\nc"},
      {"carriage return", "a\rb", "a\rb"},
      {"C1 and DEL are XML characters", "\xC2\x85\x7f", "\xC2\x85\x7f"},
      {"letters and more", "\xC3\xA9\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\xEF\xBF\xBD",
       "\xC3\xA9\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ParsedXml parsed = EscapedDocument(c.bytes);
    ASSERT_EQ(parsed.error, "") << EscapeXml(c.bytes);
    ASSERT_EQ(parsed.elements.size(), 1u);
    EXPECT_EQ(parsed.elements[0].text, c.read);
  }
  // Every pair of bytes, and every three bytes that start as a sequence of three (where the
  // surrogates and U+FFFE and U+FFFF lie).
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const std::string two{static_cast<char>(a), static_cast<char>(b)};
      ASSERT_EQ(EscapedDocument(two).error, "") << a << " " << b;
    }
  }
  for (const int lead : {0xE0, 0xED, 0xEF}) {
    for (int b = 0; b < 256; ++b) {
      for (int c = 0; c < 256; ++c) {
        const std::string three{static_cast<char>(lead), static_cast<char>(b),
                                static_cast<char>(c)};
        ASSERT_EQ(EscapedDocument(three).error, "") << lead << " " << b << " " << c;
      }
    }
  }
}

TEST(RenderSvg, TheSpotsRmsCircleIsRoundOnTheDrawing) {
  // An equal-scale picture drawn at equal scale: its circle has the same radius across and
  // up in pixels, whatever the ranges of the data and the size of the file.
  Picture picture;
  picture.equalScale = true;
  picture.x = NiceAxis("X", -0.02, 0.02);
  picture.y = NiceAxis("Y", 12.70, 12.78);
  picture.circles.push_back({{0, 12.74}, 0.015, ColourRole::kHighlight});
  for (SvgSize size : {SvgSize{800, 0}, SvgSize{800, 300}, SvgSize{400, 700}}) {
    const ParsedXml parsed = ParseXml(RenderSvg(picture, size));
    ASSERT_EQ(parsed.error, "");
    int ellipses = 0;
    for (const Element& element : parsed.elements) {
      if (element.name != "ellipse") continue;
      ++ellipses;
      const double rx = std::stod(element.attributes.at("rx"));
      const double ry = std::stod(element.attributes.at("ry"));
      EXPECT_GT(rx, 1);
      EXPECT_NEAR(rx, ry, 0.011);  // coordinates are written to a hundredth of a pixel
    }
    EXPECT_EQ(ellipses, 1);
  }
}

TEST(RenderSvg, TheClipPathIdDiffersBetweenPicturesSoTheyCanShareAPage) {
  // Two pictures inline in one HTML page share one id space: each clip path must keep its own
  // id, and the drawing must point at it.
  auto clipIdOf = [](const Picture& picture) {
    const ParsedXml parsed = ParseXml(RenderSvg(picture));
    std::string id, used;
    for (const Element& element : parsed.elements) {
      if (element.name == "clipPath") id = element.attributes.at("id");
      if (element.attributes.count("clip-path")) used = element.attributes.at("clip-path");
    }
    EXPECT_EQ(used, "url(#" + id + ")");
    return id;
  };
  Picture fan;
  fan.title = "Tangential ray fan";
  Picture lsa;
  lsa.title = "Longitudinal spherical aberration";
  EXPECT_NE(clipIdOf(fan), clipIdOf(lsa));
  EXPECT_EQ(clipIdOf(fan), clipIdOf(fan));
}

}  // namespace
}  // namespace lumivane
