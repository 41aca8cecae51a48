#pragma once
// Text that comes from outside the program (a file name can hold any bytes but '/' and NUL)
// made fit for what the program writes: read as UTF-8 strictly, with what is no character
// replaced, and control characters written so that they can be seen.

#include <cstddef>
#include <string>
#include <string_view>

namespace lumivane {

// U+FFFD REPLACEMENT CHARACTER, what stands for bytes that are no character.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The character that starts at byte `at` of `text`; `at` moves past it.  Only the well-formed
// sequences of the Unicode standard (its table 3-7) are characters: a stray continuation byte,
// a sequence cut short, an overlong form (C0 AF, E0 80 AF), a surrogate (ED A0 80) and anything
// above U+10FFFF (F4 90 80 80) read as U+FFFD, one for each maximal part of the sequence that
// could have begun a character, as the standard recommends (ED A0 80 is three).
char32_t NextCharacter(std::string_view text, size_t& at);

// Appends `character` (a scalar value) to `out` as UTF-8.
void AppendUtf8(std::string& out, char32_t character);

// True when `text` is well-formed UTF-8 throughout; with `cutAtEnd`, its last character may be
// the beginning of one cut short (the text is the head of a longer file).
bool IsWellFormedUtf8(std::string_view text, bool cutAtEnd = false);

// `text` as well-formed UTF-8: every sequence that is not replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);

// True for the characters an XML 1.0 document may hold (its production Char): tab, line feed,
// carriage return, U+0020..U+D7FF, U+E000..U+FFFD and U+10000..U+10FFFF.  Other control
// characters and the non-characters U+FFFE and U+FFFF are not.
bool IsXmlCharacter(char32_t character);

// `text` as well-formed UTF-8 (as ValidUtf8) with every control character (C0, DEL, and C1
// U+0080..U+009F) written as a visible escape: \t, \n and \r, else \x and two hexadecimal
// digits of the character (\x1b, \x7f, \x9b); a backslash is written \\ so that an escape
// always means the character and never the same letters in the text.
std::string EscapeControls(std::string_view text);

}  // namespace lumivane
