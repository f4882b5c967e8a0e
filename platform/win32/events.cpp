// The Windows backend's messages: every waiting one dispatched, then the
// pads read.
#include "platform/platform.h"
#include "platform/win32/gamepad.h"
#include "platform/win32/window.h"

bool HandleEvents(PlatformScreen* /*screen*/) {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // A quit message ends nothing: only the window's close does.
        if (message.message == WM_QUIT) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    PollGamepads();
    const PlatformWindow* window = CurrentWindow();
    return StopSignalled() || (window != nullptr && window->closeRequested);
}
