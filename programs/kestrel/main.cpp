// Program entry: start-up in order, the frame loop, the stop.
#include <cstdio>
#include <string>

#include "lib/cli/options.h"
#include "lib/files/printable.h"
#include "platform/platform.h"
#include "programs/kestrel/startup.h"
#include "sound/sound.h"

namespace {

// Exit code when the sound library cannot be started (-1 as a process
// status).
constexpr int EXIT_NO_SOUND = 255;
// USAGE_HEAD spells out these exit codes as well; change both together.
constexpr int EXIT_START_FAILED = 1;
constexpr int EXIT_BAD_OPTION = 2;

// Ends with the options heading because main appends the text of cli::Usage to it.
const char* const USAGE_HEAD =
    "usage: kestrel\n"
    "\n"
    "A movement test for one platformer character on a fixed stage, in full\n"
    "screen. Left and right: H and L or the arrows; the ladder: K and J or the\n"
    "arrows; jump (and let go of the ladder): X; quit: Escape. A game\n"
    "controller's d-pad, left stick and south button count as those keys.\n"
    "\n"
    "Environment:\n"
    "  KESTREL_PRESENT=renderer  show the frames through the accelerated renderer\n"
    "  KESTREL_PRESENT=surface   write them into the window's own pixels; unset,\n"
    "                            the game chooses by what draws\n"
    "  KESTREL_SOUND=off         play without sound (no audio device is opened)\n"
    "\n"
    "Exit status: 0 when ended (Escape, the window's close, a stop signal), 1\n"
    "when no display can be had, 2 for a bad option, 255 without an audio\n"
    "device.\n"
    "\n"
    "Options:\n";

int StartFailed(const std::string& what) {
    std::fprintf(stderr, "kestrel: %s\n", what.c_str());
    return EXIT_START_FAILED;
}

}  // namespace

int main(int argc, char** argv) {
    // The frame callback keeps this object's address, so it has to outlive the frame loop.
    static GameSession session;
    std::string error;

    // The game takes no options; its command line only answers --help.
    bool help = false;
    if (!cli::Parse({}, argc, argv, nullptr, Printable, help, error)) {
        std::fprintf(stderr, "kestrel: %s\n", error.c_str());
        return EXIT_BAD_OPTION;
    }
    // Answered before any start-up, so the help text needs neither a display nor an audio device.
    if (help) {
        std::fputs((std::string(USAGE_HEAD) + cli::Usage({})).c_str(), stdout);
        return 0;
    }

    // Installed ahead of the slower start-up steps: a signal that arrives during them sets the
    // flag, which the frame loop then finds.
    InstallStopSignals();
    if (!OpenGameDisplay(session, &error)) {
        return StartFailed(error);
    }
    // InitSoundLibrary prints its own one-line reason.
    if (InitSoundLibrary() == -1) {
        return EXIT_NO_SOUND;
    }
    LoadLandingSound();
    // The window was created hidden, so a failed display or sound start returns without ever
    // having shown it.
    ShowMainWindow(session.mainWindow);
    PlayGameMusic();

    // Both seams hold null function pointers by default; they must be filled before the loop runs
    // the first frame, which may poll keys.
    session.game.keys = LiveKeyReader();
    session.game.sound = SoundSeam{PlayLandingSoundSeam, nullptr};
    RunFrameLoop(session.screen, GameFrames(session), -1);

    // Runs only after the loop has returned, since the loop works on session.screen.
    ReleaseDisplay(session);
    return 0;
}
