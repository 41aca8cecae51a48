// The focus: where the exact and wave analyses take the image plane, as a shift from the
// paraxial image along the light.

#include <cmath>
#include <optional>
#include <string>

#include "core/paraxial/imaged_system.h"
#include "core/text/number_format.h"
#include "core/wave/focus.h"
#include "screens/exact/exact_screens.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

enum FocusItem { kShiftItem = 1, kWavefrontItem, kSpotItem, kParaxialItem, kQuitItem };

constexpr int kValueWidth = 13;
constexpr int kValueDecimals = 6;

// The best focus on axis, which the search keeps to: the wavefront at the middle wavelength on
// the wave-optics screens' default grid, the spot of the three wavelengths together.
constexpr int kWavefrontGrid = 64;
constexpr int kSpotGrid = 32;

void SetShift(Session& session, double shift) {
  if (shift != session.lens.focusShift) session.unsavedChanges = true;
  session.lens.focusShift = shift;
}

void EnterShift(Session& session) {
  Ui& ui = session.ui;
  for (;;) {
    Prompt(ui, "Enter Focus Shift (positive: away from the lens) ");
    const std::optional<double> typed = EnterReal(ui);
    if (!typed) return;
    if (std::fabs(*typed) < kInfinity) {
      SetShift(session, *typed);
      return;
    }
    Message(ui, "THE FOCUS SHIFT MUST BE SMALLER THAN 1.0E6 ");
  }
}

void FindBestFocus(Session& session, bool wavefront) {
  Ui& ui = session.ui;
  const ImagedSystem imaged = ImageSystem(session.lens);
  const ParaxialCheck aperture = CheckAperture(imaged.lens, imaged.stops);
  if (aperture.status != ParaxialStatus::kOk) {
    Message(ui, ParaxialProblemText(aperture));
    WaitForKey(ui);
    return;
  }
  BestFocus best;
  if (wavefront) {
    WaveSettings settings;
    settings.gridSize = kWavefrontGrid;
    best = BestWavefrontFocus(imaged, settings, kMiddleBand);
  } else {
    best = BestSpotFocus(imaged, 0, kAllBands, kSpotGrid);
  }
  if (!best.found) {
    Message(ui, "NO BEST FOCUS: THE RAYS ON AXIS COULD NOT BE TRACED");
    WaitForKey(ui);
    return;
  }
  SetShift(session, best.shift);
  Message(ui, wavefront ? "RMS WAVEFRONT ERROR THERE " + Fixed(best.value, 1, 6) + " WAVES"
                        : "RMS SPOT RADIUS THERE " + Fixed(best.value, 1, 6));
  WaitForKey(ui);
}

}  // namespace

void FocusScreen(Session& session) {
  Ui& ui = session.ui;
  int16_t choice = 1;
  for (;;) {
    ShowTitle(ui, "FOCUS");
    WriteMenuValues(ui, focusValueColumn,
                    {{kShiftItem, Fixed(session.lens.focusShift, kValueWidth, kValueDecimals)}});
    RunMenu(ui, focusMenuColumn, focusMenu, choice);
    switch (choice) {
      case kShiftItem:
        EnterShift(session);
        break;
      case kWavefrontItem:
        FindBestFocus(session, true);
        break;
      case kSpotItem:
        FindBestFocus(session, false);
        break;
      case kParaxialItem:
        SetShift(session, 0);
        break;
      default:
        return;
    }
  }
}

}  // namespace lumivane
