// Opens the game's window and screen as the game does (no sound) and runs
// the game's own frame loop for 600 frames against the wall clock. Prints
// the renderer, whether vsync or the frame pacer set the pace, the time the
// frames took and the rate; fails when 600 frames are not 10 s within one
// frame.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/startup.h"
#include "platform/platform.h"

namespace {

constexpr int64_t PROBE_FRAMES = 600;
constexpr double PROBE_EXPECTED_SECONDS = 10.0;
constexpr double PROBE_FRAME_SECONDS = 1.0 / 60.0;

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
    auto start = std::chrono::steady_clock::now();
    int64_t frames = RunFrameLoop(session.screen, GameFrames(session), PROBE_FRAMES);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("renderer %s, paced by %s: %lld frames in %.4f s, %.3f frames per second\n",
                ScreenRendererName(session.screen).c_str(),
                ScreenPacedByVsync(session.screen) ? "vsync" : "the frame pacer",
                static_cast<long long>(frames), seconds, double(frames) / seconds);
    ReleaseDisplay(session);
    if (frames != PROBE_FRAMES) {
        return Fail("stopped early");
    }
    if (seconds < PROBE_EXPECTED_SECONDS - PROBE_FRAME_SECONDS ||
        seconds > PROBE_EXPECTED_SECONDS + PROBE_FRAME_SECONDS) {
        return Fail("600 frames did not take 10 s within one frame");
    }
    return 0;
}
