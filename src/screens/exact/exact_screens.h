#pragma once
// The exact ray tracing menu and its screens; the tables they show and print are built in
// core/analysis/exact_tables.h.

#include <string_view>

#include "screens/session.h"

namespace lumivane {

// The exact ray tracing menu and its screens.  F3 there opens the wave-optics menu.
void ExactRayMenu(Session& session);
inline constexpr std::string_view kWaveOpticsHint = "F3 wave optics";

}  // namespace lumivane
