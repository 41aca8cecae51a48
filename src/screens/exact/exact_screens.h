#pragma once
// The exact ray tracing menu and its screens; the tables they show and print are built in
// core/analysis/exact_tables.h.

#include <string_view>

#include "screens/session.h"
#include "ui/menu.h"

namespace lumivane {

// The exact ray tracing menu and its screens.  F3 there opens the wave-optics menu, F5 the
// focus.
void ExactRayMenu(Session& session);
inline constexpr std::string_view kWaveOpticsHint = "F3 wave optics   F5 focus";

// The image plane of the exact and wave analyses: a focus shift from the paraxial image,
// typed, found as the best focus (least rms wavefront error, or least rms spot radius, on axis),
// or set back to the paraxial image.  A change marks the data unsaved.
void FocusScreen(Session& session);
inline constexpr std::string_view kFocusHint = "F5 focus";

// clang-format off
inline constexpr MenuTable focusMenu = MakeMenu({
    "Focus shift from the paraxial image",
    "best focus, least rms Wavefront error",
    "best focus, least rms Spot radius",
    "Paraxial image (no shift)",
    "Quit (return to previous menu)"});
// clang-format on
inline constexpr int focusMenuColumn = 20;
// The value stands after the longest item.
inline constexpr int focusValueColumn = 59;

}  // namespace lumivane
