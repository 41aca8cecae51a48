#pragma once
// Lens files of every kind the program reads: its own binary system file, its text
// prescription and the .zmx interchange format, recognised by their content, not their name.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/lens/lens_system.h"
#include "core/prescription/lens_read.h"

namespace lumivane {

enum class LensFileFormat {
  kUnknown,
  kSystemFile,        // the program's binary system file (files/system_file.h)
  kTextPrescription,  // the program's text prescription (prescription/text_prescription.h)
  kZmx,               // the .zmx interchange format (prescription/zmx_file.h)
};

// What the bytes of a file are.  A system file is a count N in 0..25 (a six-byte real) followed
// by exactly the records of N+2 surfaces; a .zmx file starts with one of its four-letter
// commands (VERS, MODE, SURF, ...); a text prescription starts (after blank lines) with a
// comment, a units, wavelengths, object, image or surface line.  Text may be UTF-8 or UTF-16.
LensFileFormat DetectFormat(std::span<const uint8_t> bytes);

// The format's name for messages: "system file", "text prescription", ".zmx file".
std::string_view FormatName(LensFileFormat format);

// The format a file name asks for when saving: ".txt" a text prescription, ".zmx" (any case)
// the interchange format, every other name the system file.
LensFileFormat FormatForFileName(std::string_view name);

// Reads a lens file of any of the three formats.  The error of an unrecognised file says so;
// the notes say what the .zmx reader adjusted.
LensRead ReadAnyLensFile(std::span<const uint8_t> bytes);

struct LensFileBytes {
  std::optional<std::vector<uint8_t>> bytes;  // empty when the lens cannot be written
  std::string error;                          // why not
};

// The contents of a lens file of `format` for `lens` (kUnknown writes nothing).
LensFileBytes WriteLensFile(const LensSystem& lens, LensFileFormat format);

// Whether a lens file of `format` keeps the glasses of `lens` as they are.  The system file
// holds nd and V alone: a catalogue glass reads back as the model glass of the formula's nd and
// V, with the same first-order colour at F, d and C but neither its name nor its maker's
// dispersion at other wavelengths.
bool KeepsGlasses(const LensSystem& lens, LensFileFormat format);

// Whether a lens file of `format` keeps the wavelengths of `lens` and their weights.  The system
// file has no room for them: a system of other wavelengths, or of unequal weights, reads back
// at F, d and C weighted equally.
bool KeepsWavelengths(const LensSystem& lens, LensFileFormat format);

// Whether a lens file of `format` keeps the focus shift of `lens`: only the text prescription
// has a place for it (a .zmx file's last thickness is the image distance, which is located
// again on loading).
bool KeepsFocus(const LensSystem& lens, LensFileFormat format);

}  // namespace lumivane
