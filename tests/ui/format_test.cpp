#include "ui/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lumivane {
namespace {

struct FixedCase {
  double value;
  int width;
  int decimals;
  const char* expected;
};

TEST(FormatTest, FixedPoint) {
  const double inf = std::numeric_limits<double>::infinity();
  const FixedCase cases[] = {
      {1.0, 13, 6, "     1.000000"},         // the 13-column lens value
      {-0.0, 13, 6, "     0.000000"},        // a six-byte real has no negative zero
      {-2.5, 6, 2, " -2.50"},
      {0.02, 13, 6, "     0.020000"},
      {27.2727272727, 13, 6, "    27.272727"},
      {123456789.0, 5, 1, "123456789.0"},    // too wide: written whole
      {1.0E10, 13, 6, "10000000000.000000"},
      {0.5, 1, 0, "0"},                      // round half to even, as printf does
      {inf, 13, 6, "     INFINITY"},
      {-inf, 13, 6, "    -INFINITY"},
      {std::nan(""), 13, 6, "    UNDEFINED"},
      {std::nan(""), 4, 1, "UNDEFINED"},     // the word is never cut
  };
  for (const FixedCase& c : cases) {
    EXPECT_EQ(Fixed(c.value, c.width, c.decimals), c.expected) << c.value;
  }
  EXPECT_EQ(LensValue(-4.5454545454), "    -4.545455");
}

struct ScientificCase {
  double value;
  int width;
  const char* expected;
};

TEST(FormatTest, ScientificUsesWidthMinusSixDigits) {
  const ScientificCase cases[] = {
      {1.0, 17, " 1.0000000000E+00"},  // the form of a real written without a width
      {-1234.5, 12, "-1.23450E+03"},
      {0.0, 10, " 0.000E+00"},
      {-0.0, 10, " 0.000E+00"},
      {2.5E-7, 8, " 2.5E-07"},
      {9.99999E37, 12, " 9.99999E+37"},
      {1.0, 7, " 1.0E+00"},  // never fewer than two digits
      {std::numeric_limits<double>::infinity(), 17, "         INFINITY"},
      {std::nan(""), 12, "   UNDEFINED"},
  };
  for (const ScientificCase& c : cases) {
    EXPECT_EQ(Scientific(c.value, c.width), c.expected) << c.value;
  }
  EXPECT_EQ(Scientific(1.0), " 1.0000000000E+00");
}

TEST(FormatTest, IntegersRightAligned) {
  EXPECT_EQ(Integer(42, 5), "   42");
  EXPECT_EQ(Integer(-7), "-7");
  EXPECT_EQ(Integer(123456, 2), "123456");
}

}  // namespace
}  // namespace lumivane
