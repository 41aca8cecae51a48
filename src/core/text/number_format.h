#pragma once
// The one number formatter of the program, for screen and printer alike.
//
// A value that is not finite is never written as "inf" or "nan": it is the word INFINITY
// (with a sign when negative) or UNDEFINED, right-aligned in the same width.  A negative zero is
// written as zero, as the six-byte real of the system files has none.

#include <string>

namespace lumivane {

// Numbers written side by side in a table must never run into each other.  A number that fits
// its field is written as it is; one that does not is narrowed so that it stays within its width
// with at least one blank before it: first with fewer decimals, then, when even no decimals are
// too many, in scientific form with as many digits as the width leaves.

// Fixed point, right-aligned in `width` columns with `decimals` decimals, narrowed as above when
// too wide.  A width of 1 (or less) asks for as many columns as the number needs: it is then
// written whole.
std::string Fixed(double value, int width, int decimals);

// Scientific form with max(2, width - 6) significant digits: a blank or "-", one digit, a point,
// the other digits, "E", the exponent sign and two exponent digits.  Without a width it is the
// 17-column form " 1.0000000000E+00".  A width below 8 still gets the two digits (eight
// columns); a three-digit exponent costs a digit, so that the number stays within the larger of
// the width and eight columns with a blank before it.
std::string Scientific(double value, int width = 17);

// An integer right-aligned in at least `width` columns.
std::string Integer(long long value, int width = 1);

// A lens value: 13 columns, 6 decimals.
inline std::string LensValue(double value) { return Fixed(value, 13, 6); }

// What a 13-column field shows for an infinite separation or position.
inline constexpr const char* kInfinityField = "     INFINITY";

// The 13-column cell of a distance: the word INFINITY when `infinite`, else the lens value.
std::string DistanceField(double value, bool infinite);
// The same with infinity decided by the value itself: a magnitude of 1.0E6 or more.
std::string DistanceField(double value);

}  // namespace lumivane
