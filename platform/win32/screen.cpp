// The Windows backend's screen: one of two presenters, chosen by
// platform/win32/present_way.cpp: Direct3D 9 (present_d3d9.cpp) or GDI
// (present_gdi.cpp). Here what they share: the output following the
// window's size, the pacing, the name for reports, and each call of the
// contract handed to the presenter in use.
#include "platform/win32/screen.h"

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/present_d3d9.h"
#include "platform/win32/present_gdi.h"
#include "platform/win32/present_way.h"

PlatformScreen* CreateScreen(PlatformWindow* window, int32_t pictureWidth, int32_t pictureHeight,
                             std::string* error) {
    if (window == nullptr) {
        if (error != nullptr) {
            *error = "no window";
        }
        return nullptr;
    }
    PresentWay way = PresentWay::Automatic;
    if (!PresentWayAsked(&way, error)) {
        return nullptr;
    }
    auto* screen = new PlatformScreen{};
    screen->window = window;
    if (!ChoosePresenter(screen, way, pictureWidth, pictureHeight, error)) {
        delete screen;
        return nullptr;
    }
    window->screen = screen;
    return screen;
}

void DestroyScreen(PlatformScreen* screen) {
    if (screen == nullptr) {
        return;
    }
    if (screen->window != nullptr && screen->window->screen == screen) {
        screen->window->screen = nullptr;
    }
    StopDirect3D(screen);
    delete screen;
}

bool ScreenPacedByVsync(const PlatformScreen* screen) {
    // A lost device presents nothing, so it waits for nothing either.
    return screen != nullptr && screen->pacedByVsync && !screen->deviceLost;
}

void StopRelyingOnVsync(PlatformScreen* screen) {
    if (screen != nullptr) {
        screen->pacedByVsync = false;
    }
}

std::string ScreenRendererName(const PlatformScreen* screen) {
    if (screen == nullptr) {
        return "none";
    }
    if (screen->presenter == Presenter::GDI) {
        return "GDI";
    }
    return screen->exclusive ? "Direct3D 9, full screen" : "Direct3D 9, windowed";
}

bool FollowWindowSize(PlatformScreen* screen) {
    if (screen->exclusive) {
        return true;
    }
    HWND window = screen->window->window;
    int32_t width = 0;
    int32_t height = 0;
    ClientSize(window, &width, &height);
    if (width > LARGEST_OUTPUT || height > LARGEST_OUTPUT) {
        RECT frame{0, 0, width < LARGEST_OUTPUT ? width : LARGEST_OUTPUT,
                   height < LARGEST_OUTPUT ? height : LARGEST_OUTPUT};
        AdjustWindowRect(&frame, DWORD(GetWindowLongPtrW(window, GWL_STYLE)), FALSE);
        SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return false;
    }
    if (width <= 0 || height <= 0 ||
        (width == screen->outputWidth && height == screen->outputHeight)) {
        return true;
    }
    screen->outputWidth = width;
    screen->outputHeight = height;
    if (screen->presenter == Presenter::DIRECT3D9) {
        // A new back buffer: the device is reset at the new size.
        screen->deviceLost = true;
    }
    return true;
}

bool ScreenOutputSize(PlatformScreen* screen, int32_t* width, int32_t* height) {
    // The size the next DrawPicture places its picture in: the window's
    // client area as it is now (or the full-screen mode's size).
    if (screen == nullptr || width == nullptr || height == nullptr || !FollowWindowSize(screen) ||
        screen->outputWidth <= 0 || screen->outputHeight <= 0) {
        return false;
    }
    *width = screen->outputWidth;
    *height = screen->outputHeight;
    return true;
}

void PresentScreen(PlatformScreen* screen) {
    if (screen == nullptr) {
        return;
    }
    if (screen->presenter == Presenter::GDI) {
        PresentGdi(screen);
    } else {
        PresentDirect3D(screen);
    }
}

void RepaintScreen(PlatformScreen* screen) {
    if (screen->presenter == Presenter::GDI) {
        RepaintGdi(screen);
    }
    // Direct3D shows the next picture within a frame anyway.
}

bool RecoverScreen(PlatformScreen* screen, bool /*deviceReset*/, std::string* error) {
    if (screen == nullptr || screen->presenter != Presenter::DIRECT3D9) {
        return true;
    }
    return RecoverDirect3D(screen, error);
}

bool ReadScreen(PlatformScreen* screen, std::vector<uint32_t>* pixels, int32_t* width,
                int32_t* height) {
    if (screen == nullptr || pixels == nullptr || screen->pixels.empty()) {
        return false;
    }
    *width = screen->outputWidth;
    *height = screen->outputHeight;
    pixels->assign(size_t(*width) * size_t(*height), BLACK);
    if (screen->presenter == Presenter::DIRECT3D9) {
        return ReadDirect3D(screen, pixels);
    }
    return ReadGdi(screen, pixels);
}
