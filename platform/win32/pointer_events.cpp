// The Windows backend's pointer: the left mouse button (and the touches
// Windows reports as it), on the pixels of the picture last drawn. Client
// coordinates are the output's pixels (the process is DPI aware).
#include "platform/win32/pointer_events.h"

#include <windowsx.h>

#include "platform/common/placement.h"
#include "platform/platform.h"
#include "platform/win32/screen.h"

namespace {

PointerObserver pointerObserver;

}  // namespace

void ObservePointer(PointerObserver observer) {
    pointerObserver = observer;
}

void ObservePointerMessage(UINT message, WPARAM wParam, LPARAM lParam, PlatformScreen* screen) {
    if (pointerObserver.changed == nullptr || screen == nullptr) {
        return;
    }
    int32_t phase = -1;
    if (message == WM_LBUTTONDOWN) {
        phase = POINTER_PRESS;
    } else if (message == WM_LBUTTONUP) {
        phase = POINTER_RELEASE;
    } else if (message == WM_MOUSEMOVE && (wParam & MK_LBUTTON) != 0) {
        phase = POINTER_DRAG;
    }
    if (phase < 0) {
        return;
    }
    const PicturePoint point =
        PointOnPicture(screen->place, screen->pictureWidth, screen->pictureHeight,
                       GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    pointerObserver.changed(pointerObserver.context, point.x, point.y, phase);
}
