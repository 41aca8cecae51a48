// Lumivane: a keyboard-driven program for designing and analysing centred lens systems.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/program.h"
#include "core/files/recovery.h"
#include "platform/signals.h"
#include "platform/terminal_console.h"

namespace {

constexpr const char* kUsage =
    "Usage: lumivane [--help | --version]\n"
    "\n"
    "Lumivane designs and analyses centred lens systems: paraxial optics, Seidel\n"
    "coefficients, exact skew-ray traces and damped least-squares optimization.\n"
    "It runs full-screen in a terminal of at least 80 columns and 25 rows.\n"
    "\n"
    "Keys: a menu item is chosen by its key letter, or with the Up and Down arrows\n"
    "and Enter; a yes/no question answers to y, n, Left, Right and Enter; numbers\n"
    "are typed and ended with Enter.\n"
    "\n"
    "Printouts are appended to printer.txt in the directory where the program\n"
    "started, or to the file named by the environment variable LUMIVANE_PRINTER.\n";

std::string CurrentDirectory() {
  char buffer[4096];
  if (getcwd(buffer, sizeof buffer)) return buffer;
  return ".";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lumivane;
  if (argc > 1) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::printf("%s %s\n", kProgramName, ProgramVersion());
      return 0;
    }
    std::fputs(kUsage, stderr);
    return 2;
  }

  // Without a terminal that can place the cursor the screens cannot be shown or answered: a
  // program reading /dev/null would spin, one writing to a file would run unseen.
  if (const std::string problem = TerminalConsole::Unusable(); !problem.empty()) {
    std::fprintf(stderr, "lumivane: cannot run: %s.\n", problem.c_str());
    return 1;
  }

  const std::string startDirectory = CurrentDirectory();
  InstallSignalHandlers();
  FilePrinter printer(PrinterPath(startDirectory));
  TerminalConsole console;
  Session session(console, printer, startDirectory);
  try {
    RunProgram(session);
  } catch (const Interrupted& interrupted) {
    console.Restore();
    if (session.unsavedChanges) {
      std::string error;
      const std::string path =
          SaveRecoveryFile(session.lens, RecoveryDirectories(startDirectory), error);
      if (!path.empty()) {
        std::fprintf(stderr, "lumivane: ended by a signal; the unsaved system was saved to %s\n",
                     path.c_str());
      } else {
        std::fprintf(stderr,
                     "lumivane: ended by a signal; the unsaved system could not be saved: %s\n",
                     error.c_str());
      }
    }
    return 128 + interrupted.signal;
  } catch (const std::exception& error) {
    console.Restore();
    std::fprintf(stderr, "lumivane: %s\n", error.what());
    return 1;
  }
  console.Restore();
  return 0;
}
