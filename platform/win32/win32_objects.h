// The Windows backend's own records and helpers. Included only by
// platform/win32/*.cpp, each of which includes the Windows headers itself
// (after the program's headers, whose arrow key constants they replace by
// macros of the same values).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/placement.h"

struct IDirect3D9;
struct IDirect3DDevice9;
struct IDirect3DSurface9;

// The window class of the game's window.
constexpr const wchar_t* MAIN_WINDOW_CLASS = L"MainWindow";

struct PlatformWindow {
    HWND window = nullptr;
    bool closeRequested = false;  // WM_CLOSE seen: the frame loop stops
};

enum class Presenter { DIRECT3D9, GDI };

struct PlatformScreen {
    PlatformWindow* window = nullptr;
    Presenter presenter = Presenter::GDI;
    // Direct3D 9: the object, the device, and the surface each frame is
    // copied into before it is stretched onto the back buffer.
    IDirect3D9* direct3D = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DSurface9* frameSurface = nullptr;
    bool exclusive = false;   // full screen at 640 by 480
    bool deviceLost = false;  // waiting until the device can be reset
    bool pacedByVsync = false;
    int32_t outputWidth = 0;  // the back buffer (Direct3D) or client area (GDI)
    int32_t outputHeight = 0;
    // The last frame as it was drawn: GDI shows it on every paint, and
    // ReadScreen reads it.
    std::vector<uint32_t> frame;
    ScreenPlacement place{};
};

// Message loop state shared by the window procedure and HandleEvents.
PlatformWindow* MainWindowRecord();

// Called by the window procedure on WM_PAINT: shows the last frame again.
void RepaintScreen(PlatformScreen* screen);

// The screen the window shows, for its window procedure.
void SetWindowScreen(PlatformScreen* screen);
PlatformScreen* WindowScreen();

// Gamepads: read once per HandleEvents.
void PollGamepads();
bool GamepadHolds(int32_t virtualKey);

// True when running under Wine, which ignores a presentation interval.
bool RunningUnderWine();
