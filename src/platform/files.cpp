#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace lumivane {

namespace {

std::string SystemReason() { return std::strerror(errno); }

constexpr const char* kNotAPlainFile = "Not a plain file";
// The random part mkstemp puts at the end of a temporary name.
constexpr size_t kTemporarySuffix = 6;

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

// The status of the entry `path` names: of the file a symbolic link leads to, or of the link
// itself, as a save with `link` treats it.  True when there is one.
bool StatusOf(const std::string& path, LinkAtName link, struct stat& status) {
  return (link == LinkAtName::kFollow ? ::stat(path.c_str(), &status)
                                      : ::lstat(path.c_str(), &status)) == 0;
}

// The permissions a new file gets: those of the plain file it replaces, else the usual ones.
mode_t NewFileMode(const std::string& path, LinkAtName link) {
  struct stat existing {};
  if (StatusOf(path, link, existing) && S_ISREG(existing.st_mode)) return existing.st_mode & 07777;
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

// The part of `base` that names its temporary files: all of it, unless "." base "." and the
// random part would be longer than the directory allows a name to be (a valid name of up to the
// limit must still be savable).  It is cut at the start of a UTF-8 character, so that a file
// system that takes only UTF-8 names takes the temporary name too.
std::string TemporaryStem(const std::string& directory, const std::string& base) {
  long limit = ::pathconf(directory.empty() ? "." : directory.c_str(), _PC_NAME_MAX);
  if (limit <= 0) limit = NAME_MAX;
  const size_t room =
      static_cast<size_t>(std::max(limit - 2 - static_cast<long>(kTemporarySuffix), 0L));
  if (base.size() <= room) return base;
  size_t cut = room;
  while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
  return base.substr(0, cut);
}

// True when `name` is a temporary name of a save whose stem is `stem`: "." stem "." and six
// letters or digits.
bool IsTemporaryOf(std::string_view name, std::string_view stem) {
  const size_t dot = stem.size() + 1;
  if (name.size() != dot + 1 + kTemporarySuffix || name[0] != '.' ||
      name.substr(1, stem.size()) != stem || name[dot] != '.') {
    return false;
  }
  for (char ch : name.substr(dot + 1)) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) return false;
  }
  return true;
}

// A temporary file that has not been written to for this long and is not locked belongs to a
// save that ended without renaming it.  The age covers the moment between a save creating its
// file and taking the lock.
constexpr time_t kLeftoverAge = 60;

// True when the plain file `path` is a leftover: old enough, and not locked by a live save (a
// lock goes with the process that held it).  One that cannot be opened to ask is judged by its
// age alone.
bool IsLeftover(const std::string& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  if (file.Get() >= 0 ? ::fstat(file.Get(), &status) != 0 : ::lstat(path.c_str(), &status) != 0)
    return false;
  if (!S_ISREG(status.st_mode) || ::time(nullptr) - status.st_mtime < kLeftoverAge) return false;
  return file.Get() < 0 || ::flock(file.Get(), LOCK_EX | LOCK_NB) == 0;
}

// Removes the plain files that interrupted saves with temporary names of `stem` left in
// `directory`.
void RemoveLeftovers(const std::string& directory, const std::string& stem) {
  DIR* folder = ::opendir(directory.empty() ? "." : directory.c_str());
  if (!folder) return;
  while (const dirent* entry = ::readdir(folder)) {
    if (!IsTemporaryOf(entry->d_name, stem)) continue;
    const std::string path = directory + entry->d_name;
    if (IsLeftover(path)) ::unlink(path.c_str());
  }
  ::closedir(folder);
}

}  // namespace

bool ReplaceFile(const std::string& name, std::span<const uint8_t> bytes, std::string& error,
                 LinkAtName link) {
  const std::string path = link == LinkAtName::kFollow ? LinkTarget(name) : name;
  // The rename would put a plain file in the place of a device, a pipe or a directory.
  struct stat existing {};
  if (StatusOf(path, link, existing) && !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode)) {
    error = S_ISDIR(existing.st_mode) ? std::strerror(EISDIR) : kNotAPlainFile;
    return false;
  }
  std::string directory, base;
  SplitPath(path, directory, base);
  const std::string stem = TemporaryStem(directory, base);
  RemoveLeftovers(directory, stem);
  std::string temporary = directory + "." + stem + "." + std::string(kTemporarySuffix, 'X');
  FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (file.Get() < 0) {
    error = SystemReason();
    return false;
  }
  // The lock tells other saves of this name that the file is live.  It belongs to the open
  // file, which a second descriptor keeps open past the close (whose result counts) until the
  // rename is done.  Where the file system has no locks the age alone protects the file.
  ::flock(file.Get(), LOCK_EX | LOCK_NB);
  const FileDescriptor lock(::fcntl(file.Get(), F_DUPFD_CLOEXEC, 0));
  bool saved = ::fchmod(file.Get(), NewFileMode(path, link)) == 0 &&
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

