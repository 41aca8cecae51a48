#pragma once
// The refractive index of a glass at any wavelength from its maker's dispersion formula
// (Sellmeier, or the six- or nine-term Laurent series; see glass_table.h).

#include "core/glass/glass_table.h"

namespace lumivane {

// The shortest and longest wavelength, in nanometres, at which the program evaluates a formula:
// beyond them the makers' fits are not meant to hold (and a Sellmeier term may pass its pole).
inline constexpr double kMinFormulaWavelength = 300.0;
inline constexpr double kMaxFormulaWavelength = 2500.0;

// The index of `formula` at `nanometres` (kMinFormulaWavelength..kMaxFormulaWavelength); not a
// number outside that range or where the formula gives no real index.
double FormulaIndex(const FormulaEntry& formula, double nanometres);

}  // namespace lumivane
