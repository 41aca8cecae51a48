#pragma once
// Hang-up, terminate, interrupt and quit signals are noted, not acted on in the handler: the
// console's key read sees the note and throws Interrupted, so the program unwinds (restoring
// whatever a screen changed for the length of a run), restores the terminal and saves unsaved
// data.  An end of the terminal's input counts as a hang-up.
//
// Two signals that would end the program with the lens in it are ignored instead, so that the
// failing call reports the failure: SIGPIPE (a printer pipe whose reader went away: the write
// fails and the printer counts as stopped) and SIGXFSZ (a file-size limit: the save's write
// fails with "File too large" and the save is refused).

#include <stdexcept>

namespace lumivane {

struct Interrupted : std::runtime_error {
  explicit Interrupted(int signal) : std::runtime_error("interrupted"), signal(signal) {}
  int signal;
};

// The handlers of the screens: the four signals noted, SIGPIPE and SIGXFSZ ignored.
void InstallSignalHandlers();
// SIGXFSZ ignored alone, for the modes without a screen: a file they write past a file-size
// limit is refused with "File too large" instead of the program being killed half-way.
void IgnoreFileSizeSignal();
// The signal received and not yet acted on, or 0.
int PendingSignal();
// Throws Interrupted when a signal is pending.
void ThrowIfInterrupted();

}  // namespace lumivane
