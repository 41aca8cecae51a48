// PNG and PDF files drawn from a picture's SVG.

#include "platform/picture_files.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "core/plot/picture.h"
#include "core/plot/svg_picture.h"
#include "platform/signals.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

class PictureFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("lumivane-pictures-" +
               std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string PathOf(const char* name) const { return (folder_ / name).string(); }
  fs::path folder_;
};

// A picture with one thick dark line from corner to corner of its data.
Picture Diagonal() {
  Picture picture;
  picture.title = "Diagonal";
  picture.x = NiceAxis("x", 0, 1);
  picture.y = NiceAxis("y", 0, 1);
  picture.series.push_back({{{0, 0}, {1, 1}}, ColourRole::kOutline, Mark::kNone, true});
  return picture;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(PictureFilesTest, PngHasTheSizeOfTheSvgTimesTheScaleAndShowsTheDrawing) {
  const std::string svg = RenderSvg(Diagonal(), {600, 400});
  const std::string path = PathOf("diagonal.png");
  std::string error;
  ASSERT_TRUE(WritePictureFile(svg, path, PictureFormat::kPng, error, 2.0)) << error;
  cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(image), 1200);
  EXPECT_EQ(cairo_image_surface_get_height(image), 800);
  // The white background, and dark pixels along the diagonal of the plot area (its middle
  // is the middle of the data).
  cairo_surface_flush(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  auto pixel = [&](int x, int y) {
    uint32_t value;
    std::memcpy(&value, data + y * stride + 4 * x, 4);
    return value & 0xFFFFFF;
  };
  EXPECT_EQ(pixel(2, 2), 0xFFFFFFu);
  int dark = 0;
  const int cx = static_cast<int>(2 * (78 + (600 - 78 - 24) / 2.0));
  const int cy = static_cast<int>(2 * (46 + (400 - 46 - 74) / 2.0));
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) dark += pixel(cx + dx, cy + dy) < 0x808080u;
  EXPECT_GT(dark, 0);
  cairo_surface_destroy(image);
}

TEST_F(PictureFilesTest, PdfIsAPdfDocument) {
  const std::string path = PathOf("diagonal.pdf");
  std::string error;
  ASSERT_TRUE(WritePictureFile(RenderSvg(Diagonal()), path, PictureFormat::kPdf, error)) << error;
  const std::string bytes = ReadAll(path);
  EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
  EXPECT_NE(bytes.find("%%EOF"), std::string::npos);
}

TEST_F(PictureFilesTest, AnUnreadableDocumentOrPlaceIsRefusedWithAReason) {
  std::string error;
  EXPECT_FALSE(WritePictureFile("<svg", PathOf("broken.png"), PictureFormat::kPng, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(PathOf("broken.png")));
  error.clear();
  EXPECT_FALSE(WritePictureFile(RenderSvg(Diagonal()), PathOf("no/such/folder.png"),
                                PictureFormat::kPng, error));
  EXPECT_FALSE(error.empty());
}

// Each document on a page of its own, of the document's size in points, in their order.
TEST_F(PictureFilesTest, PdfHasAPageOfItsSizeForEachPicture) {
  const std::vector<std::string> svgs = {RenderSvg(Diagonal(), {600, 400}),
                                         RenderSvg(Diagonal(), {300, 500}),
                                         RenderSvg(Diagonal(), {800, 560})};
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(DrawPdf(svgs, bytes, error)) << error;
  const std::string pdf(bytes.begin(), bytes.end());
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  // cairo writes each page's size as its MediaBox, in the order of the pages.
  std::vector<std::string> boxes;
  const std::regex box(R"(/MediaBox \[ *0 0 ([0-9.]+) ([0-9.]+) *\])");
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), box); it != std::sregex_iterator();
       ++it)
    boxes.push_back((*it)[1].str() + "x" + (*it)[2].str());
  EXPECT_EQ(boxes, (std::vector<std::string>{"600x400", "300x500", "800x560"}));
  EXPECT_NE(pdf.find("/Count 3"), std::string::npos);

  EXPECT_FALSE(DrawPdf({}, bytes, error));
  EXPECT_FALSE(DrawPdf(std::vector<std::string>{svgs[0], "<svg"}, bytes, error));
  EXPECT_FALSE(error.empty());
}

// A picture file is replaced whole or not at all: past a file-size limit the old file stays
// as it was, and nothing else is left in the folder.
TEST_F(PictureFilesTest, AFileThatCannotBeWrittenWholeLeavesTheOldOne) {
  IgnoreFileSizeSignal();
  for (const PictureFormat format : {PictureFormat::kPng, PictureFormat::kPdf}) {
    const std::string path = PathOf(format == PictureFormat::kPng ? "old.png" : "old.pdf");
    std::ofstream(path) << "old picture";
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    limited.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::string error;
    const bool written = WritePictureFile(RenderSvg(Diagonal()), path, format, error);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, "File too large");
    EXPECT_EQ(ReadAll(path), "old picture");
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace lumivane