bool SaveWouldReplace(const std::string& output, LinkAtName link, const std::string& input) {
  // A file is the same file by its device and its number there, whatever the path.
  struct stat in {
  }, out{};
  return StatusOf(input, LinkAtName::kFollow, in) && StatusOf(output, link, out) &&
         in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

FileRead ReadFile(const std::string& path, size_t limit) {
  FileRead read;
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.Get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      read.status = FileRead::Status::kMissing;
    } else {
      read.reason = SystemReason();
    }
    return read;
  }
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0) {
    read.reason = SystemReason();
    return read;
  }
  if (S_ISDIR(status.st_mode)) {
    read.status = FileRead::Status::kDirectory;
    return read;
  }
  if (!S_ISREG(status.st_mode)) {
    read.status = FileRead::Status::kNotAFile;
    return read;
  }
  read.size = static_cast<uint64_t>(status.st_size);
  read.bytes.resize(limit);
  size_t size = 0;
  while (size < limit) {
    const ssize_t got = ::read(file.Get(), read.bytes.data() + size, limit - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      read.reason = SystemReason();
      read.bytes.clear();
      return read;
    }
    if (got == 0) break;
    size += static_cast<size_t>(got);
  }
  read.bytes.resize(size);
  // A file that grows or shrinks while it is read: what was read counts.
  if (size < limit || read.size < size) read.size = size;
  read.status = FileRead::Status::kRead;
  return read;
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

bool NameTaken(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) return user->pw_dir;
  return {};
}

std::string TemporaryDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

std::string CacheDirectory() {
  if (const char* own = std::getenv("LUMIVANE_CACHE_DIR"); own && *own) return own;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') {
    return std::string(xdg) + "/lumivane";
  }
  const std::string home = HomeDirectory();
  return home.empty() ? std::string() : home + "/.cache/lumivane";
}

bool MakeDirectories(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = std::strerror(ENOENT);
    return false;
  }
  // Each prefix that ends before a slash, then the whole: an existing one is passed over.
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string part = path.substr(0, end);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      error = SystemReason();
      return false;
    }
    if (end == std::string::npos) break;
  }
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    error = std::strerror(ENOTDIR);
    return false;
  }
  return true;
}

bool WriteNewFile(const std::string& path, std::string_view text, bool& taken, std::string& error) {
  taken = false;
  // O_EXCL makes the test for an existing name and the creation one step: a file that another
  // program made in between is not overwritten either.
  FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (fd.Get() < 0) {
    taken = errno == EEXIST;
    error = SystemReason();
    return false;
  }
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd.Get(), text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = SystemReason();
      ::unlink(path.c_str());
      return false;
    }
    written += static_cast<size_t>(n);
  }
  if (!fd.Close()) {
    error = SystemReason();
    ::unlink(path.c_str());
    return false;
  }
  return true;
}

DescriptorOutput::DescriptorOutput(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }

DescriptorOutput::~DescriptorOutput() { Drain(); }

bool DescriptorOutput::Drain() {
  const size_t size = static_cast<size_t>(pptr() - pbase());
  setp(buffer_, buffer_ + sizeof buffer_);
  if (!failure_.empty()) return false;
  if (fd_ >= 0 && !WriteAll(fd_, reinterpret_cast<const uint8_t*>(buffer_), size)) {
    failure_ = SystemReason();
    return false;
  }
  return true;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type ch) {
  if (!Drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(ch, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
  }
  return traits_type::not_eof(ch);
}

int DescriptorOutput::sync() { return Drain() ? 0 : -1; }

std::string DescriptorOutput::Close() {
  Drain();
  // A descriptor that was never open has lost nothing unless something was written to it.
  if (fd_ >= 0 && ::close(fd_) != 0 && errno != EBADF && failure_.empty())
    failure_ = SystemReason();
  fd_ = -1;
  return failure_;
}

}  // namespace lumivane
