#include "platform/signals.h"

#include <csignal>

namespace lumivane {
namespace {

volatile std::sig_atomic_t pendingSignal = 0;

extern "C" void NoteSignal(int signal) { pendingSignal = signal; }

void Ignore(int signal) {
  struct sigaction action = {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  for (int signal : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
    struct sigaction action = {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
  Ignore(SIGPIPE);
  IgnoreFileSizeSignal();
}

void IgnoreFileSizeSignal() { Ignore(SIGXFSZ); }

int PendingSignal() { return pendingSignal; }

void ThrowIfInterrupted() {
  if (pendingSignal != 0) throw Interrupted(pendingSignal);
}

}  // namespace lumivane
