// The frame loop of a page: one frame per animation frame that the refresh
// pacer allows, 60 a second on displays of 60 Hz and faster. A hidden page
// gets no animation frames, so it pauses; it takes up again from the
// present moment, without the frames it missed. RunFrameLoop hands the
// thread back to the browser and never returns.
#include "platform/common/frame_loop.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include "platform/common/refresh_pacer.h"
#include "platform/platform.h"

namespace {

struct Loop {
    PlatformScreen* screen = nullptr;
    FrameCallback frame;
    int64_t maxFrames = -1;
    int64_t frames = 0;
    RefreshPacer pacer;
};

Loop loop;

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (!event->hidden) {
        RestartRefreshPacer(loop.pacer);
    }
    return EM_FALSE;
}

EM_BOOL OnAnimationFrame(double milliseconds, void*) {
    if (!StepDueAtRefresh(loop.pacer, int64_t(milliseconds * 1e6))) {
        return EM_TRUE;
    }
    if (HandleEvents(loop.screen)) {
        return EM_FALSE;
    }
    const PlatformPicture picture =
        loop.frame.run != nullptr ? loop.frame.run(loop.frame.context) : PlatformPicture{};
    if (picture.pixels != nullptr) {
        DrawPicture(loop.screen, picture);
    }
    PresentScreen(loop.screen);
    ++loop.frames;
    return loop.maxFrames < 0 || loop.frames < loop.maxFrames ? EM_TRUE : EM_FALSE;
}

}  // namespace

int64_t RunFrameLoop(PlatformScreen* screen, FrameCallback frame, int64_t maxFrames) {
    loop = Loop{};
    loop.screen = screen;
    loop.frame = frame;
    loop.maxFrames = maxFrames;
    emscripten_set_visibilitychange_callback(nullptr, true, OnVisibility);
    emscripten_request_animation_frame_loop(OnAnimationFrame, nullptr);
    emscripten_unwind_to_js_event_loop();
}
