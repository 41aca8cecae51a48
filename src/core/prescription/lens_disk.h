#pragma once
// Lens files of all three formats on disk: the program's binary system file, its text
// prescription and the .zmx interchange format (core/prescription/lens_format.h).  Loading
// recognises the format by the file's content, never by its name; saving writes the format the
// name asks for.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "core/files/system_file.h"
#include "core/lens/lens_system.h"
#include "core/prescription/lens_format.h"

namespace lumivane {

// The largest text prescription or .zmx file read: far more than 25 surfaces need, and a
// bound on what a wrongly named file (a log, an image) can make the program read.
inline constexpr size_t kLargestLensFile = size_t{1} << 20;

struct LensFileLoad {
  LoadResult result = LoadResult::kRefused;
  LensSystem lens;  // for kLoaded: the whole system, derived indices computed
  LensFileFormat format = LensFileFormat::kUnknown;  // what the file was found to be
  std::string error;               // for kRefused: what follows "THE FILE, name, " in a refusal
  std::vector<std::string> notes;  // for kLoaded: what the reader adjusted, one a line
};

// Reads and checks the whole file `path` without touching any lens of the caller's.  A system
// file, and any file that is no text, is judged as a system file with LoadSystemFile's
// messages ("IS NOT A SYSTEM FILE (7 BYTES, A COUNT OF 1 NEEDS 96)"); a text prescription or
// .zmx file that cannot be read gives its reader's first fault ("CANNOT BE LOADED AS A TEXT
// PRESCRIPTION: line 7: ..."); other text is "IS NOT A LENS FILE (...)", and text beyond
// kLargestLensFile is refused with its size.
LensFileLoad LoadLensFile(const std::string& path);

// The refusal of a load that failed, as the file menu shows it and the command line prints
// it: "THE FILE, name, DOES NOT EXIST", "THE FILE, name, IS A DIRECTORY", ...
std::string LoadRefusal(const std::string& name, const LensFileLoad& load);

// Writes `lens` to `path` in `format` through ReplaceFile, so a failure (a value the format
// cannot hold, a missing directory, no permission, a full disk) leaves an existing file as it
// was; `error` then gives the reason.
bool SaveLensFile(const std::string& path, const LensSystem& lens, LensFileFormat format,
                  std::string& error);

// Saves `lens` to a recovery file in the first of `directories` that takes it (see
// core/files/recovery.h) and returns its path, or an empty string with the reasons in `error`.
// A system the system file keeps whole goes into lumivane-recovery.lens; one with catalogue
// glasses or its own wavelengths into the text prescription lumivane-recovery.txt, which keeps
// them, and into the system file when the text cannot hold it.
std::string SaveRecoveryLens(const LensSystem& lens, std::span<const std::string> directories,
                             std::string& error);

}  // namespace lumivane
