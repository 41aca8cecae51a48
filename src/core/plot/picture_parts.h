#pragma once
// Pieces the picture builders share: how the three wavelengths look in every picture, the
// caption of settings, and an axis over a fixed range.

#include <initializer_list>
#include <string>

#include "core/lens/band_words.h"
#include "core/lens/lens_system.h"
#include "core/plot/picture.h"

namespace lumivane {

// One of the three wavelengths as the pictures show it: three colours and three marks, so that
// the curves stay apart in monochrome too, and the same in the ray fans, the LSA and the OPD fans.
struct BandStyle {
  WavelengthBand band;
  ColourRole role;
  Mark mark;
  // The band at the system's wavelengths: "F 486.1 nm", "550.0 nm".
  std::string Label(const Wavelengths& wavelengths) const {
    return BandWithWavelength(wavelengths, band, 1);
  }
};
// The order of the bands: short, middle, long.
inline constexpr BandStyle kBandStyles[3] = {
    {WavelengthBand::kShort, ColourRole::kShort, Mark::kCross},
    {WavelengthBand::kMiddle, ColourRole::kMiddle, Mark::kPlus},
    {WavelengthBand::kLong, ColourRole::kLong, Mark::kCircle},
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
