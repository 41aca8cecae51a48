#include "core/prescription/text_lines.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "core/files/real6.h"
#include "core/glass/dispersion.h"
#include "core/lens/surface_shape.h"
#include "core/text/utf8_text.h"

namespace lumivane {
namespace {

constexpr long double kDegree = std::numbers::pi_v<long double> / 180;
// Only a radius (or an angle) read to more digits than a double holds can give every curvature
// (or tangent): in double precision one curvature in seven is the reciprocal of no double.
static_assert(std::numeric_limits<long double>::digits > std::numeric_limits<double>::digits,
              "the lens-file readers need an extended precision wider than double");

// `value` rounded to `digits` significant digits, written as the shortest texts are (fixed
// or scientific, whichever is shorter, fixed on a tie): 20, not 2e+01.
std::string Format(long double value, int digits) {
  char buffer[80];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                          std::chars_format::scientific, digits - 1);
  if (error != std::errc()) return "0";
  const std::string_view text(buffer, end);
  const size_t e = text.find('e');
  const int exponent = std::stoi(std::string(text.substr(e + 1)));
  const bool negative = text.front() == '-';
  std::string mantissa;  // the significant digits
  for (char c : text.substr(0, e))
    if (std::isdigit(static_cast<unsigned char>(c))) mantissa += c;
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
  const int count = static_cast<int>(mantissa.size());
  std::string fixed;
  if (exponent < 0)
    fixed = "0." + std::string(-exponent - 1, '0') + mantissa;
  else if (count <= exponent + 1)
    fixed = mantissa + std::string(exponent + 1 - count, '0');
  else
    fixed = mantissa.substr(0, exponent + 1) + "." + mantissa.substr(exponent + 1);
  std::string scientific = mantissa.substr(0, 1);
  if (count > 1) scientific += "." + mantissa.substr(1);
  scientific += exponent < 0 ? "e-" : "e+";
  if (std::abs(exponent) < 10) scientific += '0';
  scientific += std::to_string(std::abs(exponent));
  const std::string& shorter = scientific.size() < fixed.size() ? scientific : fixed;
  return (negative ? "-" : "") + shorter;
}

// The shortest text that `accepts`: `exact` (the number the reader should ideally see) rounded
// to one, two, ... significant digits.  Where a reader's conversion is steep or the value need
// only come back as a six-byte real, the nearest rounding can fall just outside what gives the
// value back while the next text up or down is inside: those are tried too.  Every value has a
// text of full extended precision that gives it back, so the search ends there at the latest.
template <class Accepts>
std::string ShortestText(long double exact, Accepts accepts) {
  constexpr int kAllDigits = std::numeric_limits<long double>::max_digits10;
  // Beyond this many digits the steps below are lost in the rounding of extended precision.
  constexpr int kStepDigits = std::numeric_limits<long double>::digits10;
  std::string nearest;
  for (int digits = 1; digits <= kAllDigits; ++digits) {
    nearest = Format(exact, digits);
    if (accepts(nearest)) return nearest;
    const std::optional<long double> rounded = ParseExtendedNumber(nearest);
    if (digits > kStepDigits || !rounded || *rounded == 0) continue;
    const long double step =
        std::pow(10.0L, std::floor(std::log10(std::fabs(*rounded))) - digits + 1);
    for (const long double next : {*rounded - step, *rounded + step}) {
      const std::string text = Format(next, digits);
      if (accepts(text)) return text;
    }
  }
  return nearest;
}

DecodedText DecodeUtf16(std::span<const uint8_t> bytes, bool littleEndian) {
  DecodedText result;
  auto unit = [&](size_t k) -> uint32_t {
    const uint32_t a = bytes[2 * k], b = bytes[2 * k + 1];
    return littleEndian ? a | (b << 8) : (a << 8) | b;
  };
  const size_t units = bytes.size() / 2;
  for (size_t k = 0; k < units; ++k) {
    uint32_t code = unit(k);
    if (code >= 0xD800 && code < 0xDC00) {
      if (k + 1 >= units) {
        result.error = "the file ends in the middle of a character";
        return result;
      }
      if (unit(k + 1) < 0xDC00 || unit(k + 1) >= 0xE000) {
        result.error = "the file holds a broken UTF-16 character";
        return result;
      }
      code = 0x10000 + ((code - 0xD800) << 10) + (unit(k + 1) - 0xDC00);
      ++k;
    } else if (code >= 0xDC00 && code < 0xE000) {
      result.error = "the file holds a broken UTF-16 character";
      return result;
    }
    AppendUtf8(result.text, code);
  }
  if (bytes.size() % 2 != 0) result.error = "the file ends in the middle of a character";
  return result;
}

}  // namespace

DecodedText DecodeTextFile(std::span<const uint8_t> bytes) {
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
    return DecodeUtf16(bytes.subspan(2), true);
  if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
    return DecodeUtf16(bytes.subspan(2), false);
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
    bytes = bytes.subspan(3);
  // UTF-16 without a byte-order mark: an ASCII character leaves a zero byte beside it.
  else if (bytes.size() >= 2 && bytes[0] != 0 && bytes[1] == 0)
    return DecodeUtf16(bytes, true);
  else if (bytes.size() >= 2 && bytes[0] == 0 && bytes[1] != 0)
    return DecodeUtf16(bytes, false);
  DecodedText result;
  result.text.assign(bytes.begin(), bytes.end());
  if (result.text.find('\0') != std::string::npos) {
    result.text.clear();
    result.error = "the file is not text";
  }
  return result;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t k = 0;
  while (k < line.size()) {
    while (k < line.size() && std::isspace(static_cast<unsigned char>(line[k]))) ++k;
    const size_t start = k;
    while (k < line.size() && !std::isspace(static_cast<unsigned char>(line[k]))) ++k;
    if (k > start) words.push_back(line.substr(start, k - start));
  }
  return words;
}

