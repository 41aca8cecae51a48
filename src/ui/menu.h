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

inline constexpr int kMaxMenuItems = 9;

struct MenuTable {
  std::array<std::string_view, kMaxMenuItems> items{};  // item texts; slots beyond count empty
  int16_t count = 0;
  // The key letter of each item in lower case, then the same in upper case.
  std::array<char, 2 * kMaxMenuItems> keyLetters{};

  constexpr std::string_view Keys() const {
    return {keyLetters.data(), static_cast<size_t>(2 * count)};
  }
};

// An item of a menu: its text and, where it is not the first capital of the text, its key
// letter in lower case.
struct MenuItem {
  std::string_view text;
  char key = 0;
  constexpr MenuItem(std::string_view text, char key = 0) : text(text), key(key) {}
  constexpr MenuItem(const char* text, char key = 0) : text(text), key(key) {}
};

// A menu of `items`: an item's key letter is the first capital letter of its text ("ray
// Intercept plot" is chosen with I or i), so that what the screen shows is what the key is.
// In a constant expression, a menu whose item has no capital, whose two items share a letter,
// or that has too many items does not compile.
constexpr MenuTable MakeMenu(std::span<const MenuItem> items) {
  MenuTable table;
  if (items.size() > kMaxMenuItems) throw "a menu holds at most nine items";
  table.count = static_cast<int16_t>(items.size());
  for (size_t k = 0; k < items.size(); ++k) {
    table.items[k] = items[k].text;
    char key = items[k].key >= 'a' && items[k].key <= 'z' ? items[k].key - 'a' + 'A' : 0;
    for (char c : items[k].text)
      if (key == 0 && c >= 'A' && c <= 'Z') key = c;
    if (key == 0) throw "a menu item needs a capital letter for its key";
    for (size_t j = 0; j < k; ++j)
      if (table.keyLetters[j] == key - 'A' + 'a') throw "two menu items share a key letter";
    table.keyLetters[k] = static_cast<char>(key - 'A' + 'a');
    table.keyLetters[items.size() + k] = key;
  }
  return table;
}
constexpr MenuTable MakeMenu(std::initializer_list<MenuItem> items) {
  return MakeMenu(std::span(items.begin(), items.size()));
}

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
inline constexpr MenuTable mainMenu = MakeMenu({
    "Create a system",
    "Modify an existing system",
    "File Handling",
    "Display system data",
    "Paraxial optics",
    "Third order optics",
    "Exact optics",
    "Optimization",
    "Quit (exit program)"});
inline constexpr int mainMenuColumn = 25;

inline constexpr MenuTable fileMenu = MakeMenu({
    "Directory of default drive / path",
    "Save a system to disk",
    "Load a system from disk",
    "Change default drive / path",
    "Quit (return to main menu)"});
inline constexpr int fileMenuColumn = 25;

inline constexpr MenuTable overwriteMenu = MakeMenu({
    "Overwrite existing file",
    "Change file name"});
inline constexpr int overwriteMenuColumn = 25;

inline constexpr MenuTable modifyMenu = MakeMenu({
    "Modify data for one surface",
    "Add a surface to the system",
    "Delete a surface from the system",
    "Scale entire system",
    "Quit (return to previous menu)"});
inline constexpr int modifyMenuColumn = 25;

inline constexpr MenuTable surfaceMenuFinite = MakeMenu({
    "Curvature (or thin lens power) . .",
    "Separation . . . . . . . . . . . .",
    "Radius of surface opening. . . . .",
    "Index of refraction (588 nm) . . .",
    "Abbe value (486 to 656 nm) . . . .",
    "Quit (return to previous menu)"});
inline constexpr int surfaceMenuFiniteColumn = 20;

inline constexpr MenuTable surfaceMenuInfinite = MakeMenu({
    "Curvature (or thin lens power) . .",
    "Separation . . . . . . . . . . . .",
    "Field angle. . . . . . . . . . . .",
    "Index of refraction (588 nm) . . .",
    "Abbe value (486 to 656 nm) . . . .",
    "Quit (return to previous menu)"});
inline constexpr int surfaceMenuInfiniteColumn = 20;

inline constexpr int paraxialMenuColumn = 25;

inline constexpr MenuTable arbitraryRayMenu = MakeMenu({
    "Beginning surface number . . . ",
    "Height of ray at surface ",
    "Angle of ray after surface ",
    "Perform paraxial ray trace",
    "Quit (return to paraxial menu)"});
inline constexpr int arbitraryRayMenuColumn = 20;

inline constexpr int exactMenuColumn = 25;

