#include "core/text/number_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/lens/lens_system.h"

namespace lumivane {
namespace {

std::string RightAligned(std::string_view text, int width) {
  std::string out;
  if (static_cast<int>(text.size()) < width) out.assign(width - text.size(), ' ');
  out += text;
  return out;
}

// The word a non-finite value shows.
std::string_view NonFiniteWord(double value) {
  if (std::isnan(value)) return "UNDEFINED";
  return value < 0 ? "-INFINITY" : "INFINITY";
}

// The most significant digits a narrowed number shows: every one of them is a true digit of the
// double.
constexpr int kMostDigits = 15;
// The columns of the scientific form besides its digits: sign or blank, point, "E", the
// exponent's sign and two digits.
constexpr int kScientificFrame = 6;

// The shortest scientific form with at most `digits` significant digits whose text, with one
// blank before it, fits in `width` columns; the one-digit form when none fits.
std::string NarrowScientific(double value, int width, int digits) {
  char buffer[64];
  for (int d = std::min(digits, kMostDigits); d >= 1; --d) {
    std::snprintf(buffer, sizeof buffer, "%.*E", d - 1, value);
    if (static_cast<int>(std::strlen(buffer)) < width) return RightAligned(buffer, width);
  }
  return std::string(" ") + buffer;  // no room even for one digit: as narrow as it gets
}

}  // namespace

std::string Fixed(double value, int width, int decimals) {
  if (!std::isfinite(value)) return RightAligned(NonFiniteWord(value), width);
  if (value == 0) value = 0.0;  // no negative zero
  decimals = std::clamp(decimals, 0, 30);
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  if (width <= 1 || static_cast<int>(std::strlen(buffer)) <= width) {
    return RightAligned(buffer, width);
  }
  // Too wide: fewer decimals, keeping a blank before the number so that it cannot run into the
  // column to its left; then the scientific form.
  for (int d = decimals - 1; d >= 0; --d) {
    std::snprintf(buffer, sizeof buffer, "%.*f", d, value);
    if (static_cast<int>(std::strlen(buffer)) < width) return RightAligned(buffer, width);
  }
  return NarrowScientific(value, width, kMostDigits);
}

std::string Scientific(double value, int width) {
  const int digits = std::max(2, width - 6);
  if (!std::isfinite(value)) return RightAligned(NonFiniteWord(value), width);
  if (value == 0) value = 0.0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*E", digits - 1, value);
  std::string text = buffer;
  if (text[0] != '-') text.insert(0, 1, ' ');
  // The field is the width asked for, or the two-digit form's own eight columns.
  const int field = std::max(width, 2 + kScientificFrame);
  if (static_cast<int>(text.size()) <= field) return RightAligned(text, width);
  // A three-digit exponent: one digit fewer, and a blank before the sign.
  return NarrowScientific(value, field, digits - 1);
}

std::string Integer(long long value, int width) {
  return RightAligned(std::to_string(value), width);
}

std::string DistanceField(double value, bool infinite) {
  return infinite ? std::string(kInfinityField) : LensValue(value);
}

std::string DistanceField(double value) {
  return DistanceField(value, std::fabs(value) >= kInfinity);  // NaN stays UNDEFINED
}

}  // namespace lumivane
