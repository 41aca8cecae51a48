#pragma once
// The lens model's screens: create, edit, modify and display.

#include <string_view>

#include "core/analysis/system_tables.h"
#include "screens/session.h"
#include "ui/menu.h"
#include "ui/table.h"

namespace lumivane {

// Offers to save the current system, resets it, asks the surface count and edits every surface.
void CreateSystem(Session& session);
// The surface editor for surface s (0..lastSurface).
void EditSurface(Session& session, int s);
// The shape of surface s (1..lastSurface) beyond its sphere: the conic constant and the even
// aspheric terms, typed one at a time, or all set back to a sphere ("Sphere").  F4 in the
// surface editor opens it (row 25 says so).  A typed value marks the data unsaved.
void EditSurfaceShape(Session& session, int s);
inline constexpr std::string_view kShapeHint = "F4 surface shape";
// clang-format off
inline constexpr MenuTable surfaceShapeMenu = MakeMenu({
    "Conic constant . . . . . . . . . .",
    "aspheric Term of r^N",
    "Sphere (no conic, no terms)",
    "Quit (return to surface data)"});
// clang-format on

// The modify menu: edit, add, delete and scale surfaces; F4 there opens SystemWavelengths.
void ModifySystem(Session& session);
inline constexpr std::string_view kWavelengthsHint = "F4 wavelengths";
// The system's three wavelengths: each typed in nm, or all set back to F, d and C; and their
// weights in the polychromatic figures, typed in turn, or set back to equal.  A value the
// system cannot take (a wavelength outside 300 to 2500 nm or out of order, a weight below 0 or
// three of 0) is refused on row 22 and asked again; the values stay as they were.  An accepted
// value marks the data unsaved.
void SystemWavelengths(Session& session);

// clang-format off
inline constexpr MenuTable wavelengthsMenu = MakeMenu({
    "Short wavelength (nm) . . . . . . ",
    "Middle wavelength (nm). . . . . . ",
    "Long wavelength (nm). . . . . . . ",
    "Fraunhofer F, d, C",
    "Weights (short : middle : long) . ",
    "Equal weights",
    "Quit (return to previous menu)"});
// clang-format on
inline constexpr int wavelengthsMenuColumn = 20;
// The values stand after the 34 characters of the items.
inline constexpr int wavelengthsValueColumn = 54;
// Lists the prescription with the paraxial image distance and size, and offers a printout; a
// system with conic or aspheric surfaces then lists their shapes, with a printout of its own.
void DisplaySystemData(Session& session);

}  // namespace lumivane
