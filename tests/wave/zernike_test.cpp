// The Zernike polynomials against their published tables, the orthonormality of the Noll terms,
// the least-squares fit on wavefronts of known coefficients, and the figures with piston and
// tilt removed against a least-squares plane computed here.

#include "core/wave/zernike.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "core/paraxial/imaged_system.h"
#include "core/wave/wavefront_map.h"
#include "paraxial/lens_samples.h"

namespace lumivane {
namespace {

using testing_lenses::MakeLens;
using Polynomial = std::function<double(double r, double t)>;

// Pupil points inside the unit disc, the centre and the rim among them.
const double kPoints[][2] = {{0, 0},     {0.3, 0.1},   {-0.5, 0.6}, {0.7, -0.2},
                             {0, -0.95}, {-0.8, -0.4}, {1, 0},      {0.6, 0.8}};

void ExpectTable(ZernikeOrdering ordering, const std::vector<std::pair<int, Polynomial>>& table) {
  for (const auto& [j, z] : table) {
    for (const auto& p : kPoints) {
      const double r = std::hypot(p[0], p[1]), t = std::atan2(p[1], p[0]);
      EXPECT_NEAR(ZernikeValue(ordering, j, p[0], p[1]), z(r, t), 1e-12)
          << "Z" << j << " at " << p[0] << ", " << p[1];
    }
  }
}

// Wyant and Creath (1992), table of the Fringe polynomials, in polar form.
TEST(ZernikeTerms, FringeMatchesThePublishedPolynomials) {
  using std::cos, std::sin, std::pow;
  ExpectTable(
      ZernikeOrdering::kFringe,
      {{1, [](double, double) { return 1.0; }},
       {2, [](double r, double t) { return r * cos(t); }},
       {3, [](double r, double t) { return r * sin(t); }},
       {4, [](double r, double) { return 2 * r * r - 1; }},
       {5, [](double r, double t) { return r * r * cos(2 * t); }},
       {6, [](double r, double t) { return r * r * sin(2 * t); }},
       {7, [](double r, double t) { return (3 * pow(r, 3) - 2 * r) * cos(t); }},
       {8, [](double r, double t) { return (3 * pow(r, 3) - 2 * r) * sin(t); }},
       {9, [](double r, double) { return 6 * pow(r, 4) - 6 * r * r + 1; }},
       {10, [](double r, double t) { return pow(r, 3) * cos(3 * t); }},
       {11, [](double r, double t) { return pow(r, 3) * sin(3 * t); }},
       {12, [](double r, double t) { return (4 * pow(r, 4) - 3 * r * r) * cos(2 * t); }},
       {13, [](double r, double t) { return (4 * pow(r, 4) - 3 * r * r) * sin(2 * t); }},
       {14, [](double r, double t) { return (10 * pow(r, 5) - 12 * pow(r, 3) + 3 * r) * cos(t); }},
       {15, [](double r, double t) { return (10 * pow(r, 5) - 12 * pow(r, 3) + 3 * r) * sin(t); }},
       {16, [](double r, double) { return 20 * pow(r, 6) - 30 * pow(r, 4) + 12 * r * r - 1; }},
       {17, [](double r, double t) { return pow(r, 4) * cos(4 * t); }},
       {18, [](double r, double t) { return pow(r, 4) * sin(4 * t); }},
       {19, [](double r, double t) { return (5 * pow(r, 5) - 4 * pow(r, 3)) * cos(3 * t); }},
       {21, [](double r,
               double t) { return (15 * pow(r, 6) - 20 * pow(r, 4) + 6 * r * r) * cos(2 * t); }},
       {24,
        [](double r, double t) {
          return (35 * pow(r, 7) - 60 * pow(r, 5) + 30 * pow(r, 3) - 4 * r) * sin(t);
        }},
       {25,
        [](double r, double) {
          return 70 * pow(r, 8) - 140 * pow(r, 6) + 90 * pow(r, 4) - 20 * r * r + 1;
        }},
       {26, [](double r, double t) { return pow(r, 5) * cos(5 * t); }},
       {29, [](double r, double t) { return (6 * pow(r, 6) - 5 * pow(r, 4)) * sin(4 * t); }},
       {32,
        [](double r, double t) {
          return (56 * pow(r, 8) - 105 * pow(r, 6) + 60 * pow(r, 4) - 10 * r * r) * cos(2 * t);
        }},
       {35,
        [](double r, double t) {
          return (126 * pow(r, 9) - 280 * pow(r, 7) + 210 * pow(r, 5) - 60 * pow(r, 3) + 5 * r) *
                 sin(t);
        }},
       {36,
        [](double r, double) {
          return 252 * pow(r, 10) - 630 * pow(r, 8) + 560 * pow(r, 6) - 210 * pow(r, 4) +
                 30 * r * r - 1;
        }},
       {37, [](double r, double) {
          return 924 * pow(r, 12) - 2772 * pow(r, 10) + 3150 * pow(r, 8) - 1680 * pow(r, 6) +
                 420 * pow(r, 4) - 42 * r * r + 1;
        }}});
}

// Noll (1976), table I.
TEST(ZernikeTerms, NollMatchesThePublishedPolynomials) {
  using std::cos, std::sin, std::pow, std::sqrt;
  ExpectTable(
      ZernikeOrdering::kNoll,
      {{1, [](double, double) { return 1.0; }},
       {2, [](double r, double t) { return 2 * r * cos(t); }},
       {3, [](double r, double t) { return 2 * r * sin(t); }},
       {4, [](double r, double) { return sqrt(3.0) * (2 * r * r - 1); }},
       {5, [](double r, double t) { return sqrt(6.0) * r * r * sin(2 * t); }},
       {6, [](double r, double t) { return sqrt(6.0) * r * r * cos(2 * t); }},
       {7, [](double r, double t) { return sqrt(8.0) * (3 * pow(r, 3) - 2 * r) * sin(t); }},
       {8, [](double r, double t) { return sqrt(8.0) * (3 * pow(r, 3) - 2 * r) * cos(t); }},
       {9, [](double r, double t) { return sqrt(8.0) * pow(r, 3) * sin(3 * t); }},
       {10, [](double r, double t) { return sqrt(8.0) * pow(r, 3) * cos(3 * t); }},
       {11, [](double r, double) { return sqrt(5.0) * (6 * pow(r, 4) - 6 * r * r + 1); }},
       {12,
        [](double r, double t) { return sqrt(10.0) * (4 * pow(r, 4) - 3 * r * r) * cos(2 * t); }},
       {13,
        [](double r, double t) { return sqrt(10.0) * (4 * pow(r, 4) - 3 * r * r) * sin(2 * t); }},
       {14, [](double r, double t) { return sqrt(10.0) * pow(r, 4) * cos(4 * t); }},
       {15, [](double r, double t) { return sqrt(10.0) * pow(r, 4) * sin(4 * t); }},
       {16,
        [](double r, double t) {
          return sqrt(12.0) * (10 * pow(r, 5) - 12 * pow(r, 3) + 3 * r) * cos(t);
        }},
       {21, [](double r, double t) { return sqrt(12.0) * pow(r, 5) * sin(5 * t); }},
       {22, [](double r,
               double) { return sqrt(7.0) * (20 * pow(r, 6) - 30 * pow(r, 4) + 12 * r * r - 1); }},
       {37, [](double r, double) {
          return 3 * (70 * pow(r, 8) - 140 * pow(r, 6) + 90 * pow(r, 4) - 20 * r * r + 1);
        }}});
}

TEST(ZernikeTerms, ClassicalNames) {
  const struct {
    ZernikeOrdering ordering;
    int j;
    const char* name;
  } cases[] = {
      {ZernikeOrdering::kFringe, 1, "piston"},
      {ZernikeOrdering::kFringe, 2, "tilt x"},
      {ZernikeOrdering::kFringe, 3, "tilt y"},
      {ZernikeOrdering::kFringe, 4, "defocus"},
      {ZernikeOrdering::kFringe, 5, "astigmatism 0"},
      {ZernikeOrdering::kFringe, 6, "astigmatism 45"},
      {ZernikeOrdering::kFringe, 7, "coma x"},
      {ZernikeOrdering::kFringe, 8, "coma y"},
      {ZernikeOrdering::kFringe, 9, "spherical"},
      {ZernikeOrdering::kFringe, 11, "trefoil 30"},
      {ZernikeOrdering::kFringe, 13, "secondary astigmatism 45"},
      {ZernikeOrdering::kFringe, 16, "secondary spherical"},
      {ZernikeOrdering::kFringe, 18, "tetrafoil 22.5"},
      {ZernikeOrdering::kFringe, 37, "quinary spherical"},
      {ZernikeOrdering::kNoll, 5, "astigmatism 45"},
      {ZernikeOrdering::kNoll, 8, "coma x"},
      {ZernikeOrdering::kNoll, 11, "spherical"},
      {ZernikeOrdering::kNoll, 22, "secondary spherical"},
      {ZernikeOrdering::kNoll, 27, "hexafoil 15"},
  };
  for (const auto& c : cases) EXPECT_EQ(ZernikeName(ZernikeTermOf(c.ordering, c.j)), c.name) << c.j;
}

// The largest departure of the mean of Z_a Z_b over the cell centres of a size x size grid
// inside the disc from the Kronecker delta, for the first `terms` Noll terms.
double NollOrthonormalityError(int size, int terms) {
  std::vector<double> gram(terms * terms, 0.0);
  std::vector<double> z(terms);
  int points = 0;
  for (int j = 0; j < size; ++j) {
    for (int i = 0; i < size; ++i) {
      const double x = GridPupilCoordinate(i, size), y = GridPupilCoordinate(j, size);
      if (x * x + y * y > 1) continue;
      ++points;
      for (int a = 0; a < terms; ++a) z[a] = ZernikeValue(ZernikeOrdering::kNoll, a + 1, x, y);
      for (int a = 0; a < terms; ++a)
        for (int b = 0; b < terms; ++b) gram[a * terms + b] += z[a] * z[b];
    }
  }
  double worst = 0;
  for (int a = 0; a < terms; ++a)
    for (int b = 0; b < terms; ++b)
      worst = std::max(worst, std::fabs(gram[a * terms + b] / points - (a == b ? 1 : 0)));
  return worst;
}

// Over the disc the Noll terms are orthonormal; the grid's cells only approximate the disc
// (its staircase rim), an error that shrinks as the cells do: about halving with each doubling
// of the grid.
TEST(ZernikeTerms, NollTermsAreOrthonormalOverTheDisc) {
  const double coarse = NollOrthonormalityError(256, kZernikeTableTerms);
  const double fine = NollOrthonormalityError(512, kZernikeTableTerms);
  EXPECT_LT(fine, 0.01);
  EXPECT_LT(fine, 0.7 * coarse);
  EXPECT_GT(fine, 0) << "a grid is no disc";
}

// A wavefront made of known coefficients of terms 1 .. count, on a grid of `size`, with the
// points of `dark` passing no light.
WavefrontMap Synthetic(ZernikeOrdering ordering, const std::vector<double>& coefficients, int size,
                       const std::function<bool(double, double)>& dark = {}) {
  WavefrontMap map;
  map.gridSize = size;
  map.opdWaves.assign(size * size, NAN);
  map.amplitude.assign(size * size, 0.0);
  for (int j = 0; j < size; ++j) {
    for (int i = 0; i < size; ++i) {
      const double x = GridPupilCoordinate(i, size), y = GridPupilCoordinate(j, size);
      if (x * x + y * y > 1 || (dark && dark(x, y))) continue;
      double w = 0;
      for (size_t k = 0; k < coefficients.size(); ++k)
        w += coefficients[k] * ZernikeValue(ordering, static_cast<int>(k) + 1, x, y);
      map.opdWaves[j * size + i] = w;
      map.amplitude[j * size + i] = 1;
    }
  }
  ComputeWavefrontStatistics(map);
  return map;
}

std::vector<double> RandomCoefficients(int count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> wave(-0.5, 0.5);
  std::vector<double> coefficients(count);
  for (double& c : coefficients) c = wave(random);
  return coefficients;
}

// A wavefront of 37 known terms gives them back: exactly, up to rounding, whatever the grid
// and with part of the pupil dark (the terms are then no longer orthogonal over the points,
// which a projection would get wrong and a least-squares fit does not).
TEST(FitZernike, RecoversTheCoefficientsOfASyntheticWavefront) {
  const auto crescent = [](double x, double y) { return x > 0.55 || (y < -0.6 && x < 0); };
  for (const ZernikeOrdering ordering : {ZernikeOrdering::kFringe, ZernikeOrdering::kNoll}) {
    for (const bool vignetted : {false, true}) {
      SCOPED_TRACE(ordering == ZernikeOrdering::kFringe ? "Fringe" : "Noll");
      SCOPED_TRACE(vignetted ? "vignetted" : "the whole pupil");
      const std::vector<double> truth = RandomCoefficients(kZernikeTableTerms, 7);
      const WavefrontMap map = Synthetic(ordering, truth, 128,
                                         vignetted ? std::function<bool(double, double)>(crescent)
                                                   : std::function<bool(double, double)>());
      const ZernikeFit fit = FitZernike(map, ordering, kZernikeTableTerms);
      ASSERT_EQ(fit.coefficients.size(), truth.size());
      for (size_t k = 0; k < truth.size(); ++k) {
        EXPECT_TRUE(fit.determined[k]) << k + 1;
        EXPECT_NEAR(fit.coefficients[k], truth[k], 1e-10) << "Z" << k + 1;
      }
      EXPECT_LT(fit.residualRmsWaves, 1e-11);
      EXPECT_LT(fit.residualPeakToValleyWaves, 1e-10);
      int lit = 0;
      for (const double a : map.amplitude) lit += a != 0;
      EXPECT_EQ(fit.points, lit);
    }
  }
}

// Fewer terms than the wavefront holds: the fit is the least-squares one, whose residual is
// orthogonal to every fitted term over the points and smaller than any other choice of the
// fitted coefficients gives.
TEST(FitZernike, AShortFitLeavesTheLeastSquaresResidual) {
  const std::vector<double> truth = RandomCoefficients(20, 11);
  const int size = 64;
  const WavefrontMap map = Synthetic(ZernikeOrdering::kFringe, truth, size);
  const int terms = 9;
  const ZernikeFit fit = FitZernike(map, ZernikeOrdering::kFringe, terms);
  const auto residualRms = [&](const std::vector<double>& c) {
    double sum2 = 0;
    int points = 0;
    for (int j = 0; j < size; ++j) {
      for (int i = 0; i < size; ++i) {
        if (map.amplitude[j * size + i] == 0) continue;
        const double x = GridPupilCoordinate(i, size), y = GridPupilCoordinate(j, size);
        double r = map.opdWaves[j * size + i];
        for (int k = 0; k < terms; ++k)
          r -= c[k] * ZernikeValue(ZernikeOrdering::kFringe, k + 1, x, y);
        sum2 += r * r;
        ++points;
      }
    }
    return std::sqrt(sum2 / points);
  };
  EXPECT_NEAR(fit.residualRmsWaves, residualRms(fit.coefficients), 1e-12);
  EXPECT_GT(fit.residualRmsWaves, 0.01);
  for (int k = 0; k < terms; ++k) {
    for (const double step : {-1e-3, 1e-3}) {
      std::vector<double> other = fit.coefficients;
      other[k] += step;
      EXPECT_GT(residualRms(other), fit.residualRmsWaves) << "Z" << k + 1;
    }
  }
}

// A grid of 4 has 12 points in the pupil: a 37-term fit cannot fix them all.  The terms the
// points do fix come first and reproduce the points; the rest are left out at zero.  No light,
// no fit.
TEST(FitZernike, TermsThePointsCannotFixAreLeftOut) {
  const std::vector<double> truth = {0.1, 0.2, -0.3, 0.05};
  const WavefrontMap map = Synthetic(ZernikeOrdering::kFringe, truth, 4);
  const ZernikeFit fit = FitZernike(map, ZernikeOrdering::kFringe, kZernikeTableTerms);
  EXPECT_EQ(fit.points, 12);
  int determined = 0;
  for (const bool d : fit.determined) determined += d;
  EXPECT_LE(determined, 12);
  EXPECT_GT(determined, 4);
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(fit.determined[k]) << k + 1;
  for (size_t k = 0; k < fit.coefficients.size(); ++k) {
    if (!fit.determined[k]) {
      EXPECT_EQ(fit.coefficients[k], 0.0) << k + 1;
    }
  }
  EXPECT_LT(fit.residualRmsWaves, 1e-9) << "as many free terms as points reproduce them";

  WavefrontMap dark = map;
  dark.amplitude.assign(dark.amplitude.size(), 0.0);
  const ZernikeFit none = FitZernike(dark, ZernikeOrdering::kNoll, 10);
  EXPECT_EQ(none.points, 0);
  EXPECT_EQ(none.coefficients, std::vector<double>(10, 0.0));
  EXPECT_EQ(none.determined, std::vector<bool>(10, false));
  EXPECT_EQ(none.residualRmsWaves, 0.0);
}

// The least-squares plane a + b x + c y over the points of `map` that pass light, by the 3 x 3
// normal equations solved by Cramer's rule, and the rms and peak-to-valley of the wavefront
// minus it.
struct PlaneRemoved {
  double a = 0, b = 0, c = 0, rms = 0, peakToValley = 0;
};
PlaneRemoved RemovePlane(const WavefrontMap& map) {
  const int n = map.gridSize;
  double s[3][3] = {}, t[3] = {};
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      if (map.amplitude[j * n + i] == 0) continue;
      const double f[3] = {1, GridPupilCoordinate(i, n), GridPupilCoordinate(j, n)};
      for (int p = 0; p < 3; ++p) {
        t[p] += f[p] * map.opdWaves[j * n + i];
        for (int q = 0; q < 3; ++q) s[p][q] += f[p] * f[q];
      }
    }
  }
  const auto det = [](const double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  double solution[3];
  for (int k = 0; k < 3; ++k) {
    double m[3][3];
    for (int p = 0; p < 3; ++p)
      for (int q = 0; q < 3; ++q) m[p][q] = q == k ? t[p] : s[p][q];
    solution[k] = det(m) / det(s);
  }
  PlaneRemoved plane{solution[0], solution[1], solution[2]};
  double sum2 = 0, lo = INFINITY, hi = -INFINITY;
  int points = 0;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      if (map.amplitude[j * n + i] == 0) continue;
      const double r = map.opdWaves[j * n + i] - plane.a - plane.b * GridPupilCoordinate(i, n) -
                       plane.c * GridPupilCoordinate(j, n);
      sum2 += r * r;
      lo = std::min(lo, r);
      hi = std::max(hi, r);
      ++points;
    }
  }
  plane.rms = std::sqrt(sum2 / points);
  plane.peakToValley = hi - lo;
  return plane;
}

