#pragma once
// The operating system's file work for the program's files: replacing a file whole, reading
// one, telling how a name stands, and the directories a recovery file may go to.  What the bytes
// mean is the core's business (core/files/system_file.h).

#include <cstddef>
#include <cstdint>
#include <span>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace lumivane {

// What a save does when its name is a symbolic link.
enum class LinkAtName {
  kFollow,   // the existing file it leads to is replaced and the link stays a link
  kReplace,  // the link itself gives way to the new file; what it led to is left alone
};

// Makes `bytes` the contents of the file `path`: they go to a hidden temporary file in the same
// directory (".name.XXXXXX", the name cut short where the whole would pass the directory's limit
// on name length), flushed to the disk, that then replaces `path` by a rename, so an existing
// file is either replaced whole or left as it was.  A symbolic link is followed or replaced as
// `link` says.  A directory, device or pipe of that name is refused.  Temporary files of the
// same target that an earlier save left behind (a save that was killed half-way) are removed
// first: those older than a minute that no save still holds (each save holds a lock on its own
// temporary file until its rename), so that saves of one name at the same time do not take each
// other's files away.  On failure `error` gives the system's reason (for a file-size limit "File
// too large": the program ignores SIGXFSZ, so the write fails instead).
bool ReplaceFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error,
                 LinkAtName link = LinkAtName::kFollow);

// True when saving `output` through ReplaceFile with `link` would replace the existing file
// `input`: the same file of the same device, by whatever path, link or second name either is
// reached.
bool SaveWouldReplace(const std::string& output, LinkAtName link, const std::string& input);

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

// The program's cache directory, for what it learns about this machine and keeps between runs
// (its measured Fourier transform plans): $LUMIVANE_CACHE_DIR when set (the tests point it into
// the build tree), else $XDG_CACHE_HOME/lumivane when that is an absolute path, else
// ~/.cache/lumivane; empty when there is no home directory either.  Not created here.
std::string CacheDirectory();
// Makes the directory `path` and any of its parents that are missing (new ones readable by the
// user only), as mkdir -p does.  True when it exists as a directory afterwards; otherwise
// `error` gives the system's reason.
bool MakeDirectories(const std::string& path, std::string& error);

// Writes `text` into a new file at `path`; an existing entry of that name is never replaced
// (`taken` is then true and the result false).  On other failures `error` gives the system's
// reason and a half-written file is removed.
bool WriteNewFile(const std::string& path, std::string_view text, bool& taken, std::string& error);

// A stream buffer over an open file descriptor (standard output, for the modes without a screen)
// that keeps the system's reason for the first write that failed, so that output lost on a full
// disk or a broken device can be reported with it.  After a failure the rest is dropped.
class DescriptorOutput : public std::streambuf {
 public:
  explicit DescriptorOutput(int fd);
  ~DescriptorOutput() override;
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;
  // Writes what is buffered and closes the descriptor, where a device reports the last of its
  // errors.  Empty when everything was written, else the reason of the first failure.
  std::string Close();

 protected:
  int_type overflow(int_type ch) override;
  int sync() override;

 private:
  bool Drain();
  int fd_;
  std::string failure_;
  char buffer_[1 << 16];
};

}  // namespace lumivane
