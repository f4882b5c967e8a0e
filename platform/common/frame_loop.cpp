/*
 * Drives the screen one frame at a time and decides after each present who holds the pace. The
 * pacer and the vsync watch live as long as one call.
 */
#include "platform/common/frame_loop.h"

#include "platform/common/frame_pacer.h"
#include "platform/platform.h"

int64_t RunFrameLoop(PlatformScreen* screen, FrameCallback frame, int64_t maxFrames) {
    FramePacer pacer;
    VsyncWatch watch;
    PacerClock clock = PlatformClock();
    bool pacing = !ScreenPacedByVsync(screen);
    if (pacing) {
        StartPacer(pacer, clock);
    }
    int64_t frames = 0;
    while (maxFrames < 0 || frames < maxFrames) {
        // A stop request ends the loop before the callback, so that frame is not counted.
        if (HandleEvents(screen)) {
            break;
        }
        const PlatformPicture picture =
            frame.run != nullptr ? frame.run(frame.context) : PlatformPicture{};
        if (picture.pixels != nullptr) {
            DrawPicture(screen, picture);
        }
        PresentScreen(screen);
        ++frames;
        if (!pacing && VsyncProvenAbsent(watch, clock.now(clock.context))) {
            StopRelyingOnVsync(screen);
        }
        // Asked every frame: a recreated renderer may have lost its vsync.
        bool wantPacing = !ScreenPacedByVsync(screen);
        // Deadlines must count from the switch, since the pacer's start is unset or old by then.
        if (wantPacing && !pacing) {
            StartPacer(pacer, clock);
        }
        pacing = wantPacing;
        if (pacing) {
            PaceFrame(pacer);
        }
    }
    return frames;
}
