#pragma once
// Hang-up, terminate and interrupt signals are noted, not acted on in the handler: the console's
// key read sees the note and throws Interrupted, so the program unwinds (restoring whatever a
// screen changed for the length of a run), restores the terminal and saves unsaved data.

#include <stdexcept>

namespace lumivane {

struct Interrupted : std::runtime_error {
  explicit Interrupted(int signal) : std::runtime_error("interrupted"), signal(signal) {}
  int signal;
};

void InstallSignalHandlers();
// The signal received and not yet acted on, or 0.
int PendingSignal();
// Throws Interrupted when a signal is pending.
void ThrowIfInterrupted();

}  // namespace lumivane
