// The plot model: nice ticks, axes that survive awkward ranges, and the equal-scale view.

#include "core/plot/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace lumivane {
namespace {

std::vector<std::string> Labels(const std::vector<Tick>& ticks) {
  std::vector<std::string> labels;
  for (const Tick& tick : ticks) labels.push_back(tick.label);
  return labels;
}

// Each case worked by hand with Heckbert's loose labelling and six ticks wanted: range =
// nice(hi - lo), step = round-nice(range / 5), bounds floored and ceiled to the step.
struct TickCase {
  const char* name;
  double lo, hi;
  double axisLo, axisHi;
  std::vector<std::string> labels;
};

void PrintTo(const TickCase& c, std::ostream* out) { *out << c.name; }

class NiceAxisTest : public testing::TestWithParam<TickCase> {};

TEST_P(NiceAxisTest, WidensToNiceStepsAndLabelsThem) {
  const TickCase& c = GetParam();
  const Axis axis = NiceAxis("v", c.lo, c.hi);
  // The bounds are sums of a few steps: a millionth of the step is far below any label.
  EXPECT_NEAR(axis.lo, c.axisLo, 1e-9);
  EXPECT_NEAR(axis.hi, c.axisHi, 1e-9);
  EXPECT_EQ(Labels(axis.ticks), c.labels);
  // The ticks lie on the axis, evenly, at a step of 1, 2 or 5 times a power of ten.
  ASSERT_GE(axis.ticks.size(), 2u);
  const double step = axis.ticks[1].value - axis.ticks[0].value;
  const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
  EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 ||
              std::fabs(mantissa - 5) < 1e-9)
      << step;
  for (size_t k = 1; k < axis.ticks.size(); ++k)
    EXPECT_NEAR(axis.ticks[k].value - axis.ticks[k - 1].value, step, step * 1e-9);
  EXPECT_LE(axis.lo, std::min(c.lo, c.hi));
  EXPECT_GE(axis.hi, std::max(c.lo, c.hi));
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, NiceAxisTest,
    testing::Values(
        // range 0.0158 -> 0.02, step 0.004 -> 0.005, three decimals for it.
        TickCase{"SmallPositive",
                 0.0013,
                 0.0171,
                 0,
                 0.02,
                 {"0.000", "0.005", "0.010", "0.015", "0.020"}},
        // range 15.9 -> 20, step 4 -> 5.
        TickCase{"AcrossZero", -3.7, 12.2, -5, 15, {"-5", "0", "5", "10", "15"}},
        // Negative only; the upper bound ceil(-0.6) * 0.02 is -0, labelled "0.00".
        TickCase{"NegativeOnly",
                 -0.087,
                 -0.012,
                 -0.1,
                 0,
                 {"-0.10", "-0.08", "-0.06", "-0.04", "-0.02", "0.00"}},
        // Given the wrong way round the range is the same.
        TickCase{"Reversed", 12.2, -3.7, -5, 15, {"-5", "0", "5", "10", "15"}},
        // Zero width at 2.5: a tenth of the value either side, [2.25, 2.75]; range 0.5,
        // step 0.1.
        TickCase{
            "ZeroWidth", 2.5, 2.5, 2.2, 2.8, {"2.2", "2.3", "2.4", "2.5", "2.6", "2.7", "2.8"}},
        // Zero width at 0: a unit either side; range 2, step 0.4 -> 0.5.
        TickCase{"ZeroAtZero", 0, 0, -1, 1, {"-1.0", "-0.5", "0.0", "0.5", "1.0"}},
        // Large values: range 3.3E5 -> 5E5, step 1E5.
        TickCase{"Large",
                 120000,
                 450000,
                 100000,
                 500000,
                 {"100000", "200000", "300000", "400000", "500000"}}),
    [](const testing::TestParamInfo<TickCase>& info) { return info.param.name; });

