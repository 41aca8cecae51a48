#include "core/prescription/text_lines.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace lumivane {
namespace {

void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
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

std::string ExactNumber(double value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return "0";
  return std::string(buffer, end);
}

std::string ShortNumber(double value) {
  if (!std::isfinite(value)) return "(out of range)";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  return buffer;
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

}  // namespace lumivane
