#include <cctype>
#include <cmath>

#include "core/exact/exact_trace.h"
#include "core/text/number_format.h"
#include "screens/exact/exact_dialogue.h"
#include "ui/prompts.h"
#include "ui/table.h"

namespace lumivane {

const LetterChoice* ChooseLetter(Ui& ui, std::string_view prompt, std::string_view refusal,
                                 std::span<const LetterChoice> choices) {
  for (;;) {
    Prompt(ui, prompt);
    const std::optional<std::string> line = ReadLine(ui, kColumns);
    if (!line) return nullptr;
    const std::string& answer = *line;
    const char typed = answer.empty() ? '\0' : answer[0];
    ui.lastKey = static_cast<uint8_t>(typed);
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(typed)));
    for (const LetterChoice& choice : choices)
      if (letter == choice.letter) return &choice;
    Message(ui, refusal);
  }
}

void ChooseWavelength(Session& session) {
  static constexpr LetterChoice bands[] = {
      {'s', kShortLabel}, {'m', kMiddleLabel}, {'l', kLongLabel}};
  const LetterChoice* band = ChooseLetter(session.ui, "Enter Wavelength (s, m, l) ",
                                          "INPUT SINGLE LETTER:  's', 'm', or 'l' ", bands);
  if (!band) return;
  session.exact.wavelengthLetter = band->letter;
  session.exact.wavelengthLabel = band->label;
}

void EnterRelativeObjectSize(Session& session) {
  const char* prompt = ObjectAtInfinityBySign(session.lens) ? "Enter Relative Field Angle (0 to 1) "
                                                            : "Enter Relative Object Height ";
  if (const auto value = EnterValue(session.ui, prompt)) session.exact.relObjectSize = *value;
}

std::optional<double> EnterValue(Ui& ui, std::string_view prompt) {
  Prompt(ui, prompt);
  return EnterReal(ui);
}

std::string ValueText(double value) { return Fixed(value, 13, 6); }

void PauseForKey(Ui& ui) { WaitForKey(ui, kContinueTextBlank); }

}  // namespace lumivane
