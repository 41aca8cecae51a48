#pragma once
// Pieces the picture builders share: how F, d and C look in every picture, the caption of
// settings, and an axis over a fixed range.

#include <initializer_list>
#include <string>

#include "core/lens/lens_system.h"
#include "core/plot/picture.h"

namespace lumivane {

// One of the three wavelengths as the pictures show it: three colours and three marks, so that
// the curves stay apart in monochrome too, and the same in the ray fans, the LSA and the OPD fans.
struct BandStyle {
  WavelengthBand band;
  char line;          // the Fraunhofer letter
  double wavelength;  // nm
  ColourRole role;
  Mark mark;
  // "F 486.1 nm"
  std::string Label() const {
    return std::string(1, line) + ' ' + PlotNumber(wavelength, 1) + " nm";
  }
};
// F, d, C: the order of the bands (short, middle, long).
inline constexpr BandStyle kBandStyles[3] = {
    {WavelengthBand::kShort, 'F', kShortWavelength, ColourRole::kShort, Mark::kCross},
    {WavelengthBand::kMiddle, 'd', kMiddleWavelength, ColourRole::kMiddle, Mark::kPlus},
    {WavelengthBand::kLong, 'C', kLongWavelength, ColourRole::kLong, Mark::kCircle},
};
inline const BandStyle& StyleOf(WavelengthBand band) {
  for (const BandStyle& style : kBandStyles)
    if (style.band == band) return style;
  return kBandStyles[1];
}

// The caption: the non-empty parts joined by ", ".
inline std::string Caption(std::initializer_list<std::string> parts) {
  std::string caption;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!caption.empty()) caption += ", ";
    caption += part;
  }
  return caption;
}

// "1 ray failed", "4 rays failed"; empty for none.
inline std::string CountText(int count, const char* one, const char* many) {
  if (count <= 0) return "";
  return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

// A fixed range with a little room either side, so points on its ends stay clear of the frame;
// the ticks stay inside the range itself.
inline Axis PaddedAxis(const std::string& label, double lo, double hi, double pad = 0.03) {
  const double room = pad * (hi - lo);
  return {label, lo - room, hi + room, TicksWithin(lo, hi)};
}

}  // namespace lumivane
