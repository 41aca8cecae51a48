// The settings of the wavefront figures that the figures otherwise choose themselves: the MTF
// frequencies of the figures against field, and the step between the through-focus planes with
// the frequency of their MTF.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/settings_words.h"
#include "core/paraxial/paraxial_core.h"
#include "core/plot/wave_pictures.h"
#include "core/text/number_format.h"
#include "core/wave/field_figures.h"
#include "screens/wave/wave_screens.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

enum FigureSettingsItem {
  kFrequenciesItem = 1,
  kStepItem,
  kFocusFrequencyItem,
  kAutomaticItem,
  kQuitItem
};

// The room right of the value column.
constexpr size_t kValueRoom = 80 - waveOpticsValueColumn + 1;
constexpr int kValueWidth = 13;

std::string ValueOrAutomatic(double value) {
  return value > 0 ? Fixed(value, kValueWidth, 6) : std::string(kValueWidth - 9, ' ') + "automatic";
}

// "10, 25, 50", or the count where the values do not fit.
std::string FrequenciesText(const std::vector<double>& frequencies) {
  if (frequencies.empty()) return ValueOrAutomatic(0);
  std::string text;
  for (const double f : frequencies) {
    if (!text.empty()) text += ", ";
    text += SettingNumber(f);
  }
  if (text.size() + 2 > kValueRoom) text = std::to_string(frequencies.size()) + " frequencies";
  return "  " + text;
}

void WriteValues(Ui& ui, const WaveState& wave) {
  WriteMenuValues(ui, waveOpticsValueColumn,
                  {{kFrequenciesItem, FrequenciesText(wave.fieldFrequencies)},
                   {kStepItem, ValueOrAutomatic(wave.throughFocusStep)},
                   {kFocusFrequencyItem, ValueOrAutomatic(wave.throughFocusFrequency)}});
}

// A number above 0 and below 1.0E6, typed after `prompt`; nothing on Esc.
std::optional<double> EnterPositive(Ui& ui, const std::string& prompt) {
  for (;;) {
    Prompt(ui, prompt);
    const std::optional<double> typed = EnterReal(ui);
    if (!typed) return std::nullopt;
    if (*typed > 0 && *typed < kInfinity) return typed;
    Message(ui, "THE VALUE MUST BE MORE THAN 0 AND LESS THAN 1.0E6 ");
  }
}

// How many frequencies, then each; Esc at any question leaves them as they were.
void EnterFrequencies(Ui& ui, WaveState& wave) {
  const std::string unit(LengthUnitName(wave.unit));
  int count = 0;
  for (;;) {
    Prompt(ui, "Enter Number of Frequencies (1 to " + std::to_string(kMaxFigureFrequencies) + ") ");
    const std::optional<int> typed = EnterWholeNumber(ui);
    if (!typed) return;
    if (*typed >= 1 && *typed <= static_cast<int>(kMaxFigureFrequencies)) {
      count = *typed;
      break;
    }
    Message(ui, "THE NUMBER MUST BE FROM 1 TO " + std::to_string(kMaxFigureFrequencies) + " ");
  }
  std::vector<double> frequencies;
  for (int k = 1; k <= count; ++k) {
    const std::optional<double> f =
        EnterPositive(ui, "Enter Frequency " + std::to_string(k) + " (cycles/" + unit + ") ");
    if (!f) return;
    frequencies.push_back(*f);
  }
  wave.fieldFrequencies = std::move(frequencies);
}

}  // namespace

void FigureSettingsScreen(Session& session) {
  Ui& ui = session.ui;
  WaveState& wave = session.wave;
  int16_t choice = 1;
  for (;;) {
    ShowTitle(ui, "FIGURE SETTINGS");
    WriteValues(ui, wave);
    RunMenu(ui, waveOpticsMenuColumn, figureSettingsMenu, choice);
    const std::string unit(LengthUnitName(wave.unit));
    switch (choice) {
      case kFrequenciesItem:
        EnterFrequencies(ui, wave);
        break;
      case kStepItem:
        if (const auto step = EnterPositive(ui, "Enter Step Between Planes (" + unit + ") "))
          wave.throughFocusStep = *step;
        break;
      case kFocusFrequencyItem:
        if (const auto f =
                EnterPositive(ui, "Enter Through-Focus Frequency (cycles/" + unit + ") "))
          wave.throughFocusFrequency = *f;
        break;
      case kAutomaticItem:
        wave.fieldFrequencies.clear();
        wave.throughFocusStep = wave.throughFocusFrequency = 0;
        break;
      default:
        return;
    }
  }
}

}  // namespace lumivane