// A singlet of f/4 behind a stop 50 before it, off the axis: the reference sphere is centred on
// the chief ray's image point, so the tilt is the coma of the beam (for pure third-order coma
// W131 r^3 cos t the plane takes 2/3 W131 r cos t and leaves a third of the rms): with the
// astigmatism and the defocus of the paraxial plane beside it, the tilt still takes a sixth of
// the rms.  The figures with tilt removed are those of the residual of a piston-and-tilt fit,
// in either ordering, and of the plane computed here.
TEST(WavefrontMap, TheFiguresWithTiltRemovedAreThoseOfTheResidualOfAPlane) {
  const LensSystem lens = MakeLens(kInfiniteDistance, 0.05,
                                   {{0, 50, 12}, {1 / 51.68, 4, 30, 1.5168, 64.17}, {0, 0, 30}});
  WaveSettings settings;
  settings.fieldFraction = 1;
  const WavefrontMap map = ComputeWavefrontMap(ImageSystem(lens), settings);
  ASSERT_EQ(map.reference.status, WaveStatus::kOk);
  ASSERT_EQ(map.rays.failed, 0);
  const PlaneRemoved plane = RemovePlane(map);
  EXPECT_NEAR(map.rmsTiltRemovedWaves, plane.rms, 1e-9 * plane.rms);
  EXPECT_NEAR(map.peakToValleyTiltRemovedWaves, plane.peakToValley, 1e-9 * plane.peakToValley);
  EXPECT_LT(map.rmsTiltRemovedWaves, 0.85 * map.rmsWaves) << "the tilt is much of the error";
  EXPECT_LT(map.peakToValleyTiltRemovedWaves, map.peakToValleyWaves);
  EXPECT_GT(std::fabs(plane.c), 1.0) << "waves of tilt along y, the meridional direction";
  EXPECT_LT(std::fabs(plane.b), 1e-9 * std::fabs(plane.c)) << "none across: the lens is round";
  for (const ZernikeOrdering ordering : {ZernikeOrdering::kFringe, ZernikeOrdering::kNoll}) {
    const ZernikeFit fit = FitZernike(map, ordering, 3);
    EXPECT_NEAR(fit.residualRmsWaves, map.rmsTiltRemovedWaves, 1e-9 * plane.rms);
    // Fringe tilt is r cos t, Noll's 2 r cos t.
    const double scale = ordering == ZernikeOrdering::kFringe ? 1 : 2;
    EXPECT_NEAR(fit.coefficients[2] * scale, plane.c, 1e-9 * std::fabs(plane.c));
    EXPECT_NEAR(fit.coefficients[0], plane.a, 1e-9 * std::fabs(plane.c));
  }
  // On the axis there is no tilt to remove: the figures agree, the rms about the mean being
  // already without piston.
  settings.fieldFraction = 0;
  const WavefrontMap axis = ComputeWavefrontMap(ImageSystem(lens), settings);
  EXPECT_NEAR(axis.rmsTiltRemovedWaves, axis.rmsWaves, 1e-9 * axis.rmsWaves);
  EXPECT_NEAR(axis.peakToValleyTiltRemovedWaves, axis.peakToValleyWaves,
              1e-9 * axis.peakToValleyWaves);
}

// A wavefront of tilt alone has nothing left once it is removed, however large the tilt; and a
// tilted coma keeps the coma's own figures.
TEST(WavefrontMap, TiltRemovedFromASyntheticWavefront) {
  const WavefrontMap tilt = Synthetic(ZernikeOrdering::kFringe, {0.3, 4, -7}, 64);
  EXPECT_GT(tilt.rmsWaves, 2);
  EXPECT_LT(tilt.rmsTiltRemovedWaves, 1e-12);
  EXPECT_LT(tilt.peakToValleyTiltRemovedWaves, 1e-11);
  const WavefrontMap coma = Synthetic(ZernikeOrdering::kFringe, {0, 0, 0, 0, 0, 0, 0, 0.2}, 64);
  const WavefrontMap tiltedComa =
      Synthetic(ZernikeOrdering::kFringe, {-1, 2, 3, 0, 0, 0, 0, 0.2}, 64);
  EXPECT_NEAR(tiltedComa.rmsTiltRemovedWaves, RemovePlane(coma).rms, 1e-12);
  EXPECT_NEAR(tiltedComa.peakToValleyTiltRemovedWaves, RemovePlane(coma).peakToValley, 1e-12);
}

}  // namespace
}  // namespace lumivane
