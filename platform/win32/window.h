// The Windows backend's window record. Included only by platform/win32/,
// whose files include the Windows headers after the program's own (the
// arrow key constants of game/player/seams.h give way to the Windows macros of
// the same values).
#pragma once

#include <windows.h>

#include <cstdint>

struct PlatformScreen;

struct PlatformWindow {
    HWND window = nullptr;
    bool lab = false;             // the lab's window: decorated, resizable, cursor shown
    bool closeRequested = false;  // WM_CLOSE seen: the frame loop stops
    // The lab's full screen, and the window as it was before it.
    bool fullScreen = false;
    LONG_PTR windowedStyle = 0;
    RECT windowedRect{};
    PlatformScreen* screen = nullptr;  // what shows pictures on it, for WM_PAINT
};

// The window the message loop serves (the program has one).
PlatformWindow* CurrentWindow();

// The rectangle of the primary monitor, in screen pixels.
RECT PrimaryMonitorRect();

// Moves and sizes the window to cover rect, without activating it.
void CoverRect(HWND window, const RECT& rect);

// The client area's size in pixels.
void ClientSize(HWND window, int32_t* width, int32_t* height);

// True under Wine, which presents at once whatever the interval asks and
// only pretends to change the display's mode on an X server that cannot.
bool RunningUnderWine();
