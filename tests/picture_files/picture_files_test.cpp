// PNG and PDF files drawn from a picture's SVG.

#include "platform/picture_files.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/plot/picture.h"
#include "core/plot/svg_picture.h"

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

}  // namespace
}  // namespace lumivane
