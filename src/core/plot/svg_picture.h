#pragma once
// Any picture as an SVG document: white background, grey grid, the curves in the colours of
// their roles with dashes and marks that keep them apart in monochrome, and every text as a
// real <text> element, so the file stays searchable.  The output depends on nothing but the
// picture (no ids drawn at random, numbers written the same way in every locale).

#include <string>
#include <string_view>

#include "core/plot/picture.h"

namespace lumivane {

// The size of the picture in pixels.  Height 0: 560, or for an equal-scale picture the height
// its shape needs at that width, within 300 to 700.
struct SvgSize {
  int width = 800;
  int height = 0;
};

std::string RenderSvg(const Picture& picture, SvgSize size = {});

// Text, whatever its bytes, as the character data or attribute value of an XML document: the
// five characters XML reserves written as entities, a carriage return as a character reference,
// and every byte sequence that is no UTF-8 character and every character that XML 1.0 does not
// allow (the control characters but tab and line end, U+FFFE, U+FFFF) written as U+FFFD.
std::string EscapeXml(std::string_view text);

}  // namespace lumivane
