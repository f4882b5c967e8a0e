// The Windows backend's full screen for the lab: the window without its
// frame over the whole monitor it is on, and back as it was.
#include "platform/platform.h"
#include "platform/win32/window.h"

void SetWindowFullScreen(PlatformWindow* window, bool fullScreen) {
    if (window == nullptr || window->fullScreen == fullScreen) {
        return;
    }
    HWND handle = window->window;
    if (fullScreen) {
        window->windowedStyle = GetWindowLongPtrW(handle, GWL_STYLE);
        GetWindowRect(handle, &window->windowedRect);
        RECT monitorRect = PrimaryMonitorRect();
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (GetMonitorInfoW(MonitorFromWindow(handle, MONITOR_DEFAULTTOPRIMARY), &info)) {
            monitorRect = info.rcMonitor;
        }
        SetWindowLongPtrW(handle, GWL_STYLE,
                          (window->windowedStyle & ~LONG_PTR(WS_OVERLAPPEDWINDOW)) | WS_POPUP);
        CoverRect(handle, monitorRect);
    } else {
        SetWindowLongPtrW(handle, GWL_STYLE, window->windowedStyle);
        CoverRect(handle, window->windowedRect);
    }
    window->fullScreen = fullScreen;
}

bool WindowIsFullScreen(const PlatformWindow* window) {
    return window != nullptr && window->fullScreen;
}
