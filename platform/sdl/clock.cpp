// The SDL backend's clock: the real one.
#include "platform/platform.h"

PacerClock PlatformClock() {
    return MonotonicClock();
}
