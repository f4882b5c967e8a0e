// The stop requests that come from outside the window: the same on every
// backend, POSIX signals only.
#include <csignal>

#include "platform/platform.h"

namespace {

volatile std::sig_atomic_t stopSignal = 0;

void OnStopSignal(int) {
    stopSignal = 1;
}

}  // namespace

void InstallStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // SIGHUP: the terminal that started the game was closed.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
}

bool StopSignalled() {
    return stopSignal != 0;
}
