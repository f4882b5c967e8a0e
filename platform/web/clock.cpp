// The web backend's clock: the page's monotonic milliseconds. It cannot
// sleep: the frame loop waits for the next animation frame instead.
#include <emscripten.h>

#include "platform/platform.h"

namespace {

int64_t PageNow(void*) {
    return int64_t(emscripten_get_now() * 1e6);
}

void NoSleep(void*, int64_t) {}

}  // namespace

PacerClock PlatformClock() {
    return PacerClock{PageNow, NoSleep, nullptr};
}
