// The glass of a gap: a model glass of nd and V, or a catalogue glass with its maker's
// dispersion, and the indices both give at the system's wavelengths.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/glass/dispersion.h"
#include "core/lens/lens_system.h"
#include "core/prescription/glass_catalog.h"

namespace lumivane {
namespace {

// SCHOTT's published Sellmeier coefficients of N-BK7 (data sheet, 2017), typed here apart from
// the compiled tables: B1..B3, then C1..C3 in square micrometres.
double SchottNbk7(double nanometres) {
  const double l2 = (nanometres / 1000) * (nanometres / 1000);
  return std::sqrt(1 + 1.03961212 * l2 / (l2 - 0.00600069867) +
                   0.231792344 * l2 / (l2 - 0.0200179144) + 1.01046945 * l2 / (l2 - 103.560653));
}

int Entry(const char* name) {
  const GlassLookup lookup = FindGlass(name);
  EXPECT_EQ(lookup.match, GlassMatch::kFound) << name;
  return lookup.glass.entry;
}

// The model glass's two conditions solved for A and B apart from the program's arithmetic.
double ModelIndex(double nd, double abbe, double nanometres) {
  const double b =
      (nd - 1) / abbe /
      (1 / (kShortWavelength * kShortWavelength) - 1 / (kLongWavelength * kLongWavelength));
  const double a = nd - b / (kMiddleWavelength * kMiddleWavelength);
  return a + b / (nanometres * nanometres);
}

TEST(GlassInGap, ACatalogueGlassTakesItsMakersIndicesAtTheSystemsWavelengths) {
  LensSystem lens;
  SetCatalogueGlass(lens, 2, Entry("N-BK7"));
  EXPECT_EQ(lens.catalogueGlass[2], Entry("N-BK7"));
  // nd and V are the formula's, so that they describe the glass the traces see.
  EXPECT_NEAR(lens.nd[2], SchottNbk7(kMiddleWavelength), 1e-9);
  EXPECT_EQ(lens.nMiddle[2], lens.nd[2]);
  EXPECT_NEAR(lens.nShort[2], SchottNbk7(kShortWavelength), 1e-9);
  EXPECT_NEAR(lens.nLong[2], SchottNbk7(kLongWavelength), 1e-9);
  EXPECT_NEAR(lens.abbe[2], (lens.nd[2] - 1) / (lens.nShort[2] - lens.nLong[2]), 1e-9);
  EXPECT_NEAR(lens.abbe[2], 64.17, 0.02);
  EXPECT_EQ(lens.dispersion[2], lens.nShort[2] - lens.nLong[2]);

  // The wavelengths of a system change its glasses' indices with them, once for the system.
  ASSERT_TRUE(SetWavelengths(lens, {450, 550, 1064}));
  EXPECT_NEAR(lens.nShort[2], SchottNbk7(450), 1e-9);
  EXPECT_NEAR(lens.nMiddle[2], SchottNbk7(550), 1e-9);
  EXPECT_NEAR(lens.nLong[2], SchottNbk7(1064), 1e-9);
  EXPECT_NEAR(lens.nd[2], SchottNbk7(kMiddleWavelength), 1e-9);  // nd stays the index at d
  EXPECT_EQ(lens.dispersion[2], lens.nShort[2] - lens.nLong[2]);
  EXPECT_EQ(lens.nMiddle[5], 1.0);  // air stays air at every wavelength

  // Typing an index or an Abbe value makes it a model glass of those numbers.
  SetGlass(lens, 2, 1.6, lens.abbe[2]);
  EXPECT_EQ(lens.catalogueGlass[2], kModelGlass);
  EXPECT_NEAR(lens.nMiddle[2], ModelIndex(1.6, lens.abbe[2], 550), 1e-12);
}

TEST(GlassInGap, AModelGlassKeepsTheTwoTermFormulaAndItsOwnFiguresAtFdC) {
  LensSystem lens;
  SetGlass(lens, 1, 1.5168, 64.17);
  // At F, d and C the middle index is nd itself and the dispersion (nd-1)/V, to the last bit.
  EXPECT_EQ(lens.nMiddle[1], 1.5168);
  EXPECT_EQ(lens.dispersion[1], (1.5168 - 1.0) / 64.17);

  ASSERT_TRUE(SetWavelengths(lens, {480, 546.1, 643.8}));
  EXPECT_NEAR(lens.nShort[1], ModelIndex(1.5168, 64.17, 480), 1e-12);
  EXPECT_NEAR(lens.nMiddle[1], ModelIndex(1.5168, 64.17, 546.1), 1e-12);
  EXPECT_NEAR(lens.nLong[1], ModelIndex(1.5168, 64.17, 643.8), 1e-12);
  EXPECT_NEAR(lens.dispersion[1], lens.nShort[1] - lens.nLong[1], 1e-15);
  EXPECT_EQ(lens.nd[1], 1.5168);

  // Back at F, d and C every figure is what it was.
  LensSystem fresh;
  SetGlass(fresh, 1, 1.5168, 64.17);
  ASSERT_TRUE(SetWavelengths(lens, kFraunhoferWavelengths));
  EXPECT_EQ(lens, fresh);
}

TEST(GlassInGap, WavelengthsOutsideTheFormulasOrOutOfOrderAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Wavelengths refused[] = {
      {250, 587.6, 656.3}, {486.1, 587.6, 2600}, {656.3, 587.6, 486.1},
      {486.1, nan, 656.3}, {486.1, 700, 656.3},
  };
  for (const Wavelengths& w : refused) {
    LensSystem lens;
    SetGlass(lens, 1, 1.6, 40);
    const LensSystem before = lens;
    EXPECT_FALSE(SetWavelengths(lens, w)) << w[0] << " " << w[1] << " " << w[2];
    EXPECT_EQ(lens, before);
  }
  // One wavelength three times is a monochromatic system, such as a laser's.
  LensSystem laser;
  EXPECT_TRUE(SetWavelengths(laser, {632.8, 632.8, 632.8}));
  EXPECT_TRUE(SetWavelengths(laser, {kMinFormulaWavelength, 1000, kMaxFormulaWavelength}));
}

TEST(GlassInGap, CopyingAnEntryOrAGlassTakesTheCatalogueGlassWithIt) {
  LensSystem lens;
  ASSERT_TRUE(SetWavelengths(lens, {450, 550, 650}));
  SetCatalogueGlass(lens, 2, Entry("N-F2"));
  lens.CopyEntry(2, 4);
  EXPECT_EQ(lens.catalogueGlass[4], lens.catalogueGlass[2]);
  EXPECT_EQ(lens.nMiddle[4], lens.nMiddle[2]);
  LensSystem other;
  CopyGlass(lens, other, 2);
  EXPECT_EQ(other.catalogueGlass[2], lens.catalogueGlass[2]);
  EXPECT_EQ(other.nShort[2], lens.nShort[2]);
  EXPECT_EQ(other.nMiddle[2], lens.nMiddle[2]);
  // An entry that is no catalogue glass changes nothing.
  const LensSystem before = lens;
  SetCatalogueGlass(lens, 2, -5);
  SetCatalogueGlass(lens, 2, 100000);
  EXPECT_EQ(lens, before);
}

}  // namespace
}  // namespace lumivane
