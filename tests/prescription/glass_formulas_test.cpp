// The makers' dispersion formulas: every glass of the catalogue has one, its evaluation gives
// the makers' own check values, and a few figures from the makers' data sheets come out.

#include "core/prescription/glass_formulas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/lens/lens_system.h"

namespace lumivane {
namespace {

// Each glass's formula at F, d and C against the indices its maker computed from it, and the
// catalogue's rounded nd and Abbe value against the formula's.
TEST(GlassFormulas, EveryGlassGivesItsMakersCheckValues) {
  const std::vector<Glass>& catalogue = GlassCatalogue();
  ASSERT_EQ(catalogue.size(), kFormulaTableSize);
  int sellmeier = 0, laurent6 = 0, laurent9 = 0;
  for (const Glass& glass : catalogue) {
    SCOPED_TRACE(std::string(glass.maker) + " " + std::string(glass.name));
    ASSERT_NE(glass.formula, nullptr);
    const FormulaEntry& formula = *glass.formula;
    sellmeier += formula.formula == DispersionFormula::kSellmeier;
    laurent6 += formula.formula == DispersionFormula::kLaurent6;
    laurent9 += formula.formula == DispersionFormula::kLaurent9;
    const double nF = FormulaIndex(formula, kShortWavelength);
    const double nD = FormulaIndex(formula, kMiddleWavelength);
    const double nC = FormulaIndex(formula, kLongWavelength);
    EXPECT_NEAR(nF, formula.check[0], 1e-8);
    EXPECT_NEAR(nD, formula.check[1], 1e-8);
    EXPECT_NEAR(nC, formula.check[2], 1e-8);
    // The catalogue's nd and V are the makers' measured values; their fitted formulas meet them
    // within 3e-5 and 0.3 (a formula read with one coefficient out of place misses by far more).
    EXPECT_NEAR(nD, glass.nd, 3e-5);
    EXPECT_NEAR((nD - 1) / (nF - nC), glass.vd, 0.3);
  }
  // All three formulas are in use, so each is checked above.
  EXPECT_GT(sellmeier, 0);
  EXPECT_GT(laurent6, 0);
  EXPECT_GT(laurent9, 0);
}

// N-BK7 and F2 from SCHOTT's data sheets (refractive indices to five decimals), a check that
// does not rest on the check values of the data file.
TEST(GlassFormulas, SchottDataSheetIndices) {
  const struct {
    const char* name;
    double nanometres;
    double index;
  } cases[] = {
      {"N-BK7", 486.1327, 1.52238},     {"N-BK7", 587.5618, 1.51680},
      {"N-BK7", 656.2725, 1.51432},     {"N-BK7", 1013.98, 1.50731},
      {"N-BK7", 365.01, 1.53627},       {"SCHOTT:F2", 587.5618, 1.62004},
      {"SCHOTT:F2", 486.1327, 1.63208},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.nanometres));
    const GlassLookup lookup = FindGlass(c.name);
    ASSERT_EQ(lookup.match, GlassMatch::kFound);
    const std::optional<double> n = GlassIndex(lookup.glass, c.nanometres);
    ASSERT_TRUE(n.has_value());
    EXPECT_NEAR(*n, c.index, 6e-6);
  }
}

TEST(GlassFormulas, AirAndWavelengthsOutsideTheFits) {
  const GlassLookup air = FindGlass("AIR");
  ASSERT_EQ(air.match, GlassMatch::kFound);
  EXPECT_EQ(GlassIndex(air.glass, 550.0), 1.0);
  const GlassLookup bk7 = FindGlass("N-BK7");
  ASSERT_EQ(bk7.match, GlassMatch::kFound);
  for (const double nanometres : {0.0, -500.0, 299.0, 2600.0, std::nan("")})
    EXPECT_TRUE(std::isnan(FormulaIndex(*bk7.glass.formula, nanometres))) << nanometres;
  EXPECT_FALSE(std::isnan(FormulaIndex(*bk7.glass.formula, kMinFormulaWavelength)));
  EXPECT_FALSE(std::isnan(FormulaIndex(*bk7.glass.formula, kMaxFormulaWavelength)));
  // A glass without a formula (a model glass given by its numbers) has no index to give.
  EXPECT_FALSE(GlassIndex(Glass{"MODEL", "NONE", 1.5, 60}, 550.0).has_value());
}

}  // namespace
}  // namespace lumivane
