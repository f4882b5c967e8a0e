// The web backend's pointer: the main mouse button and the first touch, on
// the pixels of the picture last drawn.
#include <emscripten/html5.h>

#include <vector>

#include "platform/common/placement.h"
#include "platform/platform.h"
#include "platform/web/page.h"

namespace {

// One queued press, drag or release. The handlers only append these; DeliverPointerEvents later
// converts them to picture points and empties the queue.
struct PointerChange {
    double x, y;  // CSS pixels from the canvas's top left
    int32_t phase;
};

PointerObserver pointerObserver;
std::vector<PointerChange> pointerChanges;
// True from a main-button press on the canvas until its release, so moves and releases of presses
// begun elsewhere are ignored. Touches leave it alone.
bool pressed = false;

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void*) {
    // Stays -1 for events that queue nothing, such as another button or a move with nothing
    // pressed.
    int32_t phase = -1;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && event->button == 0) {
        phase = POINTER_PRESS;
        pressed = true;
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP && event->button == 0 && pressed) {
        phase = POINTER_RELEASE;
        pressed = false;
    } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE && pressed) {
        phase = POINTER_DRAG;
    }
    if (phase >= 0) {
        pointerChanges.push_back({double(event->targetX), double(event->targetY), phase});
    }
    return EM_FALSE;
}

// Returning EM_TRUE also keeps the browser from following a touch with emulated mouse events,
// which OnMouse would queue a second time.
EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void*) {
    if (event->numTouches < 1) {
        return EM_FALSE;
    }
    const EmscriptenTouchPoint& touch = event->touches[0];
    int32_t phase = POINTER_DRAG;
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
        phase = POINTER_PRESS;
    } else if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
        phase = POINTER_RELEASE;
    }
    pointerChanges.push_back({double(touch.targetX), double(touch.targetY), phase});
    // Taken: a touch on the canvas neither scrolls nor zooms the page.
    return EM_TRUE;
}

}  // namespace

void StartPointerEvents() {
    emscripten_set_mousedown_callback(PAGE_CANVAS, nullptr, true, OnMouse);
    // Releases and moves are heard on the window, so a drag that leaves the canvas still continues
    // and ends. Their targetX and targetY count from the window's corner, so the canvas must start
    // there too.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, OnMouse);
    emscripten_set_touchstart_callback(PAGE_CANVAS, nullptr, true, OnTouch);
    emscripten_set_touchmove_callback(PAGE_CANVAS, nullptr, true, OnTouch);
    emscripten_set_touchend_callback(PAGE_CANVAS, nullptr, true, OnTouch);
    emscripten_set_touchcancel_callback(PAGE_CANVAS, nullptr, true, OnTouch);
}

// Changes still queued go to the new observer.
void ObservePointer(PointerObserver observer) {
    pointerObserver = observer;
}

void DeliverPointerEvents(PlatformScreen* screen) {
    if (pointerObserver.changed != nullptr && screen != nullptr) {
        double cssWidth = 0;
        double cssHeight = 0;
        emscripten_get_element_css_size(PAGE_CANVAS, &cssWidth, &cssHeight);
        int32_t width = 0;
        int32_t height = 0;
        CanvasSize(&width, &height);
        // On a canvas 800 CSS pixels wide and 1600 of its own, x = 100 becomes 100 * 1600 / 800 =
        // 200.
        for (const PointerChange& change : pointerChanges) {
            // CSS pixels to the canvas's own (a high-density display has more).
            const int32_t x = cssWidth > 0 ? int32_t(change.x * width / cssWidth) : -1;
            const int32_t y = cssHeight > 0 ? int32_t(change.y * height / cssHeight) : -1;
            // The placement is the one DrawPicture last stored, even for events queued before that
            // draw.
            const PicturePoint point =
                PointOnPicture(screen->placed, screen->pictureWidth, screen->pictureHeight, x, y);
            pointerObserver.changed(pointerObserver.context, point.x, point.y, change.phase);
        }
    }
    // Emptied even with no observer or screen, so old input is not delivered later.
    pointerChanges.clear();
}
