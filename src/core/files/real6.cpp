#include "core/files/real6.h"

#include <cmath>

namespace lumivane {

namespace {

constexpr int kBias = 129;
constexpr int kFractionBits = 39;
constexpr uint64_t kHiddenBit = uint64_t{1} << kFractionBits;

}  // namespace

std::optional<Real6Bytes> EncodeReal6(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  Real6Bytes bytes{};
  if (value == 0.0) return bytes;
  const bool negative = std::signbit(value);
  int exponent2 = 0;
  // |value| = m * 2^exponent2 with m in [0.5, 1): the 40-bit significand is m * 2^40.
  const double m = std::frexp(std::fabs(value), &exponent2);
  const double scaled = std::ldexp(m, kFractionBits + 1);  // exact: only the exponent moves
  uint64_t significand = static_cast<uint64_t>(scaled);
  const double rest = scaled - static_cast<double>(significand);  // exact, in [0, 1)
  if (rest > 0.5 || (rest == 0.5 && (significand & 1) != 0)) ++significand;
  if (significand == 2 * kHiddenBit) {  // rounded up to the next power of two
    significand = kHiddenBit;
    ++exponent2;
  }
  // The value is 1.f * 2^(exponent2 - 1), so the stored exponent is exponent2 - 1 + bias.
  const int exponent = exponent2 - 1 + kBias;
  if (exponent > 255) return std::nullopt;
  if (exponent < 1) {
    // Below the smallest magnitude: the nearest of 0 and the smallest.
    if (std::fabs(value) < kSmallestReal6 / 2) return bytes;
    significand = kHiddenBit;
    bytes[0] = 1;
  } else {
    bytes[0] = static_cast<uint8_t>(exponent);
  }
  const uint64_t fraction = significand - kHiddenBit;
  for (int k = 0; k < 5; ++k) bytes[1 + k] = static_cast<uint8_t>(fraction >> (8 * k));
  bytes[5] = static_cast<uint8_t>((bytes[5] & 0x7F) | (negative ? 0x80 : 0x00));
  return bytes;
}

double DecodeReal6(const Real6Bytes& bytes) {
  if (bytes[0] == 0) return 0.0;
  uint64_t fraction = bytes[5] & 0x7F;
  for (int k = 3; k >= 0; --k) fraction = (fraction << 8) | bytes[1 + k];
  const double magnitude =
      std::ldexp(static_cast<double>(kHiddenBit + fraction), bytes[0] - kBias - kFractionBits);
  return (bytes[5] & 0x80) != 0 ? -magnitude : magnitude;
}

bool IsReal6(double value) {
  const std::optional<Real6Bytes> bytes = EncodeReal6(value);
  return bytes && DecodeReal6(*bytes) == value;
}

}  // namespace lumivane
