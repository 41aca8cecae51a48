#pragma once
// The operating system's file work for the program's files: replacing a file whole, reading
// one, telling how a name stands, and the directories a recovery file may go to.  What the bytes
// mean is the core's business (core/files/system_file.h).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumivane {

// Makes `bytes` the contents of the file `path`: they go to a hidden temporary file in the same
// directory (".name.XXXXXX"), flushed to the disk, that then replaces `path` by a rename, so an
// existing file is either replaced whole or left as it was.  A symbolic link to an existing file
// stays a link: the file it leads to is replaced.  A directory, device or pipe of that name is
// refused.  Temporary files of the same target that an earlier save left behind (a save that
// was killed half-way) are removed first.  On failure `error` gives the system's reason (for a
// file-size limit "File too large": the program ignores SIGXFSZ, so the write fails instead).
bool ReplaceFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

// What reading a file found.
struct FileRead {
  enum class Status {
    kRead,       // `bytes` holds the file's first bytes, up to the limit
    kMissing,    // no such file, or a part of its path is missing
    kDirectory,  // the name of a directory
    kNotAFile,   // a device, a pipe or the like
    kFailed,     // it could not be opened or read: `reason` says why
  };
  Status status = Status::kFailed;
  std::vector<uint8_t> bytes;
  uint64_t size = 0;  // the whole file's size, which may be more than was read
  std::string reason;
};
// Reads at most `limit` bytes of the file `path`.  A pipe is opened without blocking, so naming
// one cannot hang the program.
FileRead ReadFile(const std::string& path, size_t limit);

// How a name at the save prompt stands.
enum class FileCheck {
  kMissing,    // no such file, or a part of its path is missing
  kUsable,     // an existing file that opens for reading and writing
  kDirectory,  // the name of a directory
  kNoAccess,   // exists but cannot be opened for reading and writing, or is no plain file
};
// Opens the named file for reading and writing and closes it again at once.  For kNoAccess,
// `reason` gives the system's reason.
FileCheck CheckFile(const std::string& name, std::string& reason);

// True when there is an entry of that name of any kind (a dangling link too).
bool NameTaken(const std::string& path);

// The user's home directory ($HOME, else the password database's), or empty.
std::string HomeDirectory();
// The directory for temporary files: $TMPDIR when set, else /tmp.
std::string TemporaryDirectory();

// Writes `text` into a new file at `path`; an existing entry of that name is never replaced
// (`taken` is then true and the result false).  On other failures `error` gives the system's
// reason and a half-written file is removed.
bool WriteNewFile(const std::string& path, std::string_view text, bool& taken, std::string& error);

}  // namespace lumivane
