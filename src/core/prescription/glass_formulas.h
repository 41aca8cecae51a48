#pragma once
// The refractive index of a catalogue glass, or of air, at any wavelength.

#include <optional>

#include "core/glass/dispersion.h"
#include "core/prescription/glass_catalog.h"

namespace lumivane {

// The index of `glass` at `nanometres`: 1 for air, the maker's formula for a catalogue glass;
// nothing for a glass without a formula.
std::optional<double> GlassIndex(const Glass& glass, double nanometres);

}  // namespace lumivane
