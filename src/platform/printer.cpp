#include "platform/printer.h"

#include <cstdlib>

namespace lumivane {

FilePrinter::FilePrinter(std::string path) : path_(std::move(path)) { Open(); }

FilePrinter::~FilePrinter() {
  if (file_) std::fclose(file_);
}

bool FilePrinter::Open() {
  if (!file_) file_ = std::fopen(path_.c_str(), "a");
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
