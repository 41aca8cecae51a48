#pragma once
// The prompts and the screens of the exact ray tracing menu.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/paraxial/paraxial_core.h"
#include "screens/session.h"

namespace lumivane {

// The column where the exact screens show the value of a menu item (menu column 20 plus the
// 34 characters of the item texts).
inline constexpr int kValueColumn = 54;

// One accepted answer of a letter question: the letter a screen keeps and the label it shows.
struct LetterChoice {
  char letter;
  std::string_view label;
};
// Writes `prompt` on row 23 and reads a line until its first character is one of the letters
// of `choices`, in either case; that character also goes into lastKey.  Nothing on Esc.  Any other
// answer brings `refusal` on row 22 and the question again.
const LetterChoice* ChooseLetter(Ui& ui, std::string_view prompt, std::string_view refusal,
                                 std::span<const LetterChoice> choices);

// Asks "Enter Wavelength (s, m, l) " until s, m or l (either case) is typed.
void ChooseWavelength(Session& session);
// Asks for the relative object height (finite object) or field angle (object at infinity).
void EnterRelativeObjectSize(Session& session);
// Writes `prompt` on row 23 and reads a number.
std::optional<double> EnterValue(Ui& ui, std::string_view prompt);
// A value as the exact menus show it beside an item: 13 columns, 6 decimals.
std::string ValueText(double value);
// Writes the key-wait text of the exact screens (with its blank) on row 23 and waits for a key.
void PauseForKey(Ui& ui);

void AbsoluteRayScreen(Session& session);
void RelativeRayScreen(Session& session);
void LsaScreen(Session& session);
void RayInterceptScreen(Session& session);
void AstigmatismScreen(Session& session);
void DistortionScreen(Session& session);
void SpotDiagramScreen(Session& session);

}  // namespace lumivane
