// The stop requests that come from outside the window: the same on every
// backend, POSIX signals only.
#include <atomic>
#include <csignal>

#include "platform/platform.h"

namespace {

// A process's signal goes to whichever of its threads does not block it:
// the frame loop's, or one of SDL's, the music loader's or the route
// search's. A volatile sig_atomic_t is only good for a handler on the thread
// that reads it; a lock-free atomic is one a handler may store to and
// another thread read.
std::atomic<bool> stopSignal{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void OnStopSignal(int) {
    stopSignal.store(true);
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
    return stopSignal.load();
}
