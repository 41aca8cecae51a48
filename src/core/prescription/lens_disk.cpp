#include "core/prescription/lens_disk.h"

#include <algorithm>
#include <cctype>
#include <span>

#include "core/files/recovery.h"
#include "core/lens/surface_shape.h"
#include "core/prescription/text_lines.h"
#include "core/text/utf8_text.h"
#include "platform/files.h"

namespace lumivane {
namespace {

// True for bytes that are text a person wrote: they decode (UTF-8 or UTF-16) and hold no
// control character but the blanks and line ends.  A system file never is: its count record
// holds zero bytes.
bool LooksLikeText(std::span<const uint8_t> bytes, bool cut = false) {
  if (bytes.empty()) return false;
  const DecodedText decoded = DecodeTextFile(bytes);
  if (!decoded.error.empty() || !IsWellFormedUtf8(decoded.text, cut)) return false;
  return std::none_of(decoded.text.begin(), decoded.text.end(), [](char ch) {
    const auto code = static_cast<unsigned char>(ch);
    return (code < ' ' && !std::isspace(code)) || code == 0x7F;
  });
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return upper;
}

LensFileLoad Refused(std::string error, LensFileFormat format = LensFileFormat::kUnknown) {
  LensFileLoad load;
  load.error = std::move(error);
  load.format = format;
  return load;
}

// A system file, or bytes that are not text and so can only have been meant as one.
LensFileLoad LoadAsSystemFile(std::span<const uint8_t> bytes, uint64_t fileSize) {
  LensFileLoad load;
  load.format = LensFileFormat::kSystemFile;
  if (DecodeSystem(bytes, fileSize, load.lens, load.error)) load.result = LoadResult::kLoaded;
  return load;
}

}  // namespace

LensFileLoad LoadLensFile(const std::string& path) {
  // One byte more than the largest text file is enough to tell that a file is too long.
  const FileRead read = ReadFile(path, kLargestLensFile + 1);
  switch (read.status) {
    case FileRead::Status::kRead:
      break;
    case FileRead::Status::kMissing: {
      LensFileLoad load;
      load.result = LoadResult::kMissing;
      return load;
    }
    case FileRead::Status::kDirectory:
      return Refused("IS A DIRECTORY");
    case FileRead::Status::kNotAFile:
      return Refused("IS NOT A FILE");
    case FileRead::Status::kFailed:
      return Refused("CANNOT BE READ (" + read.reason + ")");
  }
  const std::span<const uint8_t> bytes(read.bytes);
  if (read.size > kLargestLensFile) {
    // Judged from its head: a long text is refused with its size, anything else as a system
    // file, which gives its size too.
    const std::span<const uint8_t> head = bytes.first(std::min<size_t>(bytes.size(), 4096));
    if (LooksLikeText(head.first(head.size() & ~size_t{1}), true)) {
      return Refused("IS TOO LARGE FOR A LENS FILE (" + std::to_string(read.size) +
                     " BYTES, AT MOST " + std::to_string(kLargestLensFile) + ")");
    }
    return LoadAsSystemFile(bytes.first(std::min(bytes.size(), kLargestSystemFile + 1)), read.size);
  }

  const LensFileFormat format = DetectFormat(bytes);
  if (format == LensFileFormat::kSystemFile ||
      (format == LensFileFormat::kUnknown && !LooksLikeText(bytes))) {
    return LoadAsSystemFile(bytes, read.size);
  }
  if (format == LensFileFormat::kUnknown) {
    return Refused(
        "IS NOT A LENS FILE (NEITHER A SYSTEM FILE, A TEXT PRESCRIPTION NOR A .ZMX FILE)");
  }
  LensRead lensRead = ReadAnyLensFile(bytes);
  if (!lensRead.ok()) {
    return Refused("CANNOT BE LOADED AS A " + Upper(FormatName(format)) + ": " + lensRead.error,
                   format);
  }
  LensFileLoad load;
  load.result = LoadResult::kLoaded;
  load.format = format;
  load.lens = *lensRead.lens;
  load.notes = std::move(lensRead.notes);
  return load;
}

std::string LoadRefusal(const std::string& name, const LensFileLoad& load) {
  return "THE FILE, " + name + ", " +
         (load.result == LoadResult::kMissing ? std::string("DOES NOT EXIST") : load.error);
}

bool SaveLensFile(const std::string& path, const LensSystem& lens, LensFileFormat format,
                  std::string& error) {
  const LensFileBytes file = WriteLensFile(lens, format);
  if (!file.bytes) {
    error = file.error;
    return false;
  }
  return ReplaceFile(path, *file.bytes, error);
}

std::string SaveRecoveryLens(const LensSystem& lens, std::span<const std::string> directories,
                             std::string& error) {
  const LensFileFormat binary = LensFileFormat::kSystemFile;
  if (!KeepsGlasses(lens, binary) || !KeepsWavelengths(lens, binary) || !KeepsFocus(lens, binary) ||
      HasAspheres(lens)) {
    const std::string path = SaveRecoveryFile(
        ".txt",
        [&lens](const std::string& name, std::string& e) {
          return SaveLensFile(name, lens, LensFileFormat::kTextPrescription, e);
        },
        directories, error);
    if (!path.empty()) return path;
  }
  return SaveRecoveryFile(lens, directories, error);
}

}  // namespace lumivane
