#include "core/lens/lens_system.h"

#include <gtest/gtest.h>

namespace lumivane {
namespace {

struct DispersionCase {
  double nd, abbe;
  double dispersion, nShort, nLong;
};

// nShort - nLong must equal the dispersion (nd - 1) / V, and n(d) must stay nd: the two-term
// formula is fitted to exactly those two conditions.  Reference figures for BK7-like glass
// (nd 1.5168, V 64.17) computed by hand from A + B / lambda^2, to the 6 decimals shown.
TEST(ComputeDispersionTest, TwoTermFormula) {
  const DispersionCase cases[] = {
      {1.5168, 64.17, 0.00805361, 1.522429, 1.514376},
      {1.5168, 0.0, 0.0, 1.5168, 1.5168},  // no dispersion
      {1.0, 0.0, 0.0, 1.0, 1.0},           // air
  };
  for (const DispersionCase& c : cases) {
    LensSystem lens;
    lens.nd[3] = c.nd;
    lens.abbe[3] = c.abbe;
    ComputeDispersion(lens, 3);
    EXPECT_NEAR(lens.dispersion[3], c.dispersion, 5e-9);
    EXPECT_NEAR(lens.nShort[3], c.nShort, 5e-7);
    EXPECT_NEAR(lens.nLong[3], c.nLong, 5e-7);
    EXPECT_NEAR(lens.nShort[3] - lens.nLong[3], lens.dispersion[3], 1e-12);
  }
}

TEST(ComputeDispersionTest, NegativeAbbeGivesReversedDispersion) {
  LensSystem lens;
  lens.nd[1] = 1.6;
  lens.abbe[1] = -30;
  ComputeDispersion(lens, 1);
  EXPECT_LT(lens.dispersion[1], 0);
  EXPECT_LT(lens.nShort[1], lens.nLong[1]);
}

TEST(LensSystemTest, DefaultEntryAndCopy) {
  LensSystem lens;
  lens.curv[2] = 0.05;
  lens.nd[2] = 1.5;
  lens.lastSurface = 4;
  lens.CopyEntry(2, 5);
  EXPECT_EQ(lens.curv[5], 0.05);
  EXPECT_EQ(lens.nd[5], 1.5);
  lens.ResetToDefault();
  EXPECT_EQ(lens, LensSystem());
  for (int i = 0; i < kEntries; ++i) {
    EXPECT_EQ(lens.curv[i], 0);
    EXPECT_EQ(lens.nd[i], 1.0);
    EXPECT_EQ(lens.nShort[i], 1.0);
    EXPECT_EQ(lens.nLong[i], 1.0);
  }
  EXPECT_EQ(lens.lastSurface, 0);
}

}  // namespace
}  // namespace lumivane
