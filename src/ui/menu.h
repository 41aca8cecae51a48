#pragma once
// The menu engine and every menu of the program, as constant tables.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/analysis.h"
#include "ui/ui.h"

namespace lumivane {

struct MenuTable {
  std::array<std::string_view, 9> items;  // item texts; slots beyond count are empty
  std::string_view keys;  // one lower-case key letter per item, then the same in upper case
  int16_t count;
};

// Writes the items from row 4 (item k on row 2k+2) at `column`, the prompt line on row 23, and
// lets the user move the highlight with Up/Down (wrapping) or choose by key letter.  `choice`
// names the item highlighted first and returns the item chosen; lastKey is then 13.
void RunMenu(Ui& ui, int column, const MenuTable& table, int16_t& choice);
// The same menu, which also gives way to the function keys listed (their second codes, e.g.
// kF1Code + 2 for F3): one of them ends it at once and is returned, the choice as it was.  0
// when an item was chosen.  Function keys do nothing in the menus of the program otherwise.
uint8_t RunMenu(Ui& ui, int column, const MenuTable& table, int16_t& choice,
                std::span<const uint8_t> functionKeys);

// Row of item k.
constexpr int MenuRow(int item) { return 2 * item + 2; }

// The current value a parameter menu shows beside one of its items.
struct MenuValue {
  int item;
  std::string text;
};
// Writes each value at `column` on the row of its item; the screen then runs its menu.
void WriteMenuValues(Ui& ui, int column, std::span<const MenuValue> values);
inline void WriteMenuValues(Ui& ui, int column, std::initializer_list<MenuValue> values) {
  WriteMenuValues(ui, column, std::span(values.begin(), values.size()));
}

// Every menu of the program, with the column its screen shows it at.
// clang-format off
inline constexpr MenuTable mainMenu{{{
    "Create a system",
    "Modify an existing system",
    "File Handling",
    "Display system data",
    "Paraxial optics",
    "Third order optics",
    "Exact optics",
    "Optimization",
    "Quit (exit program)"}},
    "cmfdpteoqCMFDPTEOQ", 9};
inline constexpr int mainMenuColumn = 25;

inline constexpr MenuTable fileMenu{{{
    "Directory of default drive / path",
    "Save a system to disk",
    "Load a system from disk",
    "Change default drive / path",
    "Quit (return to main menu)"}},
    "dslcqDSLCQ", 5};
inline constexpr int fileMenuColumn = 25;

inline constexpr MenuTable overwriteMenu{{{
    "Overwrite existing file",
    "Change file name"}},
    "ocOC", 2};
inline constexpr int overwriteMenuColumn = 25;

inline constexpr MenuTable modifyMenu{{{
    "Modify data for one surface",
    "Add a surface to the system",
    "Delete a surface from the system",
    "Scale entire system",
    "Quit (return to previous menu)"}},
    "madsqMADSQ", 5};
inline constexpr int modifyMenuColumn = 25;

inline constexpr MenuTable surfaceMenuFinite{{{
    "Curvature (or thin lens power) . .",
    "Separation . . . . . . . . . . . .",
    "Radius of surface opening. . . . .",
    "Index of refraction (588 nm) . . .",
    "Abbe value (486 to 656 nm) . . . .",
    "Quit (return to previous menu)"}},
    "csriaqCSRIAQ", 6};
inline constexpr int surfaceMenuFiniteColumn = 20;

inline constexpr MenuTable surfaceMenuInfinite{{{
    "Curvature (or thin lens power) . .",
    "Separation . . . . . . . . . . . .",
    "Field angle. . . . . . . . . . . .",
    "Index of refraction (588 nm) . . .",
    "Abbe value (486 to 656 nm) . . . .",
    "Quit (return to previous menu)"}},
    "csfiaqCSFIAQ", 6};
inline constexpr int surfaceMenuInfiniteColumn = 20;

inline constexpr MenuTable paraxialMenu{{{
    "Table set-up",
    "Image size and location",
    "Arbitrary Ray Trace",
    "Cardinal points",
    "Stops, pupils and windows",
    "Vignetting",
    "Quit (return to main menu)"}},
    "tiacsvqTIACSVQ", 7};
inline constexpr int paraxialMenuColumn = 25;

inline constexpr MenuTable arbitraryRayMenu{{{
    "Beginning surface number . . . ",
    "Height of ray at surface ",
    "Angle of ray after surface ",
    "Perform paraxial ray trace",
    "Quit (return to paraxial menu)"}},
    "bhapqBHAPQ", 5};
inline constexpr int arbitraryRayMenuColumn = 20;

inline constexpr MenuTable exactMenu{{{
    "absolute Coordinate ray trace",
    "Relative coordinate ray trace",
    "Longitudinal spherical aberration",
    "ray Intercept plot",
    "Astigmatism plot",
    "Distortion plot",
    "Spot diagram",
    "Quit (return to main menu)"}},
    "crliadsqCRLIADSQ", 8};
inline constexpr int exactMenuColumn = 25;

inline constexpr MenuTable absoluteRayFiniteMenu{{{
    "X coordinate on object surface. . ",
    "Y coordinate on object surface. . ",
    "Z coordinate on object surface. . ",
    "L direction cosine. . . . . . . . ",
    "M direction cosine. . . . . . . . ",
    "N direction cosine. . . . . . . . ",
    "Wavelength (s, m, l). . . . . . . ",
    "Perform exact ray trace",
    "Quit (return to Exact menu)"}},
    "xyzlmnwpqXYZLMNWPQ", 9};
inline constexpr int absoluteRayFiniteMenuColumn = 20;

inline constexpr MenuTable absoluteRayInfiniteMenu{{{
    "Relative entrance pupil height. . ",
    "Angle position (degrees). . . . . ",
    "Field angle (degrees) . . . . . . ",
    "Wavelength (s, m, l). . . . . . . ",
    "Perform exact ray trace",
    "Quit (return to Exact menu)"}},
    "rafwpqRAFWPQ", 6};
inline constexpr int absoluteRayInfiniteMenuColumn = 20;

inline constexpr MenuTable relativeRayFiniteMenu{{{
    "Height of ray in entrance pupil . ",
    "Angle position (degrees). . . . . ",
    "Object size . . . . . . . . . . . ",
    "Wavelength (s, m, l). . . . . . . ",
    "Peform exact ray trace",
    "Quit (return to Exact menu)"}},
    "haowpqHAOWPQ", 6};
inline constexpr int relativeRayFiniteMenuColumn = 20;

inline constexpr MenuTable relativeRayInfiniteMenu{{{
    "Height of ray in entrance pupil . ",
    "Angle position (degrees). . . . . ",
    "Relative field (0 to 1) . . . . . ",
    "Wavelength (s, m, l). . . . . . . ",
    "Peform exact ray trace",
    "Quit (return to Exact menu)"}},
    "hafwpqHAFWPQ", 6};
inline constexpr int relativeRayInfiniteMenuColumn = 20;

inline constexpr MenuTable rayInterceptMenu{{{
    "Object size (relative). . . . . . ",
    "Direction . . . . . . . . . . . . ",
    "Perform ray intercept",
    "Quit (return to Exact Ray menu)"}},
    "odpqODPQ", 4};
inline constexpr int rayInterceptMenuColumn = 20;

inline constexpr MenuTable spotDiagramMenu{{{
    "Number of rings of rays. . . . . .",
    "Object size. . . . . . . . . . . .",
    "Wavelength (s, m, l) . . . . . . .",
    "Perform spot diagram",
    "Quit (return to Exact ray menu)"}},
    "nowpqNOWPQ", 5};
inline constexpr int spotDiagramMenuColumn = 20;

inline constexpr MenuTable optimizationMenuTable{{{
    "Variable selection",
    "Aberration selection",
    "Focal length",
    "Output selection",
    "optimization Controls",
    "Perform optimization",
    "Quit (return to main menu)"}},
    "vafocpqVAFOCPQ", 7};
inline constexpr int optimizationMenuTableColumn = 25;

inline constexpr MenuTable variableMenuTable{{{
    "Curvature . . . . . . . . ",
    "Separation. . . . . . . . ",
    "Index . . . . . . . . . . ",
    "Abbe value. . . . . . . . ",
    "Quit (go to next menu)"}},
    "csiaqCSIAQ", 5};
inline constexpr int variableMenuTableColumn = 20;

inline constexpr MenuTable aberrationMenuTable{{{
    "spherical Aberration. . . . . ",
    "tangential Coma . . . . . . . ",
    "Sagittal astigmatism. . . . . ",
    "Tangential astigmatism. . . . ",
    "Distortion. . . . . . . . . . ",
    "aXial color . . . . . . . . . ",
    "Lateral color . . . . . . . . ",
    "Marginal chromatic. . . . . . ",
    "Quit (return to previous menu)"}},
    "acstdxlmqACSTDXLMQ", 9};
inline constexpr int aberrationMenuTableColumn = 20;

inline constexpr MenuTable focalMenuTable{{{
    "Target focal length . . . . . ",
    "focal length Weight . . . . . ",
    "Quit (return to previous menu)"}},
    "twqTWQ", 3};
inline constexpr int focalMenuTableColumn = 20;

inline constexpr MenuTable outputMenuTable{{{
    "Error function . . . . . . . . ",
    "Aberration vector. . . . . . . ",
    "Modified aberration vectors. . ",
    "Jacobian matrix. . . . . . . . ",
    "Constant vector. . . . . . . . ",
    "coeFficient matrix . . . . . . ",
    "chanGe vector. . . . . . . . . ",
    "Parameter vector . . . . . . . ",
    "Quit (return to previous menu)"}},
    "eamjcfgpqEAMJCFGPQ", 9};
inline constexpr int outputMenuTableColumn = 20;

inline constexpr MenuTable controlMenuTable{{{
    "Automatic iteration. . . . . . ",
    "Maximum number of iterations . ",
    "Error function change limit. . ",
    "Quit (return to previous menu)"}},
    "ameqAMEQ", 4};
inline constexpr int controlMenuTableColumn = 20;

// clang-format on

// The analyses that `menu` offers, in the order of the one list of analyses.
std::vector<const Analysis*> AnalysesOfMenu(AnalysisMenu menu);
// The menu of those analyses, each under its item text, then `quit`.
MenuTable AnalysisMenuTable(AnalysisMenu menu, MenuItem quit);

// The menus made of analyses only.
inline const MenuTable paraxialMenu =
    AnalysisMenuTable(AnalysisMenu::kParaxial, "Quit (return to main menu)");
inline const MenuTable exactMenu =
    AnalysisMenuTable(AnalysisMenu::kExact, "Quit (return to main menu)");

}  // namespace lumivane
