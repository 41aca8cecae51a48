#pragma once
// Helpers the text readers and writers of lens files share: turning the bytes of a file into
// lines of text, splitting words, and reading and writing numbers without loss.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/lens/lens_system.h"

namespace lumivane {

struct DecodedText {
  std::string text;   // UTF-8, without a byte-order mark; with `error`, what came before the fault
  std::string error;  // why the bytes are no text, when they are not
};

// Decodes a text file: UTF-8 (with or without its byte-order mark) or UTF-16 little- or
// big-endian, recognised by its byte-order mark or, without one, by the zero bytes of ASCII
// characters in it.  A UTF-16 file with an odd number of bytes or a first half of a surrogate
// pair at its end ends in the middle of a character, one with a lone half of a pair holds a
// broken character: both are refused.
DecodedText DecodeTextFile(std::span<const uint8_t> bytes);

// The lines of `text`, without their line ends (LF, CRLF or CR); the last line needs none.
std::vector<std::string_view> SplitLines(std::string_view text);

// The blank-separated words of a line.
std::vector<std::string_view> SplitWords(std::string_view line);

// A finite number in the C locale's form ("12.5", "-1e-3"); empty for anything else, including
// trailing characters, "inf" and "nan".
std::optional<double> ParseNumber(std::string_view word);

// The same number in extended precision, for the conversions below; empty where ParseNumber is.
std::optional<long double> ParseExtendedNumber(std::string_view word);

// The curvature of a surface of radius `radius` (or the power of a thin lens of that focal
// length): the double nearest 1/radius.  Worked in extended precision, so that every double is
// the curvature of some radius as written; in double precision one curvature in seven is the
// reciprocal of no double.
double CurvatureOfRadius(long double radius);
// The tangent of an angle of `degrees`, in the same way.
double TangentOfDegrees(long double degrees);

// The shortest text that reads back as exactly `value` (for a finite value).
std::string ExactNumber(double value);

// How closely a number a writer gives must read back.
enum class Fidelity {
  kSameDouble,  // as exactly the same double
  // A value that is exactly a six-byte real (every value of a system file is one) as the same
  // six-byte real, so that 23.713000000012386 is written 23.713 and a system file written so
  // and read back is the same file; every other value as the same double.
  kSameSixByteReal,
};

// Whether `read`, what a reader made of a text, is `value` to `fidelity`.
bool GivesBack(double read, double value, Fidelity fidelity);

// The fewest digits from which the readers give back `value` to `fidelity`: read as a number
// (ParseNumber), as a radius whose curvature is `value` (CurvatureOfRadius; `value` not 0), or
// as an angle in degrees whose tangent is `value` (TangentOfDegrees).  The last two pick, of the
// texts that give the value back, the shortest: 7331.288 rather than 7331.287999999999.
std::string NumberText(double value, Fidelity fidelity);
std::string ReciprocalText(double value, Fidelity fidelity);
std::string DegreesText(double tangent, Fidelity fidelity);

// A number to six significant digits for messages ("4.2", "0.000123").
std::string ShortNumber(double value);

// A wavelength in nanometres from one in micrometres, as the .zmx files give them: the double
// nearest 1000 `micrometres`, worked in extended precision.
double NanometresOfMicrometres(long double micrometres);
// The fewest digits of `nanometres` in micrometres from which `reads` takes the text back to
// exactly `nanometres` (NanometresOfMicrometres and whatever a reader does after it).
std::string MicrometresText(double nanometres, bool (*reads)(std::string_view, double));

// Whether the media before and after surface i (1..N) are the same at the system's middle
// wavelength, the one of the paraxial work: there the program holds a thin lens's power in
// curv, not a curvature (core/paraxial), whatever the two glasses do at other wavelengths.
bool EqualMedia(const LensSystem& lens, int i);

// The widest clear radius surface i (1..N) can have: no opening of a sphere is wider than its
// hemisphere, the radius 1/|curv|, and none of a conic wider than its sag reaches (an
// ellipsoid's rim; a paraboloid or hyperboloid has no bound).  A plane and a thin lens (between
// equal media, where curv is a power) have no bound: the answer is then infinite.
double WidestOpening(const LensSystem& lens, int i);
// Whether the clear radius of surface i is beyond that bound (by more than the rounding of
// 1/|curv|: an opening as wide as the hemisphere is the hemisphere).
bool BeyondHemisphere(const LensSystem& lens, int i);

// Case-insensitive comparison of ASCII words.
bool SameWord(std::string_view a, std::string_view b);

// The writers' check of a lens before it becomes text: "surface 3 holds a value out of range"
// for the first surface 0..N+1 whose entries are not all finite, nothing when every one is.
std::optional<std::string> ValueOutOfRange(const LensSystem& lens);
// And of its wavelengths: "the wavelengths 700, 550 and 650 nm are not short, middle and long
// within 300 to 2500 nm" where SetWavelengths would refuse them, nothing where it takes them.
std::optional<std::string> WavelengthsOutOfRange(const LensSystem& lens);

}  // namespace lumivane
