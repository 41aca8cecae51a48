/*
 * Evaluates a glass's dispersion formula at one wavelength, telling air from a glass without a
 * formula by its empty maker.
 */
#include "core/prescription/glass_formulas.h"

namespace lumivane {

std::optional<double> GlassIndex(const Glass& glass, double nanometres) {
  if (glass.maker.empty() && glass.formula == nullptr) return 1.0;  // air
  if (glass.formula == nullptr) return std::nullopt;
  return FormulaIndex(*glass.formula, nanometres);
}

}  // namespace lumivane
