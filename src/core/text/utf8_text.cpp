#include "core/text/utf8_text.h"

namespace lumivane {
namespace {

bool Continuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF) {
  return byte >= low && byte <= high;
}

}  // namespace

char32_t NextCharacter(std::string_view text, size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  // The length of the sequence and the range of its second byte, which is where overlong
  // forms (E0 80..9F, F0 80..8F), surrogates (ED A0..BF) and code points beyond U+10FFFF
  // (F4 90..BF) are told apart from characters.
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  char32_t character = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    character = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    character = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    character = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return kReplacementCharacter;  // a continuation byte, C0, C1 or F5..FF: never a lead
  }
  for (size_t k = 1; k < length; ++k) {
    // A byte that does not continue the sequence ends it, and begins the next one.
    if (at >= text.size()) return kReplacementCharacter;
    const auto byte = static_cast<unsigned char>(text[at]);
    if (k == 1 ? !Continuation(byte, low, high) : !Continuation(byte)) return kReplacementCharacter;
    character = (character << 6) | (byte & 0x3F);
    ++at;
  }
  return character;
}

void AppendUtf8(std::string& out, char32_t character) {
  if (character < 0x80) {
    out += static_cast<char>(character);
  } else if (character < 0x800) {
    out += static_cast<char>(0xC0 | (character >> 6));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    out += static_cast<char>(0xE0 | (character >> 12));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (character >> 18));
    out += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  }
}

bool IsWellFormedUtf8(std::string_view text, bool cutAtEnd) {
  constexpr std::string_view kEncodedReplacement = "\xEF\xBF\xBD";
  for (size_t at = 0; at < text.size();) {
    const size_t start = at;
    if (NextCharacter(text, at) != kReplacementCharacter ||
        text.substr(start, at - start) == kEncodedReplacement)
      continue;
    // NextCharacter stops at the byte that breaks a sequence; it reaches the end only when the
    // text ends inside a sequence that began well (a lone byte there must be a lead byte).
    const auto lead = static_cast<unsigned char>(text[start]);
    return cutAtEnd && at == text.size() && (at - start > 1 || (lead >= 0xC2 && lead <= 0xF4));
  }
  return true;
}

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) AppendUtf8(out, NextCharacter(text, at));
  return out;
}

bool IsXmlCharacter(char32_t character) {
  return character == 0x9 || character == 0xA || character == 0xD ||
         (character >= 0x20 && character <= 0xD7FF) ||
         (character >= 0xE000 && character <= 0xFFFD) ||
         (character >= 0x10000 && character <= 0x10FFFF);
}

std::string EscapeControls(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const char32_t character = NextCharacter(text, at);
    if (character == '\\') {
      out += "\\\\";
    } else if (character == '\t') {
      out += "\\t";
    } else if (character == '\n') {
      out += "\\n";
    } else if (character == '\r') {
      out += "\\r";
    } else if (character < 0x20 || (character >= 0x7F && character <= 0x9F)) {
      out += "\\x";
      out += kHex[character >> 4];
      out += kHex[character & 0xF];
    } else {
      AppendUtf8(out, character);
    }
  }
  return out;
}

}  // namespace lumivane
