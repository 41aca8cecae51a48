#pragma once
// The six-byte real of the system files: an 8-bit exponent with bias 129 (0 means the value 0),
// a 39-bit fraction below a hidden leading 1, and a sign bit, stored as
//   byte 0: exponent;  bytes 1..4: fraction bits 0..31;  byte 5: fraction bits 32..38, sign.
// Lens values live in memory as double; this is the only place they meet the six-byte form.

#include <array>
#include <cstdint>
#include <optional>

namespace lumivane {

using Real6Bytes = std::array<uint8_t, 6>;

// The largest magnitude a six-byte real holds, (2 - 2^-39) * 2^126, about 1.7E38.
inline constexpr double kLargestReal6 = 0x1.fffffffffep+126;
// The smallest non-zero magnitude, 2^-128, about 2.9E-39.
inline constexpr double kSmallestReal6 = 0x1p-128;

// The six bytes of `value`, rounded to the nearest 39-bit fraction (ties to even).  Magnitudes
// below half the smallest become 0 (all bytes zero, also for -0); from half the smallest up to
// the smallest they become the smallest, with their sign.  A value that is not finite or that
// rounds beyond the largest magnitude cannot be held: the answer is then empty.
std::optional<Real6Bytes> EncodeReal6(double value);

// The exact value of six bytes; every six-byte real is a double without rounding.
double DecodeReal6(const Real6Bytes& bytes);

// Whether `value` is exactly a six-byte real, as every value read from a system file is.
bool IsReal6(double value);

}  // namespace lumivane
