#pragma once
// What the exact ray screens keep while the exact menu is open: the imaged system (lens,
// image and pupil) found on entry, the
// ray of the single-ray screens (its entry 0 the typed start) and the values typed on the
// screens.  Each screen
// sets its own starting values when it is entered.

#include <cstdint>
#include <string_view>

#include "core/exact/exact_analyses.h"
#include "core/exact/exact_trace.h"
#include "core/paraxial/imaged_system.h"

namespace lumivane {

// The wavelength labels shown beside the menu items.
inline constexpr std::string_view kShortLabel = "        short";
inline constexpr std::string_view kMiddleLabel = "       middle";
inline constexpr std::string_view kLongLabel = "         long";

inline constexpr std::string_view kTangentialLabel = "   tangential";
inline constexpr std::string_view kSagittalLabel = "     sagittal";

struct ExactState {
  int16_t exactMenuChoice = 1;
  ImagedSystem imaged;  // of the session's lens, on entry to the exact menu
  ExactRay ray;

  double relPupilHeight = 1;  // h, a fraction of the entrance pupil radius
  double pupilAngle = 0;      // theta, radians from +y towards +x
  double absFieldAngle = 0;   // w, radians
  double relObjectSize = 0;   // f, a fraction of the object height or field
  char wavelengthLetter = 'm';
  std::string_view wavelengthLabel = kMiddleLabel;
  char fanDirection = 't';
  std::string_view fanLabel = kTangentialLabel;
  int ringCount = 4;
};

}  // namespace lumivane
