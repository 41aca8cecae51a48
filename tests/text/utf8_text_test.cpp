// Text from outside the program: strict UTF-8 against the Unicode standard's definition, the
// characters XML allows, and control characters made visible.

#include "core/text/utf8_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lumivane {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int k = 0; k < times; ++k) out += text;
  return out;
}

// Well-formed UTF-8 by its definition rather than by table 3-7: each sequence has the length
// its lead byte announces, continuation bytes only, and decodes to a scalar value (no
// surrogate, at most U+10FFFF) that needs all of its bytes (no overlong form).
bool WellFormed(const std::string& text) {
  for (size_t k = 0; k < text.size();) {
    const auto lead = static_cast<unsigned char>(text[k]);
    const size_t length = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 0;
    if (length == 0 || k + length > text.size()) return false;
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t j = 1; j < length; ++j) {
      const auto byte = static_cast<unsigned char>(text[k + j]);
      if ((byte >> 6) != 0x2) return false;
      code = (code << 6) | (byte & 0x3F);
    }
    const size_t shortest = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    if (shortest != length || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
    k += length;
  }
  return true;
}

TEST(ValidUtf8, ReplacesEachMaximalPartOfABadSequence) {
  const struct {
    const char* name;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"ASCII", "cooke-triplet.lens", "cooke-triplet.lens"},
      {"two bytes", "\xC3\xA9", "\xC3\xA9"},
      {"three bytes", "\xE2\x82\xAC", "\xE2\x82\xAC"},
      {"four bytes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"the last code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"a non-character is a character", "\xEF\xBF\xBE", "\xEF\xBF\xBE"},
      {"surrogate", "\xED\xA0\x80", Repeated(kFffd, 3)},
      {"last surrogate", "\xED\xBF\xBF", Repeated(kFffd, 3)},
      {"above U+10FFFF", "\xF4\x90\x80\x80", Repeated(kFffd, 4)},
      {"overlong three bytes", "\xE0\x80\xAF", Repeated(kFffd, 3)},
      {"overlong two bytes", "\xC0\xAF", Repeated(kFffd, 2)},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", Repeated(kFffd, 4)},
      {"no lead F5", "\xF5\x80\x80\x80", Repeated(kFffd, 4)},
      {"stray continuation", "a\x80z", "a" + kFffd + "z"},
      {"byte FF", "\xFF", kFffd},
      {"cut at the end", "a\xE2\x82", "a" + kFffd},
      {"cut before a letter",
       "\xE2\x82"
       "A",
       kFffd + "A"},
      {"lead before a dot", "bad\xff\xc3.lens", "bad" + Repeated(kFffd, 2) + ".lens"},
      {"cut four-byte sequence",
       "\xF0\x9F\x98"
       "x",
       kFffd + "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ValidUtf8(c.bytes), c.expected);
    EXPECT_TRUE(WellFormed(ValidUtf8(c.bytes)));
  }
}

// Every sequence of up to three bytes, and four-byte sequences around every boundary of the
// second to fourth byte: a text is left as it is exactly when it is well-formed, and what comes
// out is always well-formed.
TEST(ValidUtf8, AgreesWithTheDefinitionOnEveryShortSequence) {
  auto check = [](const std::string& bytes) {
    const std::string valid = ValidUtf8(bytes);
    if (WellFormed(bytes) != (valid == bytes) || !WellFormed(valid)) {
      ADD_FAILURE() << "bytes " << testing::PrintToString(bytes);
      return false;
    }
    return true;
  };
  for (int a = 0; a < 256; ++a) {
    if (!check(std::string(1, static_cast<char>(a)))) return;
    for (int b = 0; b < 256; ++b) {
      std::string two{static_cast<char>(a), static_cast<char>(b)};
      if (!check(two)) return;
      if (a < 0xC0) continue;  // no lead byte: the pair above has settled it
      for (int c = 0; c < 256; ++c)
        if (!check(two + static_cast<char>(c))) return;
    }
  }
  const int edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
  for (int a = 0xF0; a < 0x100; ++a)
    for (int b : edges)
      for (int c : edges)
        for (int d : edges)
          if (!check({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                      static_cast<char>(d)}))
            return;
}