TEST(NiceAxis, BoundsThatAreNotFiniteStillGiveAnAxis) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (auto [lo, hi] : {std::pair{nan, nan}, std::pair{-inf, 3.0}, std::pair{2.0, nan}}) {
    const Axis axis = NiceAxis("v", lo, hi);
    EXPECT_TRUE(std::isfinite(axis.lo) && std::isfinite(axis.hi)) << lo << " " << hi;
    EXPECT_LT(axis.lo, axis.hi);
    EXPECT_GE(axis.ticks.size(), 2u);
    for (const Tick& tick : axis.ticks) {
      EXPECT_EQ(tick.label.find("nan"), std::string::npos);
      EXPECT_EQ(tick.label.find("inf"), std::string::npos);
    }
  }
}

TEST(PlotNumber, IsFixedPointWithoutNegativeZeroAndEmptyWhenNotFinite) {
  EXPECT_EQ(PlotNumber(-0.0004, 3), "0.000");
  EXPECT_EQ(PlotNumber(-0.0006, 3), "-0.001");
  EXPECT_EQ(PlotNumber(1234.5, 1), "1234.5");
  EXPECT_EQ(PlotNumber(std::numeric_limits<double>::quiet_NaN(), 2), "");
  EXPECT_EQ(PlotNumber(-std::numeric_limits<double>::infinity(), 2), "");
}

TEST(PlotView, EqualScaleGivesOneUnitTheSameLengthBothWays) {
  // A long flat lens picture in a frame that is taller than it: y must widen, and a frame
  // that is wider than the data: x must widen.
  Picture picture;
  picture.equalScale = true;
  for (auto [xLo, xHi, yLo, yHi] :
       {std::tuple{-10.0, 90.0, -6.0, 6.0}, std::tuple{0.0, 1.0, -30.0, 30.0}}) {
    picture.x = NiceAxis("z", xLo, xHi);
    picture.y = NiceAxis("y", yLo, yHi);
    for (auto [width, height, aspect] :
         {std::tuple{600.0, 400.0, 1.0}, std::tuple{142.0, 76.0, 1.0},
          std::tuple{71.0, 19.0, 2.0}}) {
      const PlotView view = MakePlotView(picture, 10, 20, width, height, 6, 6, aspect);
      const double across = view.ToFrameX(1) - view.ToFrameX(0);
      const double up = (view.ToFrameY(0) - view.ToFrameY(1)) * aspect;
      EXPECT_NEAR(across, up, 1e-9 * across) << width << "x" << height;
      // Everything of the original ranges is still in view.
      EXPECT_LE(view.x.lo, picture.x.lo + 1e-12);
      EXPECT_GE(view.x.hi, picture.x.hi - 1e-12);
      EXPECT_LE(view.y.lo, picture.y.lo + 1e-12);
      EXPECT_GE(view.y.hi, picture.y.hi - 1e-12);
      for (const Tick& tick : view.y.ticks) {
        EXPECT_GE(tick.value, view.y.lo - 1e-12);
        EXPECT_LE(tick.value, view.y.hi + 1e-12);
      }
      // The grid is made of squares: the same tick step across and up.
      ASSERT_GE(view.x.ticks.size(), 2u);
      ASSERT_GE(view.y.ticks.size(), 2u);
      EXPECT_NEAR(view.x.ticks[1].value - view.x.ticks[0].value,
                  view.y.ticks[1].value - view.y.ticks[0].value, 1e-9);
    }
  }
}

TEST(PlotView, WithoutEqualScaleTheAxesStayAsBuilt) {
  Picture picture;
  picture.x = NiceAxis("h", -1, 1);
  picture.y = NiceAxis("e", -0.02, 0.05);
  const PlotView view = MakePlotView(picture, 0, 0, 600, 400);
  EXPECT_EQ(view.x.lo, picture.x.lo);
  EXPECT_EQ(view.y.hi, picture.y.hi);
  EXPECT_DOUBLE_EQ(view.ToFrameX(picture.x.hi), 600);
  EXPECT_DOUBLE_EQ(view.ToFrameY(picture.y.hi), 0);
  EXPECT_DOUBLE_EQ(view.ToFrameY(picture.y.lo), 400);
}

}  // namespace
}  // namespace lumivane