inline constexpr MenuTable absoluteRayFiniteMenu = MakeMenu({
    "X coordinate on object surface. . ",
    "Y coordinate on object surface. . ",
    "Z coordinate on object surface. . ",
    "L direction cosine. . . . . . . . ",
    "M direction cosine. . . . . . . . ",
    "N direction cosine. . . . . . . . ",
    "Wavelength (s, m, l). . . . . . . ",
    "Perform exact ray trace",
    "Quit (return to Exact menu)"});
inline constexpr int absoluteRayFiniteMenuColumn = 20;

inline constexpr MenuTable absoluteRayInfiniteMenu = MakeMenu({
    "Relative entrance pupil height. . ",
    "Angle position (degrees). . . . . ",
    "Field angle (degrees) . . . . . . ",
    "Wavelength (s, m, l). . . . . . . ",
    "Perform exact ray trace",
    "Quit (return to Exact menu)"});
inline constexpr int absoluteRayInfiniteMenuColumn = 20;

inline constexpr MenuTable relativeRayFiniteMenu = MakeMenu({
    "Height of ray in entrance pupil . ",
    "Angle position (degrees). . . . . ",
    "Object size . . . . . . . . . . . ",
    "Wavelength (s, m, l). . . . . . . ",
    "Peform exact ray trace",
    "Quit (return to Exact menu)"});
inline constexpr int relativeRayFiniteMenuColumn = 20;

inline constexpr MenuTable relativeRayInfiniteMenu = MakeMenu({
    "Height of ray in entrance pupil . ",
    "Angle position (degrees). . . . . ",
    {"Relative field (0 to 1) . . . . . ", 'f'},
    "Wavelength (s, m, l). . . . . . . ",
    "Peform exact ray trace",
    "Quit (return to Exact menu)"});
inline constexpr int relativeRayInfiniteMenuColumn = 20;

inline constexpr MenuTable rayInterceptMenu = MakeMenu({
    "Object size (relative). . . . . . ",
    "Direction . . . . . . . . . . . . ",
    "Perform ray intercept",
    "Quit (return to Exact Ray menu)"});
inline constexpr int rayInterceptMenuColumn = 20;

inline constexpr MenuTable spotDiagramMenu = MakeMenu({
    "Number of rings of rays. . . . . .",
    "Object size. . . . . . . . . . . .",
    "Wavelength (s, m, l) . . . . . . .",
    "Perform spot diagram",
    "Quit (return to Exact ray menu)"});
inline constexpr int spotDiagramMenuColumn = 20;

inline constexpr MenuTable optimizationMenuTable = MakeMenu({
    "Variable selection",
    "Aberration selection",
    "Focal length",
    "Output selection",
    "optimization Controls",
    "Perform optimization",
    "Quit (return to main menu)"});
inline constexpr int optimizationMenuTableColumn = 25;

inline constexpr MenuTable variableMenuTable = MakeMenu({
    "Curvature . . . . . . . . ",
    "Separation. . . . . . . . ",
    "Index . . . . . . . . . . ",
    "Abbe value. . . . . . . . ",
    "Quit (go to next menu)"});
inline constexpr int variableMenuTableColumn = 20;

inline constexpr MenuTable aberrationMenuTable = MakeMenu({
    "spherical Aberration. . . . . ",
    "tangential Coma . . . . . . . ",
    "Sagittal astigmatism. . . . . ",
    "Tangential astigmatism. . . . ",
    "Distortion. . . . . . . . . . ",
    "aXial color . . . . . . . . . ",
    "Lateral color . . . . . . . . ",
    "Marginal chromatic. . . . . . ",
    "Quit (return to previous menu)"});
inline constexpr int aberrationMenuTableColumn = 20;

inline constexpr MenuTable focalMenuTable = MakeMenu({
    "Target focal length . . . . . ",
    "focal length Weight . . . . . ",
    "Quit (return to previous menu)"});
inline constexpr int focalMenuTableColumn = 20;

inline constexpr MenuTable outputMenuTable = MakeMenu({
    "Error function . . . . . . . . ",
    "Aberration vector. . . . . . . ",
    "Modified aberration vectors. . ",
    "Jacobian matrix. . . . . . . . ",
    "Constant vector. . . . . . . . ",
    "coeFficient matrix . . . . . . ",
    "chanGe vector. . . . . . . . . ",
    "Parameter vector . . . . . . . ",
    "Quit (return to previous menu)"});
inline constexpr int outputMenuTableColumn = 20;

inline constexpr MenuTable controlMenuTable = MakeMenu({
    "Automatic iteration. . . . . . ",
    "Maximum number of iterations . ",
    "Error function change limit. . ",
    "Quit (return to previous menu)"});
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
