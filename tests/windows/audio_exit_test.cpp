// The game never closes its sound; the process's exit must still find it
// closed before the runtime ends what was made before it was opened (the
// mixer's buffers, which the feeder thread and the device read).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

namespace {

constexpr const char* MUSIC = KESTREL_SOURCE_DIR "/game/res/bgm.mp3";

// Registered before the sound is opened, so it runs after whatever the
// sound registered then: music starts only on an open device.
void ReportWhetherTheSoundIsOpen() {
    const bool open = AudioPlayMusicLooped(MUSIC);
    std::fputs(open ? "the sound is still open\n" : "the sound is closed\n", stderr);
    std::fflush(stderr);
    std::_Exit(open ? 3 : 0);
}

TEST(AudioAtExit, TheSoundIsClosedBeforeWhatWasMadeBeforeItIsEnded) {
    EXPECT_EXIT(
        {
            _putenv_s("KESTREL_SOUND", "off");
            std::atexit(ReportWhetherTheSoundIsOpen);
            if (!AudioOpen()) {
                std::_Exit(4);
            }
            std::exit(0);
        },
        testing::ExitedWithCode(0), "the sound is closed");
}

}  // namespace
