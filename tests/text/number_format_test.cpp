#include "core/text/number_format.h"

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
      {1.0, 13, 6, "     1.000000"},   // the 13-column lens value
      {-0.0, 13, 6, "     0.000000"},  // a six-byte real has no negative zero
      {-2.5, 6, 2, " -2.50"},
      {0.02, 13, 6, "     0.020000"},
      {27.2727272727, 13, 6, "    27.272727"},
      {-15.063047, 10, 6, "-15.063047"},   // exactly the width: as it is
      {0.5, 1, 0, "0"},                    // round half to even, as printf does
      {123456789.0, 1, 1, "123456789.0"},  // width 1: as many columns as needed
      {inf, 13, 6, "     INFINITY"},
      {-inf, 13, 6, "    -INFINITY"},
      {std::nan(""), 13, 6, "    UNDEFINED"},
      {std::nan(""), 4, 1, "UNDEFINED"},  // the word is never cut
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

// A number too wide for its field must not run into the column before it: fewer decimals first,
// then the scientific form, always within the width with a blank in front.
TEST(FormatTest, TooWideNumbersAreNarrowedWithinTheirWidth) {
  const FixedCase cases[] = {
      {6534.070443, 10, 6, " 6534.0704"},         // a large Seidel value
      {14262039.153673, 13, 6, " 14262039.154"},  // a far ray height
      {-14262039.153673, 13, 6, " -14262039.15"},
      {1.0E10, 13, 6, "  10000000000"},  // no decimals left, no point either
      {123456789.0, 8, 1, " 1.2E+08"},
      {-1.0E20, 13, 6, " -1.00000E+20"},
      {1.0E300, 13, 6, " 1.00000E+300"},
      {999999999999.25, 13, 6, " 999999999999"},
      {999999999999.75, 13, 6, " 1.000000E+12"},  // rounding up makes the point form too wide
      {-1.0E200, 5, 1, " -1E+200"},               // no room even for one digit: one blank
  };
  for (const FixedCase& c : cases) {
    const std::string text = Fixed(c.value, c.width, c.decimals);
    EXPECT_EQ(text, c.expected) << c.value;
    if (c.width >= 8) {
      EXPECT_EQ(static_cast<int>(text.size()), c.width) << c.value;
      EXPECT_EQ(text[0], ' ') << c.value;
    }
    // What is written is still the number, to the digits shown.
    EXPECT_NEAR(std::stod(text), c.value, std::fabs(c.value) * 0.05) << c.value;
  }
  // A line of such values keeps its columns.
  const std::string line = Fixed(6534.070443, 10, 6) + Fixed(-15.063047, 10, 6);
  EXPECT_EQ(line, " 6534.0704-15.063047");

  const ScientificCase scientific[] = {
      {1.5E100, 12, " 1.5000E+100"},  // a three-digit exponent costs a digit
      {-1.5E-100, 12, " -1.500E-100"},
      {1.5E100, 6, "  1E+100"},  // within the two-digit form's eight columns
      {2.5E-7, 6, " 2.5E-07"},   // fits those eight columns: as today
  };
  for (const ScientificCase& c : scientific) {
    EXPECT_EQ(Scientific(c.value, c.width), c.expected) << c.value;
  }
}

TEST(FormatTest, IntegersRightAligned) {
  EXPECT_EQ(Integer(42, 5), "   42");
  EXPECT_EQ(Integer(-7), "-7");
  EXPECT_EQ(Integer(123456, 2), "123456");
}

}  // namespace
}  // namespace lumivane
