// Lumivane: a keyboard-driven program for designing and analysing centred lens systems.

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"
#include "core/files/recovery.h"
#include "core/prescription/lens_disk.h"
#include "platform/files.h"
#include "platform/signals.h"
#include "platform/terminal_console.h"

namespace {

std::string CurrentDirectory() {
  char buffer[4096];
  if (getcwd(buffer, sizeof buffer)) return buffer;
  return ".";
}

// The screens, from the title screen to Quit; with `start.file`, loaded first.
int RunInteractive(const lumivane::ProgramStart& start, const lumivane::LensSystem* lens) {
  using namespace lumivane;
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
  if (lens) session.lens = *lens;  // as a load leaves it: nothing unsaved
  try {
    RunProgram(session, start);
  } catch (const Interrupted& interrupted) {
    console.Restore();
    if (session.unsavedChanges) {
      std::string error;
      const std::string path =
          SaveRecoveryLens(session.lens, RecoveryDirectories(startDirectory), error);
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

}  // namespace

int main(int argc, char** argv) {
  using namespace lumivane;
  // In every mode a write past a file-size limit is refused with its reason, instead of the
  // signal ending the program with a file half-written.
  IgnoreFileSizeSignal();
  const CommandLine command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (command.mode != CommandLine::Mode::kInteractive) {
    DescriptorOutput standardOutput(STDOUT_FILENO);
    std::ostream out(&standardOutput);
    return EndOutput(RunCommand(command, out, std::cerr), out, &standardOutput, std::cerr);
  }
  if (command.files.empty()) return RunInteractive({}, nullptr);
  // The file is read and checked whole before the screen is taken, so that its refusal can be
  // read on the terminal and a script sees the exit status.
  const LensFileLoad load = LoadLensFile(command.files[0]);
  if (load.result != LoadResult::kLoaded) {
    Complain(std::cerr, "", LoadRefusal(command.files[0], load));
    return 1;
  }
  return RunInteractive({command.files[0], load.notes}, &load.lens);
}
