/*
 * Works out from the bytes which of three lens file formats a file has and passes it to that
 * format's reader; writing goes from a chosen format to its writer. Detection tries the binary
 * layout first, then decodes the bytes as text and judges the first line that has words. Reading
 * runs the detection itself, so no earlier call is needed. No state is kept between calls, and
 * failures come back as an error string in the result.
 */
#include "core/prescription/lens_format.h"

#include <array>
#include <cctype>
#include <cmath>

#include "core/files/real6.h"
#include "core/files/system_file.h"
#include "core/lens/surface_shape.h"
#include "core/prescription/text_lines.h"
#include "core/prescription/text_prescription.h"
#include "core/prescription/zmx_file.h"

namespace lumivane {
namespace {

bool IsSystemFile(std::span<const uint8_t> bytes) {
  // Keeps the copy below within the bytes; an empty file ends here too.
  if (bytes.size() < kRecordBytes) return false;
  Real6Bytes first;
  std::copy(bytes.begin(), bytes.begin() + kRecordBytes, first.begin());
  const double count = DecodeReal6(first);
  const double rounded = std::round(count);
  // DecodeSystem rounds the count; a sound file holds a whole number.
  if (!(rounded >= 0 && rounded <= kMaxLastSurface) || std::fabs(count - rounded) > 1e-6)
    return false;
  // The length must match exactly: a count of 1 needs 96 bytes, 6 for the count and 30 for each of
  // 3 surfaces. The range check above has to come first, as it bounds the cast.
  return bytes.size() == SystemFileSize(static_cast<int>(rounded));
}

// The commands a .zmx file begins with.
bool IsZmxCommand(std::string_view word) {
  static constexpr std::array<std::string_view, 12> kOpening = {"VERS", "MODE", "NAME", "NOTE",
                                                                "PFIL", "UNIT", "ENPD", "FNUM",
                                                                "FLOA", "SURF", "LANG", "GCAT"};
  // Compared exactly, so "surf" in small letters is not taken for a command.
  for (std::string_view command : kOpening)
    if (word == command) return true;
  return false;
}

bool IsPrescriptionStart(std::string_view word) {
  // front() needs a word that is not empty; DetectFormat skips lines without words before it calls
  // this.
  if (word.front() == '#') return true;
  for (std::string_view keyword : {"units", "wavelengths", "focus", "object", "image"})
    if (SameWord(word, keyword)) return true;
  // The length test asks for something after the equals sign: "power=" alone does not count.
  if (word.size() > 6 && SameWord(word.substr(0, 6), "power=")) return true;
  return SameWord(word, "inf") || ParseNumber(word).has_value();
}

}  // namespace

LensFileFormat DetectFormat(std::span<const uint8_t> bytes) {
  if (IsSystemFile(bytes)) return LensFileFormat::kSystemFile;
  // Held in a local because the lines and words below are views into its text.
  const DecodedText decoded = DecodeTextFile(bytes);
  if (!decoded.error.empty()) {
    // A cut UTF-16 file is still recognisably a .zmx file by what came before the cut; let its
    // reader say what is wrong.
    for (std::string_view line : SplitLines(decoded.text)) {
      const auto words = SplitWords(line);
      if (words.empty()) continue;
      return IsZmxCommand(words[0]) ? LensFileFormat::kZmx : LensFileFormat::kUnknown;
    }
    return LensFileFormat::kUnknown;
  }
  for (std::string_view line : SplitLines(decoded.text)) {
    const std::vector<std::string_view> words = SplitWords(line);
    if (words.empty()) continue;
    if (IsZmxCommand(words[0])) return LensFileFormat::kZmx;
    if (IsPrescriptionStart(words[0])) return LensFileFormat::kTextPrescription;
    // The first line with words settles the matter; later lines are not searched for a better
    // match.
    return LensFileFormat::kUnknown;
  }
  return LensFileFormat::kUnknown;
}

std::string_view FormatName(LensFileFormat format) {
  switch (format) {
    case LensFileFormat::kSystemFile:
      return "system file";
    case LensFileFormat::kTextPrescription:
      return "text prescription";
    case LensFileFormat::kZmx:
      return ".zmx file";
    case LensFileFormat::kUnknown:
      break;
  }
  return "unknown format";
}

LensFileFormat FormatForFileName(std::string_view name) {
  auto endsWith = [&](std::string_view suffix) {
    // Strictly longer, so a file named just ".txt" counts as a system file; the test also keeps
    // the subtraction below from wrapping.
    return name.size() > suffix.size() &&
           SameWord(name.substr(name.size() - suffix.size()), suffix);
  };
  if (endsWith(".txt")) return LensFileFormat::kTextPrescription;
  if (endsWith(".zmx")) return LensFileFormat::kZmx;
  return LensFileFormat::kSystemFile;
}

LensRead ReadAnyLensFile(std::span<const uint8_t> bytes) {
  switch (DetectFormat(bytes)) {
    case LensFileFormat::kSystemFile: {
      LensSystem lens;
      std::string error;
      // Detection checked only the count and the length, so decoding can still refuse the values.
      if (!DecodeSystem(bytes, lens, error)) return ReadFailure(error);
      LensRead result;
      result.lens = lens;
      return result;
    }
    case LensFileFormat::kTextPrescription: {
      // No error check is needed: DetectFormat gives this format only when the same bytes decoded
      // without error.
      const DecodedText decoded = DecodeTextFile(bytes);
      return ReadTextPrescription(decoded.text);
    }
    case LensFileFormat::kZmx:
      // Gets the raw bytes, since a file whose decoding failed can also arrive here and its reader
      // reports that.
      return ReadZmxFile(bytes);
    case LensFileFormat::kUnknown:
      break;
  }
  return ReadFailure("the file is neither a system file, a text prescription nor a .zmx lens file");
}

LensFileBytes WriteLensFile(const LensSystem& lens, LensFileFormat format) {
  LensFileBytes result;
  std::optional<std::string> text;
  switch (format) {
    case LensFileFormat::kSystemFile:
      // Six-byte reals of curvature, separation, clear radius, nd and V alone: an asphere
      // would come back a sphere.
      if (HasAspheres(lens)) {
        result.error =
            "the system file has no room for conic and aspheric surfaces: name a .txt or .zmx "
            "file to keep them";
        return result;
      }
      result.bytes = EncodeSystem(lens, result.error);
      return result;
    case LensFileFormat::kTextPrescription:
      text = WriteTextPrescription(lens, result.error);
      break;
    case LensFileFormat::kZmx:
      text = WriteZmxFile(lens, result.error);
      break;
    case LensFileFormat::kUnknown:
      result.error = "no lens file format was chosen";
      return result;
  }
  // When the writer returned no text, bytes stays empty, which is how callers recognise a failure.
  if (text) result.bytes = std::vector<uint8_t>(text->begin(), text->end());
  return result;
}

bool KeepsGlasses(const LensSystem& lens, LensFileFormat format) {
  return format != LensFileFormat::kSystemFile || !HasCatalogueGlass(lens);
}

// A shift of exactly 0 loses nothing, so every format keeps it. SaveRecoveryLens tries the text
// prescription first when this or a neighbouring check fails for the system file.
bool KeepsFocus(const LensSystem& lens, LensFileFormat format) {
  return format == LensFileFormat::kTextPrescription || lens.focusShift == 0;
}

// Both conditions matter: standard wavelengths with unequal weights would still come back changed
// from a system file.
bool KeepsWavelengths(const LensSystem& lens, LensFileFormat format) {
  return format != LensFileFormat::kSystemFile ||
         (FraunhoferWavelengths(lens) && EqualBandWeights(lens.bandWeights));
}

}  // namespace lumivane
