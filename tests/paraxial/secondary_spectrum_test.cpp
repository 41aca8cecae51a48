// A cemented achromat of catalogue glasses shows its secondary spectrum: the back foci at the
// three wavelengths, from the makers' dispersion, against a paraxial trace written here apart
// from the program, with indices from SCHOTT's published Sellmeier coefficients.

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "core/exact/exact_analyses.h"
#include "core/lens/lens_builder.h"
#include "core/paraxial/imaged_system.h"
#include "core/prescription/glass_catalog.h"

namespace lumivane {
namespace {

struct Sellmeier {
  double b1, b2, b3, c1, c2, c3;  // c in square micrometres
  double Index(double nanometres) const {
    const double l2 = (nanometres / 1000) * (nanometres / 1000);
    return std::sqrt(1 + b1 * l2 / (l2 - c1) + b2 * l2 / (l2 - c2) + b3 * l2 / (l2 - c3));
  }
};
// SCHOTT data sheets.
constexpr Sellmeier kNbk7{1.03961212,    0.231792344,  1.01046945,
                          0.00600069867, 0.0200179144, 103.560653};
constexpr Sellmeier kNf2{1.39757037,    0.159201403,  1.2686543,
                         0.00995906143, 0.0546931752, 119.248346};

// An f/5 achromat of 100 mm: an equiconvex N-BK7 crown cemented to an N-F2 flint, the powers
// split by the Abbe values of the two glasses and the last curvature chosen to bring F and C
// to one focus.
constexpr double kCurv[3] = {0.022381, -0.022381, -0.000748};
constexpr double kThickness[2] = {4.0, 2.5};
constexpr double kMarginalHeight = 10.0;

// The back focal distance of a parallel beam at `nanometres`, by the y-nu paraxial trace.
double BackFocus(double nanometres) {
  const double n[4] = {1.0, kNbk7.Index(nanometres), kNf2.Index(nanometres), 1.0};
  double y = kMarginalHeight, nu = 0;
  for (int s = 0; s < 3; ++s) {
    nu -= y * (n[s + 1] - n[s]) * kCurv[s];
    if (s < 2) y += kThickness[s] * nu / n[s + 1];
  }
  return -y / nu;
}

LensSystem Achromat(bool catalogueGlasses) {
  LensSystem lens = MakeLens(kInfinity, 0.0,
                             {{kCurv[0], kThickness[0], kMarginalHeight, 1.5168, 64.17},
                              {kCurv[1], kThickness[1], kMarginalHeight, 1.62004, 36.37},
                              {kCurv[2], 0, kMarginalHeight}});
  if (catalogueGlasses) {
    SetGlass(lens, 1, FindGlass("N-BK7").glass);
    SetGlass(lens, 2, FindGlass("N-F2").glass);
  }
  WriteImage(lens, LocateImage(lens));
  return lens;
}

TEST(SecondarySpectrum, CatalogueGlassesGiveTheBackFociOfTheMakersIndices) {
  const LensSystem lens = Achromat(true);
  const int N = lens.lastSurface;
  EXPECT_NEAR(lens.separation[N], BackFocus(kMiddleWavelength), 1e-9);
  // The LSA's near-axis zone lies on each wavelength's paraxial focus, measured from the image
  // plane at d.
  const LsaTable lsa = ComputeLsa(ImageSystem(lens));
  const double fromD[kTableLines] = {0, BackFocus(kLongWavelength) - BackFocus(kMiddleWavelength),
                                     BackFocus(kShortWavelength) - BackFocus(kMiddleWavelength)};
  for (int line = 0; line < kTableLines; ++line)
    EXPECT_NEAR(lsa.lsa[line][0].value, fromD[line], 1e-6) << line;
  // F and C focus together, d falls short of both: the secondary spectrum of an achromat,
  // about f/2000 for these glasses.
  EXPECT_NEAR(fromD[kLineC], fromD[kLineF], 1e-3);
  EXPECT_GT(fromD[kLineC], 0.04);

  // The same lens typed as numbers has the model glasses' one partial dispersion, which hides
  // it: the three foci come within a tenth of it.
  const LsaTable model = ComputeLsa(ImageSystem(Achromat(false)));
  EXPECT_LT(std::fabs(model.lsa[kLineC][0].value), 0.005);
  EXPECT_LT(std::fabs(model.lsa[kLineF][0].value), 0.005);
}

TEST(SecondarySpectrum, TheMiddleWavelengthOfTheSystemPlacesTheImage) {
  LensSystem lens = Achromat(true);
  ASSERT_TRUE(SetWavelengths(lens, {479.9914, 546.0740, 643.8469}));  // F', e, C'
  WriteImage(lens, LocateImage(lens));
  EXPECT_NEAR(lens.separation[lens.lastSurface], BackFocus(546.0740), 1e-9);
  const LsaTable lsa = ComputeLsa(ImageSystem(lens));
  EXPECT_NEAR(lsa.lsa[kLineF][0].value, BackFocus(479.9914) - BackFocus(546.0740), 1e-6);
  EXPECT_NEAR(lsa.lsa[kLineC][0].value, BackFocus(643.8469) - BackFocus(546.0740), 1e-6);
}

}  // namespace
}  // namespace lumivane
