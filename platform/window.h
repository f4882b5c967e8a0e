// The program's window, SDL's start-up and the stop requests that come from
// outside the window (signals).
#pragma once

#include <cstdint>
#include <string>

struct PlatformWindow;

constexpr int32_t WINDOW_WIDTH = 512;
constexpr int32_t WINDOW_HEIGHT = 448;

// Starts SDL's video and events. False with a one-line reason, which says so
// when there is no display to open a window on.
bool StartVideo(std::string* error);

struct WindowOrigin {
    int32_t left, top;
    bool operator==(const WindowOrigin&) const = default;
};

// Top left of the window centred on a screen of this size (integer halves).
WindowOrigin CentredWindowOrigin(int32_t screenWidth, int32_t screenHeight);

// The borderless 512 by 448 window, centred on the primary screen, with an
// empty title and the mouse cursor hidden. It stays hidden until
// ShowMainWindow. Null with a one-line reason.
PlatformWindow* CreateMainWindow(std::string* error);
void ShowMainWindow(PlatformWindow* window);
void DestroyMainWindow(PlatformWindow* window);

// SIGINT and SIGTERM only set a flag; the frame loop checks it and stops the
// way Escape does.
void InstallStopSignals();
bool StopSignalled();