// What a head of a longer file may end with: a text that is well-formed but for its last one to
// three bytes, which some continuation bytes would make one character.  The validity ranges of
// the continuation bytes are intervals, so trying their edges tries every case.
bool WellFormedButForACutEnd(const std::string& text) {
  if (WellFormed(text)) return true;
  const unsigned char edges[] = {0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF};
  for (size_t cut = 1; cut <= 3 && cut <= text.size(); ++cut) {
    const std::string head = text.substr(0, text.size() - cut);
    if (!WellFormed(head)) continue;
    std::vector<std::string> completions = {text.substr(head.size())};
    for (size_t added = 0; added < 4 - cut; ++added) {
      std::vector<std::string> longer;
      for (const std::string& tail : completions) {
        if (WellFormed(tail)) return true;
        for (const unsigned char byte : edges) longer.push_back(tail + static_cast<char>(byte));
      }
      completions = longer;
    }
    for (const std::string& tail : completions)
      if (WellFormed(tail)) return true;
  }
  return false;
}

// The check a lens-file reader makes of the bytes it read, whole or only their head.
TEST(IsWellFormedUtf8, AgreesWithTheDefinitionWholeAndCutAtTheEnd) {
  auto check = [](const std::string& bytes) {
    if (IsWellFormedUtf8(bytes) != WellFormed(bytes) ||
        IsWellFormedUtf8(bytes, true) != WellFormedButForACutEnd(bytes)) {
      ADD_FAILURE() << "bytes " << testing::PrintToString(bytes);
      return false;
    }
    return true;
  };
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      if (!check({static_cast<char>(a), static_cast<char>(b)})) return;
      if (!check({'x', static_cast<char>(a), static_cast<char>(b)})) return;
    }
  }
  const std::string cases[] = {
      "lens \xE2\x82",         // a euro sign cut after two bytes: a head, not a whole text
      "lens \xF0\x9F\x98",     // four bytes cut after three
      "\xEF\xBF\xBD ok",       // a replacement character written in the file is a character
      "\xED\xA0\x80",          // a surrogate, whole or cut
      "\xED\xA0",              // the head of a surrogate, which nothing completes
      "\xF4\x90\x80",          // the head of a code point above U+10FFFF
      "\xE0\x80\xAF",          // overlong
      "\xE2\x82\xAC\xE2\x82",  // a whole character, then one cut
  };
  for (const std::string& bytes : cases) check(bytes);
}

TEST(IsXmlCharacter, FollowsTheCharProductionOfXml10) {
  const struct {
    char32_t character;
    bool allowed;
  } cases[] = {
      {0x0, false},      {0x8, false},    {0x9, true},     {0xA, true},     {0xB, false},
      {0xC, false},      {0xD, true},     {0x1F, false},   {0x20, true},    {0x7F, true},
      {0x85, true},      {0xD7FF, true},  {0xD800, false}, {0xDFFF, false}, {0xE000, true},
      {0xFFFD, true},    {0xFFFE, false}, {0xFFFF, false}, {0x10000, true}, {0x10FFFF, true},
      {0x110000, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsXmlCharacter(c.character), c.allowed) << std::hex << uint32_t{c.character};
}

TEST(EscapeControls, WritesEveryControlCharacterVisiblyAndUnambiguously) {
  const struct {
    const char* name;
    std::string text;
    std::string expected;
  } cases[] = {
      {"plain", "triplet.lens", "triplet.lens"},
      {"line feed", "a\nb", "a\\nb"},
      {"carriage return", "a\rb", "a\\rb"},
      {"tab", "a\tb", "a\\tb"},
      {"escape sequence", "\x1b[2Jx", "\\x1b[2Jx"},
      {"NUL-like C0", std::string("a\x01", 2) + "b", "a\\x01b"},
      {"DEL", "a\x7f", "a\\x7f"},
      {"C1 CSI",
       "a\xC2\x9B"
       "31m",
       "a\\x9b31m"},
      {"C1 NEL", "\xC2\x85", "\\x85"},
      {"no-break space is no control", "\xC2\xA0", "\xC2\xA0"},
      {"a backslash and n", "a\\nb", "a\\\\nb"},
      {"letters", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"no UTF-8", "a\xFF", "a" + kFffd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EscapeControls(c.text), c.expected);
  }
  // Whatever the bytes, what comes out is well-formed and holds no control character at all.
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const std::string out =
          EscapeControls(std::string{static_cast<char>(a), static_cast<char>(b)});
      ASSERT_TRUE(WellFormed(out)) << a << " " << b;
      for (size_t at = 0; at < out.size();) {
        const char32_t character = NextCharacter(out, at);
        ASSERT_FALSE(character < 0x20 || (character >= 0x7F && character <= 0x9F)) << a << " " << b;
      }
    }
  }
}

}  // namespace
}  // namespace lumivane
