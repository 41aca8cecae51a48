#include "core/lens/lens_edits.h"

#include <gtest/gtest.h>

#include "core/lens/lens_builder.h"
#include "lens/tagged_lens.h"

namespace lumivane {
namespace {

using testing_lenses::Tagged;

// Entry `now` of `after` holds exactly the eight values of entry `before` of `original`.
void ExpectEntry(const LensSystem& after, int now, const LensSystem& original, int before) {
  SCOPED_TRACE("entry " + std::to_string(now) + " from " + std::to_string(before));
  EXPECT_EQ(after.curv[now], original.curv[before]);
  EXPECT_EQ(after.separation[now], original.separation[before]);
  EXPECT_EQ(after.clrad[now], original.clrad[before]);
  EXPECT_EQ(after.nd[now], original.nd[before]);
  EXPECT_EQ(after.abbe[now], original.abbe[before]);
  EXPECT_EQ(after.dispersion[now], original.dispersion[before]);
  EXPECT_EQ(after.nShort[now], original.nShort[before]);
  EXPECT_EQ(after.nLong[now], original.nLong[before]);
}

struct ShiftCase {
  const char* name;
  int position;
  int lastSurface;
  std::array<int, kEntries> source;  // entry i now holds old entry source[i]
  // Test names show the case's name, not the bytes of the struct.
  friend void PrintTo(const ShiftCase& c, std::ostream* out) { *out << c.name; }
};

// The identity mapping with its first entries replaced by `head`.
constexpr std::array<int, kEntries> Sources(std::initializer_list<int> head) {
  std::array<int, kEntries> sources{};
  for (int i = 0; i < kEntries; ++i) sources[i] = i;
  int i = 0;
  for (int s : head) sources[i++] = s;
  return sources;
}

class InsertSurfaceTest : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(InsertSurfaceTest, MovesWholeEntriesUp) {
  const ShiftCase& c = GetParam();
  const LensSystem original = Tagged();
  LensSystem lens = original;
  ASSERT_TRUE(InsertSurface(lens, c.position));
  EXPECT_EQ(lens.lastSurface, c.lastSurface);
  for (int i = 0; i < kEntries; ++i) {
    if (i == c.position && c.position == original.lastSurface + 1) {
      // The new last surface takes the old image entry, whose clear radius was the image size.
      EXPECT_EQ(lens.clrad[i], 0.0);
      EXPECT_EQ(lens.curv[i], original.curv[i]);
      EXPECT_EQ(lens.separation[i], original.separation[i]);
      EXPECT_EQ(lens.nd[i], original.nd[i]);
    } else {
      ExpectEntry(lens, i, original, c.source[i]);
    }
  }
}

// Inserting at 2 on N = 3 copies 3 to 4 and 2 to 3, and keeps 2; the old image entry 4 is lost.
// Inserting at 4 shifts nothing; entry 4, the old image entry, becomes the new last surface.
// Entries from 5 on are never touched.
INSTANTIATE_TEST_SUITE_P(Positions, InsertSurfaceTest,
                         ::testing::Values(ShiftCase{"First", 1, 4, Sources({0, 1, 1, 2, 3})},
                                           ShiftCase{"Middle", 2, 4, Sources({0, 1, 2, 2, 3})},
                                           ShiftCase{"Last", 3, 4, Sources({0, 1, 2, 3, 3})},
                                           ShiftCase{"NewLastSurface", 4, 4,
                                                     Sources({0, 1, 2, 3, 4})}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InsertSurface, RefusesPositionsOutsideOneToNPlusOneAndAFullSystem) {
  const LensSystem original = Tagged();
  for (int position : {-1, 0, 5, 26}) {
    LensSystem lens = original;
    EXPECT_FALSE(InsertSurface(lens, position)) << position;
    EXPECT_EQ(lens, original) << position;
  }
  LensSystem full = Tagged();
  full.lastSurface = kMaxLastSurface;
  const LensSystem fullBefore = full;
  for (int position : {1, 25, 26}) {
    EXPECT_FALSE(InsertSurface(full, position)) << position;
    EXPECT_EQ(full, fullBefore) << position;
  }
}

TEST(InsertSurface, FillsTheArraysUpToTwentyFiveSurfaces) {
  LensSystem lens = Tagged();
  lens.lastSurface = kMaxLastSurface - 1;
  ASSERT_TRUE(InsertSurface(lens, kMaxLastSurface));  // the image entry 25 becomes a surface
  EXPECT_EQ(lens.lastSurface, kMaxLastSurface);
  EXPECT_EQ(lens.clrad[kMaxLastSurface], 0.0);
  EXPECT_FALSE(InsertSurface(lens, 1));
}

class RemoveSurfaceTest : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(RemoveSurfaceTest, MovesWholeEntriesDown) {
  const ShiftCase& c = GetParam();
  const LensSystem original = Tagged();
  LensSystem lens = original;
  ASSERT_TRUE(RemoveSurface(lens, c.position));
  EXPECT_EQ(lens.lastSurface, c.lastSurface);
  for (int i = 0; i < kEntries; ++i) ExpectEntry(lens, i, original, c.source[i]);
}

// Deleting d copies d+1..N+1 down; the gap before d (entry d-1, e.g. separation[0]) stays, and
// the old image entry 4 keeps its values outside the system.
INSTANTIATE_TEST_SUITE_P(Positions, RemoveSurfaceTest,
                         ::testing::Values(ShiftCase{"First", 1, 2, Sources({0, 2, 3, 4, 4})},
                                           ShiftCase{"Middle", 2, 2, Sources({0, 1, 3, 4, 4})},
                                           ShiftCase{"Last", 3, 2, Sources({0, 1, 2, 4, 4})}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RemoveSurface, RefusesNumbersOutsideOneToNAndAnEmptySystem) {
  const LensSystem original = Tagged();
  for (int d : {-1, 0, 4, 26}) {
    LensSystem lens = original;
    EXPECT_FALSE(RemoveSurface(lens, d)) << d;
    EXPECT_EQ(lens, original) << d;
  }
  LensSystem empty;
  for (int d : {0, 1}) {
    EXPECT_FALSE(RemoveSurface(empty, d)) << d;
    EXPECT_EQ(empty.lastSurface, 0);
  }
}

TEST(RemoveSurface, DeletesTheLastOfTwentyFiveSurfaces) {
  LensSystem lens = Tagged();
  lens.lastSurface = kMaxLastSurface;
  const LensSystem original = lens;
  ASSERT_TRUE(RemoveSurface(lens, kMaxLastSurface));  // copies entry 26, the last one there is
  EXPECT_EQ(lens.lastSurface, kMaxLastSurface - 1);
  ExpectEntry(lens, kMaxLastSurface, original, kMaxLastSurface + 1);
}

TEST(ScaleLens, MultipliesLengthsAndDividesCurvatures) {
  // An object 3 high at 100.
  LensSystem lens = MakeLens(100.0, 3.0, {{0.02, 5.0, 10.0, 1.5168, 64.17}});
  lens.clrad[2] = -1.5;  // image size
  lens.curv[2] = 0.004;
  const LensSystem original = lens;

  ASSERT_TRUE(ScaleLens(lens, 2.0));
  // Scaling by a power of two is exact in binary floating point.
  EXPECT_EQ(lens.curv[1], 0.01);
  EXPECT_EQ(lens.separation[1], 10.0);
  EXPECT_EQ(lens.clrad[1], 20.0);
  EXPECT_EQ(lens.separation[0], 200.0);
  EXPECT_EQ(lens.clrad[0], 6.0);
  EXPECT_EQ(lens.clrad[2], -3.0);
  EXPECT_EQ(lens.curv[2], 0.002);
  // Glass is not a length.
  EXPECT_EQ(lens.nd, original.nd);
  EXPECT_EQ(lens.abbe, original.abbe);
  EXPECT_EQ(lens.nShort, original.nShort);
  EXPECT_EQ(lens.nLong, original.nLong);
  EXPECT_EQ(lens.dispersion, original.dispersion);
  // Entries beyond the image surface are no part of the system.
  for (int i = 3; i < kEntries; ++i) EXPECT_EQ(lens.curv[i], original.curv[i]);
}

TEST(ScaleLens, LeavesInfiniteSeparationsAndTheirAnglesAlone) {
  // Object at infinity: clrad[0] is the field angle; image at infinity, as the image locator
  // stores it.
  LensSystem lens = MakeLens(1.0E10, 0.1, {{0.05, 4.0, 8.0}, {-0.05, kInfiniteDistance, 8.0}});
  lens.separation[3] = -kInfiniteDistance;  // a negative value is finite by the signed test
  lens.clrad[3] = 0.02;

  ASSERT_TRUE(ScaleLens(lens, 2.0));
  EXPECT_EQ(lens.separation[0], 1.0E10);
  EXPECT_EQ(lens.clrad[0], 0.1);
  EXPECT_EQ(lens.separation[2], kInfiniteDistance);
  EXPECT_EQ(lens.clrad[2], 8.0);
  EXPECT_EQ(lens.curv[2], -0.025);  // the curvature of that surface is still scaled
  EXPECT_EQ(lens.separation[1], 8.0);
  EXPECT_EQ(lens.clrad[1], 16.0);
  EXPECT_EQ(lens.separation[3], -2 * kInfiniteDistance);
  EXPECT_EQ(lens.clrad[3], 0.04);
}

TEST(ScaleLens, ExactlyOneMillionCountsAsInfinite) {
  LensSystem lens;
  lens.separation[0] = kInfinity;
  lens.clrad[0] = 0.2;
  ASSERT_TRUE(ScaleLens(lens, 3.0));
  EXPECT_EQ(lens.separation[0], kInfinity);
  EXPECT_EQ(lens.clrad[0], 0.2);
}

TEST(ScaleLens, ScaleThenInverseScaleRestoresTheSystem) {
  const LensSystem original = Tagged();
  LensSystem lens = original;
  ASSERT_TRUE(ScaleLens(lens, 3.0));
  EXPECT_NE(lens, original);
  ASSERT_TRUE(ScaleLens(lens, 1.0 / 3.0));
  for (int i = 0; i < kEntries; ++i) {
    // Two roundings of relative size 2^-53 each per value.
    EXPECT_NEAR(lens.curv[i], original.curv[i], 1e-15 * original.curv[i]);
    EXPECT_NEAR(lens.separation[i], original.separation[i], 1e-15 * original.separation[i]);
    EXPECT_NEAR(lens.clrad[i], original.clrad[i], 1e-15 * original.clrad[i]);
  }
}

TEST(ScaleLens, RefusesFactorsThatAreNotPositive) {
  const LensSystem original = Tagged();
  for (double k : {0.0, -0.0, -1.0, -1.0E-30, std::nan("")}) {
    LensSystem lens = original;
    EXPECT_FALSE(ScaleLens(lens, k)) << k;
    EXPECT_EQ(lens, original) << k;
  }
  LensSystem lens = original;
  ASSERT_TRUE(ScaleLens(lens, 1.0));
  EXPECT_EQ(lens, original);
}

}  // namespace
}  // namespace lumivane
