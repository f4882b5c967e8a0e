// The web backend's start-up and windows: the page's canvas is the one
// window, already on the page and covering it; the lab's asks for nothing
// else.
#include <emscripten/html5.h>

#include "platform/platform.h"
#include "platform/web/page.h"

bool StartVideo(std::string*) {
    StartKeyEvents();
    StartPointerEvents();
    return true;
}

PlatformWindow* CreateMainWindow(int32_t, int32_t, std::string*) {
    return new PlatformWindow{};
}

PlatformWindow* CreateLabWindow(const char*, int32_t, int32_t, std::string*) {
    return new PlatformWindow{true};
}

void ShowMainWindow(PlatformWindow*) {}

void DestroyMainWindow(PlatformWindow* window) {
    delete window;
}

void SetWindowFullScreen(PlatformWindow*, bool fullScreen) {
    if (fullScreen) {
        // Granted only within a key press or a click; the lab acts on its
        // keys after the event, so the request waits for the next one.
        emscripten_request_fullscreen(PAGE_CANVAS, true);
    } else {
        emscripten_exit_fullscreen();
    }
}

bool WindowIsFullScreen(const PlatformWindow*) {
    EmscriptenFullscreenChangeEvent status{};
    return emscripten_get_fullscreen_status(&status) == EMSCRIPTEN_RESULT_SUCCESS &&
           status.isFullscreen;
}

void InstallStopSignals() {}

// A page is never asked to stop: closing its tab ends it.
bool StopSignalled() {
    return false;
}

std::string ProgramFolder() {
    return "";
}
