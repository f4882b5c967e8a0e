// Opens the game's window and screen as the game does (no sound) and runs
// the game's own frame loop for 180 frames, timed on the clock the frame
// pacer runs on. Prints the renderer, whether vsync or the frame pacer set
// the pace, the time the frames took and the rate. Checks only what holds on
// a busy machine: the loop never runs ahead of 60 frames per second by more
// than 5 %, and, with the time the loop's thread stood ready but had no
// processor taken out, it does not fall behind by more than 5 % either. How
// closely the pace is kept is the pacing benchmark's figure, not a test.
#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "programs/kestrel/startup.h"

namespace {

// Three seconds of frames: the pacer keeps to its schedule and catches up
// a frame that came late, so a short run shows the pace as a long one does.
constexpr int64_t PROBE_FRAMES = 180;
constexpr double PROBE_RATE = 60.0;
constexpr double PROBE_RATE_TOLERANCE = 0.05;

// Nanoseconds this thread has spent ready to run but waiting for a
// processor (the second figure of Linux's schedstat), or 0 when the system
// does not say: then the plain rate is all there is.
int64_t ReadyButWaiting() {
    std::FILE* file = std::fopen("/proc/thread-self/schedstat", "r");
    if (file == nullptr) {
        return 0;
    }
    long long onProcessor = 0;
    long long waiting = 0;
    if (std::fscanf(file, "%lld %lld", &onProcessor, &waiting) != 2) {
        waiting = 0;
    }
    std::fclose(file);
    return waiting;
}

int Fail(const std::string& what) {
    std::fprintf(stderr, "kestrel-frame-rate: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main() {
    static GameSession session;
    std::string error;
    InstallStopSignals();
    if (!OpenGameDisplay(session, &error)) {
        return Fail(error);
    }
    ShowMainWindow(session.mainWindow);
    session.game.keys = LiveKeyReader();

    // The first frames wait for the window to be mapped; time a steady run.
    RunFrameLoop(session.screen, GameFrames(session), 30);
    const PacerClock clock = PlatformClock();
    const int64_t start = clock.now(clock.context);
    const int64_t waitingBefore = ReadyButWaiting();
    const int64_t frames = RunFrameLoop(session.screen, GameFrames(session), PROBE_FRAMES);
    const int64_t elapsed = clock.now(clock.context) - start;
    const int64_t waiting = ReadyButWaiting() - waitingBefore;
    const double seconds = double(elapsed) / 1e9;
    const double rate = double(frames) / seconds;
    // A frame that waited for a processor is late through no fault of the
    // pace; the pacer catches up what it can, the rest is the machine's.
    const double rateOwnTime = double(frames) / (double(elapsed - waiting) / 1e9);
    std::printf(
        "renderer %s, paced by %s: %lld frames in %.4f s, %.3f frames per second "
        "(%.4f s ready but waiting for a processor; without it %.3f)\n",
        ScreenRendererName(session.screen).c_str(),
        ScreenPacedByVsync(session.screen) ? "vsync" : "the frame pacer",
        static_cast<long long>(frames), seconds, rate, double(waiting) / 1e9, rateOwnTime);
    ReleaseDisplay(session);
    if (frames != PROBE_FRAMES) {
        return Fail("stopped early");
    }
    if (rate > PROBE_RATE * (1.0 + PROBE_RATE_TOLERANCE)) {
        return Fail("the frames ran ahead of 60 per second by more than 5 %");
    }
    if (rateOwnTime < PROBE_RATE * (1.0 - PROBE_RATE_TOLERANCE)) {
        return Fail("the frames fell behind 60 per second by more than 5 %");
    }
    return 0;
}
