#pragma once
// Shared pieces of the lens-file tests: the sample systems of examples/, bytes of text in the
// encodings lens files come in, and a comparison of two lenses value by value.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/system_file.h"
#include "core/lens/lens_system.h"

namespace lumivane::prescription_testing {

inline std::filesystem::path ExamplesFolder() {
  const char* source = std::getenv("LUMIVANE_SOURCE_DIR");
  return std::filesystem::path(source && *source ? source : ".") / "examples";
}

inline const std::vector<std::string>& SampleFiles() {
  static const std::vector<std::string> files = {"thin-lens.lens", "biconvex-singlet.lens",
                                                 "cemented-achromat.lens", "cooke-triplet.lens",
                                                 "two-lens-relay.lens"};
  return files;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline LensSystem LoadSample(const std::string& file) {
  LensSystem lens;
  std::string error;
  EXPECT_EQ(LoadSystemFile((ExamplesFolder() / file).string(), lens, error), LoadResult::kLoaded)
      << file << ": " << error;
  return lens;
}

inline std::vector<uint8_t> Ascii(std::string_view text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// UTF-16 with its byte-order mark, as Windows programs write text files.
inline std::vector<uint8_t> Utf16(std::string_view text, bool littleEndian) {
  std::vector<uint8_t> bytes =
      littleEndian ? std::vector<uint8_t>{0xFF, 0xFE} : std::vector<uint8_t>{0xFE, 0xFF};
  for (char c : text) {
    const uint8_t low = static_cast<uint8_t>(c);
    if (littleEndian) {
      bytes.push_back(low);
      bytes.push_back(0);
    } else {
      bytes.push_back(0);
      bytes.push_back(low);
    }
  }
  return bytes;
}

struct NamedArray {
  const char* name;
  const SurfaceArray LensSystem::*array;
};

// Each of `arrays` of surfaces 0..N+1 of `actual` within `relative` of `expected` (a share of
// the larger magnitude, so that 0 must stay 0).
inline void ExpectSameArrays(const LensSystem& expected, const LensSystem& actual, double relative,
                             std::initializer_list<NamedArray> arrays, const std::string& label) {
  ASSERT_EQ(expected.lastSurface, actual.lastSurface) << label;
  for (const NamedArray& named : arrays) {
    for (int i = 0; i <= expected.lastSurface + 1; ++i) {
      const double a = (expected.*named.array)[i];
      const double b = (actual.*named.array)[i];
      EXPECT_LE(std::fabs(a - b), relative * std::max(std::fabs(a), std::fabs(b)))
          << label << ": " << named.name << "[" << i << "] " << a << " became " << b;
    }
  }
}

// The surfaces and gaps of `actual` as `expected` has them, the glasses aside.
inline void ExpectSameGeometry(const LensSystem& expected, const LensSystem& actual,
                               double relative, const std::string& label) {
  ExpectSameArrays(expected, actual, relative,
                   {{"curv", &LensSystem::curv},
                    {"separation", &LensSystem::separation},
                    {"clrad", &LensSystem::clrad}},
                   label);
}

// Every value of surfaces 0..N+1 of `actual` within `relative` of `expected`, the glasses'
// indices too, and the same glasses (catalogue or model) at the same wavelengths.
inline void ExpectSameLens(const LensSystem& expected, const LensSystem& actual, double relative,
                           const std::string& label) {
  ExpectSameGeometry(expected, actual, relative, label);
  ExpectSameArrays(expected, actual, relative,
                   {{"nd", &LensSystem::nd},
                    {"abbe", &LensSystem::abbe},
                    {"nShort", &LensSystem::nShort},
                    {"nLong", &LensSystem::nLong}},
                   label);
  EXPECT_EQ(expected.catalogueGlass, actual.catalogueGlass) << label;
  EXPECT_EQ(expected.wavelengths, actual.wavelengths) << label;
}

}  // namespace lumivane::prescription_testing
