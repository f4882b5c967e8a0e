// The SDL backend's pointer: the left mouse button (and SDL's touches, which
// it reports as that button), on the pixels of the picture last drawn.
#include "platform/sdl/pointer_events.h"

#include "platform/common/placement.h"
#include "platform/platform.h"
#include "platform/sdl/screen.h"

namespace {

PointerObserver pointerObserver;

// The picture's pixel under window point (x, y): the window's points are
// the output's pixels scaled (a high-density display has more pixels).
PicturePoint PictureUnder(PlatformScreen* screen, int32_t x, int32_t y) {
    int windowWidth = 0;
    int windowHeight = 0;
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetWindowSize(screen->window, &windowWidth, &windowHeight);
    if (windowWidth <= 0 || windowHeight <= 0 || !OutputSize(screen, &outputWidth, &outputHeight)) {
        return PicturePoint{-1, -1};
    }
    const int32_t outputX = int32_t(int64_t(x) * outputWidth / windowWidth);
    const int32_t outputY = int32_t(int64_t(y) * outputHeight / windowHeight);
    return PointOnPicture(screen->placed, screen->pictureWidth, screen->pictureHeight, outputX,
                          outputY);
}

}  // namespace

void ObservePointer(PointerObserver observer) {
    pointerObserver = observer;
}

void ObservePointerEvent(const SDL_Event& event, PlatformScreen* screen) {
    if (pointerObserver.changed == nullptr || screen == nullptr) {
        return;
    }
    int32_t phase = -1;
    int32_t x = 0;
    int32_t y = 0;
    if ((event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) &&
        event.button.button == SDL_BUTTON_LEFT) {
        phase = event.type == SDL_MOUSEBUTTONDOWN ? POINTER_PRESS : POINTER_RELEASE;
        x = event.button.x;
        y = event.button.y;
    } else if (event.type == SDL_MOUSEMOTION && (event.motion.state & SDL_BUTTON_LMASK) != 0) {
        phase = POINTER_DRAG;
        x = event.motion.x;
        y = event.motion.y;
    }
    if (phase >= 0) {
        const PicturePoint point = PictureUnder(screen, x, y);
        pointerObserver.changed(pointerObserver.context, point.x, point.y, phase);
    }
}
