#include "core/files/real6.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lumivane {
namespace {

struct ByteCase {
  double value;
  Real6Bytes bytes;
};

// Byte examples: 1.0, -2.5 and 1.0E6 are the file format's own examples; 2 is the count record
// of a two-surface system.  0.1 and -1/3 are worked by hand: 0.1 = 1.6 * 2^-4 gives exponent
// 125 (0x7D) and fraction round(0.6 * 2^39) = 0x4CCCCCCCCD; 1/3 = 1.333.. * 2^-2 gives exponent
// 127 and fraction round(2^39 / 3) = 0x2AAAAAAAAB, with the sign bit on top for -1/3.  The
// extremes follow from the layout: exponent 255 with every fraction bit set, exponent 1 with
// none.
const ByteCase kByteCases[] = {
    {0.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {1.0, {0x81, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {-2.5, {0x82, 0x00, 0x00, 0x00, 0x00, 0xA0}},
    {1.0E6, {0x94, 0x00, 0x00, 0x00, 0x24, 0x74}},
    {2.0, {0x82, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {0.1, {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},
    {-1.0 / 3.0, {0x7F, 0xAB, 0xAA, 0xAA, 0xAA, 0xAA}},
    {kLargestReal6, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
    {-kSmallestReal6, {0x01, 0x00, 0x00, 0x00, 0x00, 0x80}},
};

TEST(Real6, EncodesTheByteExamples) {
  for (const ByteCase& c : kByteCases) {
    const std::optional<Real6Bytes> bytes = EncodeReal6(c.value);
    ASSERT_TRUE(bytes) << c.value;
    EXPECT_EQ(*bytes, c.bytes) << c.value;
  }
}

TEST(Real6, DecodesTheExactByteExamples) {
  // Only the cases whose value is itself a six-byte real decode to it exactly.
  for (const ByteCase& c : kByteCases) {
    if (c.value == 0.1 || c.value == -1.0 / 3.0) continue;
    EXPECT_EQ(DecodeReal6(c.bytes), c.value);
  }
  // The nearest six-byte reals of 0.1 and -1/3, from their fractions worked above.
  EXPECT_EQ(DecodeReal6(kByteCases[5].bytes), std::ldexp(double(0x8000000000 + 0x4CCCCCCCCD), -43));
  EXPECT_EQ(DecodeReal6(kByteCases[6].bytes),
            -std::ldexp(double(0x8000000000 + 0x2AAAAAAAAB), -41));
}

TEST(Real6, NegativeZeroIsAllZeroBytes) { EXPECT_EQ(*EncodeReal6(-0.0), Real6Bytes{}); }

TEST(Real6, ExponentZeroMeansZeroWhateverTheOtherBytes) {
  EXPECT_EQ(DecodeReal6({0x00, 0x12, 0x34, 0x56, 0x78, 0xFF}), 0.0);
}

// Awkward values go through the file and come back within half a unit of the 40-bit
// significand (relative error at most 2^-40), and the value read back is a six-byte real:
// writing it again gives the same bytes.
TEST(Real6, RoundTripsStayWithinHalfAUnitAndAreStable) {
  const double values[] = {0.1,    -1.0 / 3.0, 1E-30,         1.7E38,         -1.7E38,
                           1.5168, 64.17,      kLargestReal6, kSmallestReal6, M_PI,
                           -1E-38, 123456.789, 1.0E6 + 1,     3E-39,          7.0 / 9.0};
  for (double v : values) {
    const std::optional<Real6Bytes> bytes = EncodeReal6(v);
    ASSERT_TRUE(bytes) << v;
    const double back = DecodeReal6(*bytes);
    EXPECT_LE(std::fabs(back - v), std::fabs(v) * std::ldexp(1.0, -40)) << v;
    EXPECT_EQ(EncodeReal6(back), bytes) << v;
  }
}

TEST(Real6, RoundsTiesToTheEvenFraction) {
  // 1 + 2^-40 lies halfway between fractions 0 and 1: even 0 wins.  1 + 3 * 2^-40 lies halfway
  // between 1 and 2: even 2 wins.  A hair above a half rounds up.
  EXPECT_EQ(DecodeReal6(*EncodeReal6(1 + std::ldexp(1.0, -40))), 1.0);
  EXPECT_EQ(DecodeReal6(*EncodeReal6(1 + 3 * std::ldexp(1.0, -40))), 1 + std::ldexp(1.0, -38));
  EXPECT_EQ(DecodeReal6(*EncodeReal6(1 + std::ldexp(1.0, -40) + std::ldexp(1.0, -52))),
            1 + std::ldexp(1.0, -39));
}

TEST(Real6, RoundingUpToTheNextPowerOfTwoCarriesIntoTheExponent) {
  // Just below 2, closer to 2 than to the largest 40-bit significand below it.
  EXPECT_EQ(*EncodeReal6(2.0 - std::ldexp(1.0, -45)), (Real6Bytes{0x82, 0, 0, 0, 0, 0}));
}

TEST(Real6, RefusesWhatItCannotHold) {
  const double refused[] = {
      std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::quiet_NaN(),
      1.8E38,
      -1E300,
      // Halfway above the largest: the tie goes to the even significand 2^40, beyond the range.
      kLargestReal6 + std::ldexp(1.0, 126 - 40),
  };
  for (double v : refused) EXPECT_FALSE(EncodeReal6(v)) << v;
  // A quarter unit above the largest still rounds down to it.
  EXPECT_EQ(DecodeReal6(*EncodeReal6(kLargestReal6 + std::ldexp(1.0, 126 - 41))), kLargestReal6);
}

TEST(Real6, TinyValuesGoToTheNearerOfZeroAndTheSmallest) {
  struct Tiny {
    double value;
    double expected;
  };
  const Tiny cases[] = {
      {1E-40, 0.0},  // below half the smallest (about 1.47E-39)
      {-1E-300, 0.0},
      {kSmallestReal6 * 0.4999, 0.0},
      {kSmallestReal6 * 0.5, kSmallestReal6},  // the tie goes away from zero
      {2E-39, kSmallestReal6},
      {-2E-39, -kSmallestReal6},
      {kSmallestReal6 * (1 - std::ldexp(1.0, -45)), kSmallestReal6},  // rounds up into range
  };
  for (const Tiny& c : cases) {
    const std::optional<Real6Bytes> bytes = EncodeReal6(c.value);
    ASSERT_TRUE(bytes) << c.value;
    EXPECT_EQ(DecodeReal6(*bytes), c.expected) << c.value;
  }
}

}  // namespace
}  // namespace lumivane
