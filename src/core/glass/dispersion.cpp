/*
 * Evaluates a glass maker's dispersion formula at one wavelength, giving the squared index first
 * and its root last, with a quiet NaN for whatever has no answer.
 */
#include "core/glass/dispersion.h"

#include <cmath>
#include <limits>

namespace lumivane {

double FormulaIndex(const FormulaEntry& formula, double nanometres) {
  // Written as a negated range test so that a NaN wavelength is refused too.
  if (!(nanometres >= kMinFormulaWavelength && nanometres <= kMaxFormulaWavelength))
    return std::numeric_limits<double>::quiet_NaN();
  const double l = nanometres / 1000.0;  // the makers' formulas take micrometres
  const double l2 = l * l;
  const double* c = formula.c;
  double n2 = 0;
  switch (formula.formula) {
    case DispersionFormula::kSellmeier:
      // c[3] to c[5] are subtracted from the squared wavelength directly, so they are in square
      // micrometres and must not be squared again.
      n2 = 1 + c[0] * l2 / (l2 - c[3]) + c[1] * l2 / (l2 - c[4]) + c[2] * l2 / (l2 - c[5]);
      break;
    case DispersionFormula::kLaurent6: {
      const double m2 = 1 / l2;
      // Nested multiplication by 1/L^2: c[2] ends up with L^-2 and c[5] with L^-8.
      n2 = c[0] + c[1] * l2 + m2 * (c[2] + m2 * (c[3] + m2 * (c[4] + m2 * c[5])));
      break;
    }
    case DispersionFormula::kLaurent9: {
      const double m2 = 1 / l2;
      n2 = c[0] + l2 * (c[1] + l2 * c[2]) +
           m2 * (c[3] + m2 * (c[4] + m2 * (c[5] + m2 * (c[6] + m2 * (c[7] + m2 * c[8])))));
      break;
    }
  }
  return n2 > 0 ? std::sqrt(n2) : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace lumivane