std::optional<double> ParseNumber(std::string_view word) {
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  double value = 0;
  const char* end = word.data() + word.size();
  const auto [stop, error] = std::from_chars(word.data(), end, value);
  if (word.empty() || error != std::errc() || stop != end || !std::isfinite(value))
    return std::nullopt;
  // from_chars also takes "inf" and "nan"; those were refused above as not finite.
  return value;
}

std::optional<long double> ParseExtendedNumber(std::string_view word) {
  if (!ParseNumber(word)) return std::nullopt;
  if (word.front() == '+') word.remove_prefix(1);
  long double value = 0;
  const auto [stop, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc()) return std::nullopt;
  return value;
}

double CurvatureOfRadius(long double radius) { return static_cast<double>(1 / radius); }

double TangentOfDegrees(long double degrees) {
  return static_cast<double>(std::tan(degrees * kDegree));
}

std::string ExactNumber(double value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return "0";
  return std::string(buffer, end);
}

bool GivesBack(double read, double value, Fidelity fidelity) {
  if (fidelity == Fidelity::kSameSixByteReal && IsReal6(value))
    return EncodeReal6(read) == EncodeReal6(value);
  return read == value;
}

std::string NumberText(double value, Fidelity fidelity) {
  if (fidelity == Fidelity::kSameDouble || !IsReal6(value)) return ExactNumber(value);
  return ShortestText(value, [&](std::string_view text) {
    const std::optional<double> read = ParseNumber(text);
    return read && GivesBack(*read, value, fidelity);
  });
}

std::string ReciprocalText(double value, Fidelity fidelity) {
  return ShortestText(1 / static_cast<long double>(value), [&](std::string_view text) {
    const std::optional<long double> read = ParseExtendedNumber(text);
    return read && GivesBack(CurvatureOfRadius(*read), value, fidelity);
  });
}

std::string DegreesText(double tangent, Fidelity fidelity) {
  return ShortestText(std::atan(static_cast<long double>(tangent)) / kDegree,
                      [&](std::string_view text) {
                        const std::optional<long double> read = ParseExtendedNumber(text);
                        return read && GivesBack(TangentOfDegrees(*read), tangent, fidelity);
                      });
}

std::string ShortNumber(double value) {
  if (!std::isfinite(value)) return "(out of range)";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  return buffer;
}

double NanometresOfMicrometres(long double micrometres) {
  return static_cast<double>(micrometres * 1000);
}

std::string MicrometresText(double nanometres, bool (*reads)(std::string_view, double)) {
  return ShortestText(static_cast<long double>(nanometres) / 1000,
                      [&](std::string_view text) { return reads(text, nanometres); });
}

bool EqualMedia(const LensSystem& lens, int i) { return lens.nMiddle[i - 1] == lens.nMiddle[i]; }

double WidestOpening(const LensSystem& lens, int i) {
  if (EqualMedia(lens, i)) return std::numeric_limits<double>::infinity();
  // A conic reaches as far as its sag is defined: a paraboloid or hyperboloid every height.
  if (IsAspheric(lens, i)) return ConicReach(lens.curv[i], lens.conic[i]);
  if (lens.curv[i] == 0) return std::numeric_limits<double>::infinity();
  return 1 / std::fabs(lens.curv[i]);
}

bool BeyondHemisphere(const LensSystem& lens, int i) {
  // 1/|curv| of a typed radius may come out a unit in the last place under it.
  constexpr double kRounding = 1e-12;
  return lens.clrad[i] > WidestOpening(lens, i) * (1 + kRounding);
}

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (std::toupper(static_cast<unsigned char>(a[k])) !=
        std::toupper(static_cast<unsigned char>(b[k])))
      return false;
  }
  return true;
}

std::optional<std::string> ValueOutOfRange(const LensSystem& lens) {
  for (int i = 0; i <= lens.lastSurface + 1; ++i) {
    for (double value :
         {lens.curv[i], lens.separation[i], lens.clrad[i], lens.nd[i], lens.abbe[i]}) {
      if (!std::isfinite(value))
        return "surface " + std::to_string(i) + " holds a value out of range";
    }
  }
  return std::nullopt;
}

std::optional<std::string> WavelengthsOutOfRange(const LensSystem& lens) {
  if (ValidWavelengths(lens.wavelengths)) return std::nullopt;
  return "the wavelengths " + ShortNumber(lens.wavelengths[0]) + ", " +
         ShortNumber(lens.wavelengths[1]) + " and " + ShortNumber(lens.wavelengths[2]) +
         " nm are not short, middle and long within " + ShortNumber(kMinFormulaWavelength) +
         " to " + ShortNumber(kMaxFormulaWavelength) + " nm";
}

}  // namespace lumivane
