#include "ui/format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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

}  // namespace

std::string Fixed(double value, int width, int decimals) {
  if (!std::isfinite(value)) return RightAligned(NonFiniteWord(value), width);
  if (value == 0) value = 0.0;  // no negative zero
  decimals = std::clamp(decimals, 0, 30);
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return RightAligned(buffer, width);
}

std::string Scientific(double value, int width) {
  const int digits = std::max(2, width - 6);
  if (!std::isfinite(value)) return RightAligned(NonFiniteWord(value), width);
  if (value == 0) value = 0.0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*E", digits - 1, value);
  std::string text = buffer;
  if (text[0] != '-') text.insert(0, 1, ' ');
  return RightAligned(text, width);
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
