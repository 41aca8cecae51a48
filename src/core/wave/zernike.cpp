#include "core/wave/zernike.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <complex>

namespace lumivane {
namespace {

// The highest radial degree and azimuthal frequency any term of either ordering has.
constexpr int kMaxDegree = 12;

double Factorial(int k) {
  double value = 1;
  for (int i = 2; i <= k; ++i) value *= i;
  return value;
}

// Term j of the Fringe ordering: groups g = (n + m)/2 = 0 .. 5, in each m from g down to 0
// (n = 2g - m), the cosine before the sine; then the n = 12 spherical term.
ZernikeTerm FringeTerm(int j) {
  int k = 1;
  for (int g = 0; g <= 5; ++g) {
    for (int m = g; m >= 0; --m) {
      const int n = 2 * g - m;
      if (k++ == j) return {n, m, false};
      if (m > 0 && k++ == j) return {n, m, true};
    }
  }
  return {12, 0, false};
}

// Term j of the Noll ordering: n the row of the triangle j falls in, m rising along it (each
// m > 0 twice), the even j the cosine.
ZernikeTerm NollTerm(int j) {
  int n = 0;
  while ((n + 1) * (n + 2) / 2 < j) ++n;
  const int place = j - n * (n + 1) / 2 - 1;  // 0 .. n along the row
  const int m = n % 2 == 0 ? 2 * ((place + 1) / 2) : 2 * (place / 2) + 1;
  return {n, m, m > 0 && j % 2 == 1};
}

// One term ready to evaluate: the factor and the radial polynomial as a polynomial in r^2
// after r^m, which rides on (x + i y)^m = r^m (cos m t + i sin m t): no angle and no division
// by r, so that the centre of the pupil needs no care.
struct PreparedTerm {
  int m = 0;
  bool sine = false;
  // R_n^m(r) = r^m (poly[0] + poly[1] r^2 + ... ), times the normalisation.
  std::vector<double> poly;
};

PreparedTerm Prepare(ZernikeOrdering ordering, int j) {
  const ZernikeTerm term = ZernikeTermOf(ordering, j);
  const double factor = ZernikeNormalisation(ordering, j);
  PreparedTerm prepared;
  prepared.m = term.m;
  prepared.sine = term.sine;
  const int half = (term.n - term.m) / 2;
  prepared.poly.assign(half + 1, 0.0);
  for (int s = 0; s <= half; ++s) {
    const double c = Factorial(term.n - s) /
                     (Factorial(s) * Factorial((term.n + term.m) / 2 - s) * Factorial(half - s));
    prepared.poly[half - s] = factor * (s % 2 == 0 ? c : -c);
  }
  return prepared;
}

// Every prepared term's value at (x, y).
void Evaluate(const std::vector<PreparedTerm>& terms, int maxM, double x, double y, double* values,
              size_t stride) {
  std::array<std::complex<double>, kMaxDegree + 1> power;
  power[0] = 1;
  const std::complex<double> z(x, y);
  for (int m = 1; m <= maxM; ++m) power[m] = power[m - 1] * z;
  const double u = x * x + y * y;
  for (size_t t = 0; t < terms.size(); ++t) {
    const PreparedTerm& term = terms[t];
    double radial = 0;
    for (size_t k = term.poly.size(); k-- > 0;) radial = radial * u + term.poly[k];
    const std::complex<double>& angular = power[term.m];
    values[t * stride] = radial * (term.sine ? angular.imag() : angular.real());
  }
}

// A pivot below this fraction of its diagonal is the rounding of a term the others already
// hold: the part of the term independent of those before it, relative to the whole.
constexpr double kPivotTolerance = 1e-9;

// The points of the pupil gathered into the normal equations at a time: the products over a
// block are dot products of contiguous values.
constexpr int kBlock = 64;

}  // namespace

int MaxZernikeTerms(ZernikeOrdering ordering) {
  return ordering == ZernikeOrdering::kFringe ? kFringeTerms : kMaxNollTerms;
}

ZernikeTerm ZernikeTermOf(ZernikeOrdering ordering, int j) {
  j = std::clamp(j, 1, MaxZernikeTerms(ordering));
  return ordering == ZernikeOrdering::kFringe ? FringeTerm(j) : NollTerm(j);
}

double ZernikeNormalisation(ZernikeOrdering ordering, int j) {
  if (ordering == ZernikeOrdering::kFringe) return 1;
  const ZernikeTerm term = ZernikeTermOf(ordering, j);
  return std::sqrt((term.m == 0 ? 1.0 : 2.0) * (term.n + 1));
}

double ZernikeValue(ZernikeOrdering ordering, int j, double x, double y) {
  const PreparedTerm term = Prepare(ordering, j);
  double value = 0;
  Evaluate({term}, term.m, x, y, &value, 1);
  return value;
}

std::string ZernikeName(const ZernikeTerm& term) {
  static constexpr const char* kOrders[] = {"",         "secondary ", "tertiary ", "quaternary ",
                                            "quinary ", "senary "};
  static constexpr const char* kFoils[] = {"trefoil",   "tetrafoil", "pentafoil", "hexafoil",
                                           "heptafoil", "octafoil",  "enneafoil", "decafoil"};
  const int m = term.m;
  // The order counts from the first term of its m that is an aberration of the image (for
  // m = 0 the spherical aberration, after piston and defocus).
  std::string base;
  int order = (term.n - m) / 2;
  if (m == 0) {
    if (term.n == 0) return "piston";
    if (term.n == 2) return "defocus";
    base = "spherical";
    order -= 2;
  } else if (m == 1) {
    if (term.n == 1) return term.sine ? "tilt y" : "tilt x";
    base = "coma";
    order -= 1;
  } else if (m == 2) {
    base = "astigmatism";
  } else {
    base =
        m - 3 < static_cast<int>(std::size(kFoils)) ? kFoils[m - 3] : std::to_string(m) + "-foil";
  }
  const std::string prefix = order < static_cast<int>(std::size(kOrders))
                                 ? kOrders[order]
                                 : "order " + std::to_string(order + 1) + " ";
  std::string name = prefix + base;
  if (m == 1) return name + (term.sine ? " y" : " x");
  if (m >= 2) {
    // The axis of a sine term lies 90/m degrees from the cosine's: 45, 30, 22.5, 18 ...
    char angle[16] = "0";
    if (term.sine)
      *std::to_chars(angle, angle + 15, 90.0 / m, std::chars_format::general, 3).ptr = 0;
    name += ' ';
    name += angle;
  }
  return name;
}

ZernikeFit FitZernike(const WavefrontMap& map, ZernikeOrdering ordering, int terms) {
  const int count = std::clamp(terms, 1, MaxZernikeTerms(ordering));
  const size_t t = static_cast<size_t>(count);
  ZernikeFit fit;
  fit.ordering = ordering;
  fit.coefficients.assign(t, 0.0);
  fit.determined.assign(t, false);
  std::vector<PreparedTerm> prepared;
  int maxM = 0;
  for (int j = 1; j <= count; ++j) {
    prepared.push_back(Prepare(ordering, j));
    maxM = std::max(maxM, prepared.back().m);
  }
  const int n = map.gridSize;
  const auto lit = [&](size_t k) {
    return k < map.amplitude.size() && k < map.opdWaves.size() && map.amplitude[k] != 0 &&
           std::isfinite(map.opdWaves[k]);
  };

  // The normal equations G c = b, G the Gram matrix of the terms over the points (its upper
  // triangle gathered), block by block of points.
  std::vector<double> gram(t * t, 0.0), rhs(t, 0.0);
  std::vector<double> values(t * kBlock), waves(kBlock);
  int filled = 0;
  const auto gather = [&] {
    for (size_t a = 0; a < t; ++a) {
      const double* va = &values[a * kBlock];
      double sum = 0;
      for (int p = 0; p < filled; ++p) sum += va[p] * waves[p];
      rhs[a] += sum;
      for (size_t b = a; b < t; ++b) {
        const double* vb = &values[b * kBlock];
        double product = 0;
        for (int p = 0; p < filled; ++p) product += va[p] * vb[p];
        gram[a * t + b] += product;
      }
    }
    filled = 0;
  };
  for (int row = 0; row < n; ++row) {
    for (int column = 0; column < n; ++column) {
      const size_t k = static_cast<size_t>(row) * n + column;
      if (!lit(k)) continue;
      Evaluate(prepared, maxM, GridPupilCoordinate(column, n), GridPupilCoordinate(row, n),
               &values[filled], kBlock);
      waves[filled++] = map.opdWaves[k];
      ++fit.points;
      if (filled == kBlock) gather();
    }
  }
  gather();
  if (fit.points == 0) return fit;

  // Cholesky factorisation G = L L^T in the order of the terms; a term whose pivot is lost
  // in rounding is dropped (its column of L left 0), so that the lower terms are kept.
  std::vector<double> lower(t * t, 0.0);
  for (size_t k = 0; k < t; ++k) {
    const double diagonal = gram[k * t + k];
    double pivot = diagonal;
    for (size_t p = 0; p < k; ++p) pivot -= lower[k * t + p] * lower[k * t + p];
    if (!(diagonal > 0) || !(pivot > kPivotTolerance * diagonal)) continue;
    fit.determined[k] = true;
    const double root = std::sqrt(pivot);
    lower[k * t + k] = root;
    for (size_t i = k + 1; i < t; ++i) {
      double sum = gram[k * t + i];  // G[i][k] from the upper triangle
      for (size_t p = 0; p < k; ++p) sum -= lower[i * t + p] * lower[k * t + p];
      lower[i * t + k] = sum / root;
    }
  }
  // L y = b, then L^T c = y, over the terms kept.
  std::vector<double> y(t, 0.0);
  for (size_t k = 0; k < t; ++k) {
    if (!fit.determined[k]) continue;
    double sum = rhs[k];
    for (size_t p = 0; p < k; ++p) sum -= lower[k * t + p] * y[p];
    y[k] = sum / lower[k * t + k];
  }
  for (size_t k = t; k-- > 0;) {
    if (!fit.determined[k]) continue;
    double sum = y[k];
    for (size_t i = k + 1; i < t; ++i) sum -= lower[i * t + k] * fit.coefficients[i];
    fit.coefficients[k] = sum / lower[k * t + k];
  }

  // The residual over the same points.
  double sum2 = 0, lowest = INFINITY, highest = -INFINITY;
  std::vector<double> point(t);
  for (int row = 0; row < n; ++row) {
    for (int column = 0; column < n; ++column) {
      const size_t k = static_cast<size_t>(row) * n + column;
      if (!lit(k)) continue;
      Evaluate(prepared, maxM, GridPupilCoordinate(column, n), GridPupilCoordinate(row, n),
               point.data(), 1);
      double residual = map.opdWaves[k];
      for (size_t a = 0; a < t; ++a) residual -= fit.coefficients[a] * point[a];
      sum2 += residual * residual;
      lowest = std::min(lowest, residual);
      highest = std::max(highest, residual);
    }
  }
  fit.residualRmsWaves = std::sqrt(sum2 / fit.points);
  fit.residualPeakToValleyWaves = highest - lowest;
  return fit;
}

}  // namespace lumivane
