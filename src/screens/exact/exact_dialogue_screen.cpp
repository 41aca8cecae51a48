#include <cctype>
#include <cmath>

#include "core/exact/exact_trace.h"
#include "screens/exact/exact_dialogue.h"
#include "core/text/number_format.h"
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

std::string WavelengthSetting(WavelengthBand band) {
  switch (band) {
    case WavelengthBand::kShort:
      return "F " + Fixed(kShortWavelength, 1, 1) + " nm";
    case WavelengthBand::kMiddle:
      break;
    case WavelengthBand::kLong:
      return "C " + Fixed(kLongWavelength, 1, 1) + " nm";
  }
  return "d " + Fixed(kMiddleWavelength, 1, 1) + " nm";
}

std::string SettingNumber(double value) {
  std::string text = Fixed(value, 1, 6);
  // Trailing zeros beyond the second decimal say nothing.
  const size_t point = text.find('.');
  if (point != std::string::npos && text.find('E') == std::string::npos)
    while (text.size() > point + 3 && text.back() == '0') text.pop_back();
  return text;
}

std::string FieldSetting(double relativeField) {
  return "relative field " + SettingNumber(relativeField);
}

}  // namespace lumivane
