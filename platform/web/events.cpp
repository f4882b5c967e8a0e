// The web backend's events: those that came since the last frame, handed
// on in order. Escape does not stop the page (a tab is closed by the
// browser); nothing else asks it to stop.
#include "platform/platform.h"
#include "platform/web/page.h"

bool HandleEvents(PlatformScreen* screen) {
    SampleGamepads();
    DeliverKeyEvents();
    DeliverPointerEvents(screen);
    return false;
}
