#include "exact/exact_dialogue.h"

#include <cmath>

#include "exact/exact_trace.h"
#include "shell/format.h"
#include "shell/prompts.h"

namespace lumivane {

void ChooseWavelength(Session& session) {
  Ui& ui = session.ui;
  ExactState& exact = session.exact;
  for (;;) {
    Prompt(ui, "Enter Wavelength (s, m, l) ");
    const std::string answer = EnterText(ui, kColumns);
    const char letter = answer.empty() ? '\0' : answer[0];
    ui.lastKey = static_cast<uint8_t>(letter);
    switch (letter) {
      case 's': case 'S':
        exact.wavelengthLetter = 's';
        exact.wavelengthLabel = kShortLabel;
        return;
      case 'm': case 'M':
        exact.wavelengthLetter = 'm';
        exact.wavelengthLabel = kMiddleLabel;
        return;
      case 'l': case 'L':
        exact.wavelengthLetter = 'l';
        exact.wavelengthLabel = kLongLabel;
        return;
      default:
        Message(ui, "INPUT SINGLE LETTER:  's', 'm', or 'l' ");
    }
  }
}

void EnterRelativeObjectSize(Session& session) {
  const char* prompt = ObjectAtInfinityBySign(session.lens) ? "Enter Relative Field Angle (0 to 1) "
                                                            : "Enter Relative Object Height ";
  session.exact.relObjectSize = EnterValue(session.ui, prompt);
}

double EnterValue(Ui& ui, std::string_view prompt) {
  Prompt(ui, prompt);
  return EnterReal(ui);
}

void WriteValue(Ui& ui, int row, double value) { WriteValue(ui, row, Fixed(value, 13, 6)); }

void WriteValue(Ui& ui, int row, std::string_view text) {
  ui.console.MoveCursor(kValueColumn, row);
  ui.console.Write(text);
}

void PauseForKey(Ui& ui) {
  ui.console.MoveCursor(1, kPromptRow);
  ui.console.ClearLineEnd();
  ui.console.Write("Hit any key to continue ");
  ReadSingleKey(ui);
}

std::string DistanceField(double value) {
  if (std::fabs(value) >= kInfinity) return kInfinityField;
  return Fixed(value, 13, 6);
}

}  // namespace lumivane
