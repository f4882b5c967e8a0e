// The main loop: one frame per present, over the platform contract, so it
// runs the same on either backend.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The program's part of a frame. Called once per frame by RunFrameLoop,
// after the events and before the present. Returns the finished picture to
// show (DrawPicture), or one without pixels when there is nothing new to
// show.
struct FrameCallback {
    PlatformPicture (*run)(void* context) = nullptr;
    void* context = nullptr;
};

// Runs frames until a stop request (or, when maxFrames >= 0, until that
// many frames ran): HandleEvents, the callback, DrawPicture and
// PresentScreen, then the wait for the next frame. Waiting is the
// presentation's own when it has a real 60 Hz vsync, otherwise the frame
// pacer's on PlatformClock. Returns the number of frames run.
int64_t RunFrameLoop(PlatformScreen* screen, FrameCallback frame, int64_t maxFrames);
