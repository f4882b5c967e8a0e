// Program entry: start-up in order, the frame loop, the stop.
#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "programs/kestrel/startup.h"
#include "sound/sound.h"

namespace {

// Exit code when the sound library cannot be started (-1 as a process
// status).
constexpr int EXIT_NO_SOUND = 255;
constexpr int EXIT_START_FAILED = 1;

int StartFailed(const std::string& what) {
    std::fprintf(stderr, "kestrel: %s\n", what.c_str());
    return EXIT_START_FAILED;
}

}  // namespace

int main() {
    static GameSession session;
    std::string error;

    InstallStopSignals();
    if (!OpenGameDisplay(session, &error)) {
        return StartFailed(error);
    }
    // InitSoundLibrary prints its own one-line reason.
    if (InitSoundLibrary() == -1) {
        return EXIT_NO_SOUND;
    }
    LoadLandingSound();
    ShowMainWindow(session.mainWindow);
    PlayGameMusic();

    session.game.keys = LiveKeyReader();
    session.game.sound = SoundSeam{PlayLandingSoundSeam, nullptr};
    RunFrameLoop(session.screen, GameFrames(session), -1);

    ReleaseDisplay(session);
    return 0;
}
