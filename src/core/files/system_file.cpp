#include "core/files/system_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/files/real6.h"

namespace lumivane {

namespace {

// The five stored values of a surface, in record order, with the words a message uses.
struct StoredValue {
  SurfaceArray LensSystem::*array;
  const char* name;
};
constexpr StoredValue kStoredValues[kValuesPerSurface] = {
    {&LensSystem::curv, "curvature"},        {&LensSystem::clrad, "clear radius"},
    {&LensSystem::separation, "separation"}, {&LensSystem::nd, "index"},
    {&LensSystem::abbe, "Abbe value"},
};

std::string SystemReason() { return std::strerror(errno); }

constexpr const char* kNotAPlainFile = "Not a plain file";

// Closes `fd` on every path out of a function.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }
  // Closes now and reports whether the close succeeded (a late write error can show here).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// The directory part of `path` with its slash ("" for a bare name), and the last part.
void SplitPath(const std::string& path, std::string& directory, std::string& base) {
  const size_t slash = path.rfind('/');
  directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  base = slash == std::string::npos ? path : path.substr(slash + 1);
}

// The permissions a new file gets: those of the file it replaces, else the usual ones.
mode_t NewFileMode(const std::string& path) {
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    return existing.st_mode & 07777;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The file a save must replace: for a symbolic link, the existing file it leads to, so that
// renaming over it keeps the link and updates the file the user means.
std::string LinkTarget(const std::string& name) {
  struct stat link {};
  if (::lstat(name.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return name;
  char* resolved = ::realpath(name.c_str(), nullptr);
  if (!resolved) return name;
  std::string target(resolved);
  std::free(resolved);
  return target;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

}  // namespace

std::optional<std::vector<uint8_t>> EncodeSystem(const LensSystem& lens, std::string& error) {
  const int n = lens.lastSurface;
  if (n < 0 || n > kMaxLastSurface) {
    error = "the surface count " + std::to_string(n) + " is outside 0..25";
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  bytes.reserve(SystemFileSize(n));
  auto append = [&bytes](const Real6Bytes& record) {
    bytes.insert(bytes.end(), record.begin(), record.end());
  };
  append(*EncodeReal6(n));
  for (int i = 0; i <= n + 1; ++i) {
    for (const StoredValue& stored : kStoredValues) {
      const double value = (lens.*stored.array)[i];
      const std::optional<Real6Bytes> record = EncodeReal6(value);
      if (!record) {
        error =
            std::string("the ") + stored.name + " of surface " + std::to_string(i) +
            (std::isfinite(value) ? " is too large for a system file" : " is not a finite number");
        return std::nullopt;
      }
      append(*record);
    }
  }
  return bytes;
}

bool DecodeSystem(std::span<const uint8_t> bytes, LensSystem& lens, std::string& error) {
  auto record = [&bytes](size_t r) {
    Real6Bytes value;
    std::memcpy(value.data(), bytes.data() + kRecordBytes * r, kRecordBytes);
    return DecodeReal6(value);
  };
  if (bytes.size() < kRecordBytes) {
    error = bytes.empty()
                ? "IS EMPTY"
                : "IS NOT A SYSTEM FILE (ONLY " + std::to_string(bytes.size()) + " BYTES)";
    return false;
  }
  // The count is held as a real: round it, halves away from zero.
  const double count = std::round(record(0));
  if (!(count >= 0 && count <= kMaxLastSurface)) {
    error = "IS NOT A SYSTEM FILE (ITS COUNT " + Number(record(0)) + " IS OUTSIDE 0..25)";
    return false;
  }
  const int n = static_cast<int>(count);
  if (bytes.size() != SystemFileSize(n)) {
    error = "IS NOT A SYSTEM FILE (" + std::to_string(bytes.size()) + " BYTES, A COUNT OF " +
            std::to_string(n) + " NEEDS " + std::to_string(SystemFileSize(n)) + ")";
    return false;
  }
  LensSystem loaded;  // every entry the default entry
  loaded.lastSurface = static_cast<int16_t>(n);
  size_t r = 1;
  for (int i = 0; i <= n + 1; ++i) {
    for (const StoredValue& stored : kStoredValues) (loaded.*stored.array)[i] = record(r++);
  }
  for (int i = 0; i <= n + 1; ++i) ComputeDispersion(loaded, i);
  lens = loaded;
  return true;
}

bool SaveSystemFile(const std::string& path, const LensSystem& lens, std::string& error) {
  const std::optional<std::vector<uint8_t>> bytes = EncodeSystem(lens, error);
  return bytes && ReplaceFile(path, *bytes, error);
}

bool ReplaceFile(const std::string& name, std::span<const uint8_t> bytes, std::string& error) {
  const std::string path = LinkTarget(name);
  // The rename would put a plain file in the place of a device, a pipe or a directory.
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    error = S_ISDIR(existing.st_mode) ? std::strerror(EISDIR) : kNotAPlainFile;
    return false;
  }
  std::string directory, base;
  SplitPath(path, directory, base);
  std::string temporary = directory + "." + base + ".XXXXXX";
  FileDescriptor file(::mkstemp(temporary.data()));
  if (file.Get() < 0) {
    error = SystemReason();
    return false;
  }
  bool saved = ::fchmod(file.Get(), NewFileMode(path)) == 0 &&
               WriteAll(file.Get(), bytes.data(), bytes.size()) && ::fsync(file.Get()) == 0;
  if (!saved) error = SystemReason();
  if (!file.Close() && saved) {
    saved = false;
    error = SystemReason();
  }
  if (saved && ::rename(temporary.c_str(), path.c_str()) != 0) {
    saved = false;
    error = SystemReason();
  }
  if (!saved) {
    ::unlink(temporary.c_str());
    return false;
  }
  // Make the new name durable too; a failure here does not undo the save.
  FileDescriptor folder(::open(directory.empty() ? "." : directory.c_str(), O_RDONLY));
  if (folder.Get() >= 0) ::fsync(folder.Get());
  return true;
}

LoadResult LoadSystemFile(const std::string& path, LensSystem& lens, std::string& error) {
  // Non-blocking, so that naming a pipe cannot hang the program.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.Get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return LoadResult::kMissing;
    error = "CANNOT BE READ (" + SystemReason() + ")";
    return LoadResult::kRefused;
  }
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0) {
    error = "CANNOT BE READ (" + SystemReason() + ")";
    return LoadResult::kRefused;
  }
  if (S_ISDIR(status.st_mode)) {
    error = "IS A DIRECTORY";
    return LoadResult::kRefused;
  }
  if (!S_ISREG(status.st_mode)) {
    error = "IS NOT A FILE";
    return LoadResult::kRefused;
  }
  // One byte more than the largest system file is enough to tell that a file is too long.
  std::vector<uint8_t> bytes(kLargestSystemFile + 1);
  size_t size = 0;
  while (size < bytes.size()) {
    const ssize_t got = ::read(file.Get(), bytes.data() + size, bytes.size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = "CANNOT BE READ (" + SystemReason() + ")";
      return LoadResult::kRefused;
    }
    if (got == 0) break;
    size += static_cast<size_t>(got);
  }
  bytes.resize(size);
  return DecodeSystem(bytes, lens, error) ? LoadResult::kLoaded : LoadResult::kRefused;
}

FileCheck CheckFile(const std::string& name, std::string& reason) {
  FileDescriptor file(::open(name.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  if (file.Get() >= 0) {
    struct stat status {};
    if (::fstat(file.Get(), &status) == 0 && S_ISREG(status.st_mode)) return FileCheck::kUsable;
    reason = kNotAPlainFile;  // a device or a pipe: no place for a system file
    return FileCheck::kNoAccess;
  }
  const int failure = errno;
  if (failure == ENOENT || failure == ENOTDIR) return FileCheck::kMissing;
  struct stat status {};
  if (::stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    return FileCheck::kDirectory;
  }
  reason = std::strerror(failure);
  return FileCheck::kNoAccess;
}

bool FileExists(const std::string& name) {
  std::string reason;
  return CheckFile(name, reason) == FileCheck::kUsable;
}

}  // namespace lumivane
