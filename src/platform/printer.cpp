#include "platform/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace lumivane {

FilePrinter::FilePrinter(std::string path) : path_(std::move(path)) { Open(); }

FilePrinter::~FilePrinter() {
  if (file_) std::fclose(file_);
}

bool FilePrinter::Open() {
  if (file_) return true;
  // Opened without blocking: a pipe that nobody reads would otherwise hold the program in the
  // open (ENXIO instead: not ready).  Once open, writes block as usual.
  const int fd =
      ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return false;
  }
  file_ = ::fdopen(fd, "a");
  if (!file_) ::close(fd);
  return file_ != nullptr;
}

bool FilePrinter::WriteLine(std::string_view line) {
  // A printer that was not ready may have been fixed since: try to open it again.
  if (!Open()) return false;
  bool ok = std::fwrite(line.data(), 1, line.size(), file_) == line.size() &&
            std::fputc('\n', file_) != EOF && std::fflush(file_) == 0;
  if (!ok) {
    std::fclose(file_);
    file_ = nullptr;
  }
  return ok;
}

std::string PrinterPath(const std::string& startDirectory) {
  const char* env = std::getenv("LUMIVANE_PRINTER");
  if (env && *env) return env;
  return startDirectory + "/printer.txt";
}

bool MemoryPrinter::WriteLine(std::string_view line) {
  if (!ready || (failAfter >= 0 && static_cast<int>(lines.size()) >= failAfter)) {
    ++refused;
    return false;
  }
  lines.emplace_back(line);
  return true;
}

}  // namespace lumivane
