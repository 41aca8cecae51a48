// The system's wavelengths: the short, middle and long wavelength at which every index is
// derived and every analysis traced, typed in nanometres or set back to F, d and C; and how much
// each counts in the figures taken over all three.

#include <optional>
#include <string>

#include "core/glass/dispersion.h"
#include "core/lens/band_words.h"
#include "core/text/number_format.h"
#include "screens/lens/lens_screens.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

enum WavelengthsItem {
  kShortItem = 1,
  kMiddleItem,
  kLongItem,
  kFraunhoferItem,
  kWeightsItem,
  kEqualWeightsItem,
  kQuitItem
};

constexpr int kValueWidth = 13;
// The four decimals of the Fraunhofer lines.
constexpr int kValueDecimals = 4;

struct BandPrompt {
  WavelengthBand band;
  const char* prompt;
  const char* word;  // in the refusal
};
constexpr BandPrompt kBandPrompts[] = {
    {WavelengthBand::kShort, "Enter Short Wavelength (nm) ", "SHORT"},
    {WavelengthBand::kMiddle, "Enter Middle Wavelength (nm) ", "MIDDLE"},
    {WavelengthBand::kLong, "Enter Long Wavelength (nm) ", "LONG"},
};

void WriteValues(Ui& ui, const LensSystem& lens) {
  WriteMenuValues(ui, wavelengthsValueColumn,
                  {{kShortItem, Fixed(lens.wavelengths[0], kValueWidth, kValueDecimals)},
                   {kMiddleItem, Fixed(lens.wavelengths[1], kValueWidth, kValueDecimals)},
                   {kLongItem, Fixed(lens.wavelengths[2], kValueWidth, kValueDecimals)},
                   {kWeightsItem, "  " + BandWeightsText(lens.bandWeights)}});
}

// What a band's wavelength may be, the others as they are: within the range of the makers'
// formulas, and no shorter than the band below it nor longer than the one above.
std::string RefusalOf(const BandPrompt& band, const Wavelengths& wavelengths) {
  const int k = static_cast<int>(band.band);
  const double lo = k > 0 ? wavelengths[k - 1] : kMinFormulaWavelength;
  const double hi = k < 2 ? wavelengths[k + 1] : kMaxFormulaWavelength;
  return std::string("THE ") + band.word + " WAVELENGTH MUST BE FROM " +
         WavelengthText(lo, kValueDecimals) + " TO " + WavelengthText(hi, kValueDecimals) + " NM ";
}

void EnterWavelength(Session& session, const BandPrompt& band) {
  Ui& ui = session.ui;
  for (;;) {
    Prompt(ui, band.prompt);
    const std::optional<double> typed = EnterReal(ui);
    if (!typed) return;
    Wavelengths wavelengths = session.lens.wavelengths;
    wavelengths[static_cast<int>(band.band)] = *typed;
    if (SetWavelengths(session.lens, wavelengths)) {
      session.unsavedChanges = true;
      return;
    }
    Message(ui, RefusalOf(band, session.lens.wavelengths));
  }
}

// The three weights typed in turn, each asked again until it is 0 or more; Esc at any of
// them leaves all three as they were.
void EnterWeights(Session& session) {
  Ui& ui = session.ui;
  constexpr const char* kPrompts[3] = {"Enter Short Weight ", "Enter Middle Weight ",
                                       "Enter Long Weight "};
  for (;;) {
    BandWeights weights{};
    for (int b = 0; b < 3; ++b) {
      for (;;) {
        Prompt(ui, kPrompts[b]);
        const std::optional<double> typed = EnterReal(ui);
        if (!typed) return;
        if (*typed >= 0) {
          weights[b] = *typed;
          break;
        }
        Message(ui, "A WEIGHT IS 0 OR MORE ");
      }
    }
    if (SetBandWeights(session.lens, weights)) {
      session.unsavedChanges = true;
      return;
    }
    Message(ui, "ONE OF THE THREE WEIGHTS MUST BE MORE THAN 0 ");
  }
}

}  // namespace

void SystemWavelengths(Session& session) {
  Ui& ui = session.ui;
  int16_t choice = 1;
  for (;;) {
    ShowTitle(ui, "SYSTEM WAVELENGTHS");
    WriteValues(ui, session.lens);
    RunMenu(ui, wavelengthsMenuColumn, wavelengthsMenu, choice);
    switch (choice) {
      case kShortItem:
      case kMiddleItem:
      case kLongItem:
        EnterWavelength(session, kBandPrompts[choice - kShortItem]);
        break;
      case kFraunhoferItem:
        SetWavelengths(session.lens, kFraunhoferWavelengths);
        session.unsavedChanges = true;
        break;
      case kWeightsItem:
        EnterWeights(session);
        break;
      case kEqualWeightsItem:
        SetBandWeights(session.lens, kEqualWeights);
        session.unsavedChanges = true;
        break;
      default:
        return;
    }
  }
}

}  // namespace lumivane
