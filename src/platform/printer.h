#pragma once
// The printer: a text stream that reports whether each line was accepted.  The real one
// appends to a text file (printer.txt in the start directory, or $LUMIVANE_PRINTER), each line
// flushed as it is written; a file that cannot be opened or written is a printer that is not
// ready.  That may be a pipe to a print command: one that nobody reads is not ready, and one
// whose reader went away fails the write (the program ignores SIGPIPE), so the printer stops.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace lumivane {

class Printer {
 public:
  virtual ~Printer() = default;
  // Writes one line and its line end; false when the printer did not accept it.
  virtual bool WriteLine(std::string_view line) = 0;
};

class FilePrinter : public Printer {
 public:
  explicit FilePrinter(std::string path);
  ~FilePrinter() override;
  FilePrinter(const FilePrinter&) = delete;
  FilePrinter& operator=(const FilePrinter&) = delete;
  bool WriteLine(std::string_view line) override;
  const std::string& Path() const { return path_; }

 private:
  bool Open();
  std::string path_;
  std::FILE* file_ = nullptr;
};

// The printer file's path: $LUMIVANE_PRINTER when set and not empty, else printer.txt in
// `startDirectory`.
std::string PrinterPath(const std::string& startDirectory);

// A printer for tests: keeps the lines; can be switched off, or made to fail after a number of
// accepted lines.
class MemoryPrinter : public Printer {
 public:
  bool WriteLine(std::string_view line) override;
  std::vector<std::string> lines;
  bool ready = true;
  int failAfter = -1;  // when >= 0, lines beyond this many are refused
  int refused = 0;     // lines refused so far
};

}  // namespace lumivane
