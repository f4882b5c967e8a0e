// The null backend: no window, no sound, a fake clock. Everything succeeds,
// nothing is shown or heard, and NullLog() tells what was asked.
#include "platform/null/null_backend.h"

#include <algorithm>

#include "platform/platform.h"

struct PlatformWindow {
    bool shown = false;
    bool fullScreen = false;
};

struct PlatformScreen {
    bool pacedByVsync = false;
};

namespace {

NullBackendLog nullLog;
KeyReader nullKeys;
bool nullStop = false;
std::vector<uint32_t> shownFrame;

bool NullKeyHeld(void*, int32_t virtualKey) {
    return nullKeys.held != nullptr && nullKeys.held(nullKeys.context, virtualKey);
}

int64_t FakeNow(void*) {
    return nullLog.clockNow;
}

void FakeSleepUntil(void*, int64_t deadline) {
    nullLog.clockNow = std::max(nullLog.clockNow, deadline);
}

}  // namespace

// --- controls -------------------------------------------------------------

const NullBackendLog& NullLog() {
    return nullLog;
}

void NullUseKeys(KeyReader keys) {
    nullKeys = keys;
}

void NullRequestStop() {
    nullStop = true;
}

void NullReset() {
    nullLog = NullBackendLog{};
    nullKeys = KeyReader{};
    nullStop = false;
    shownFrame.clear();
}

const std::vector<uint32_t>& NullShownFrame() {
    return shownFrame;
}

// --- the contract ---------------------------------------------------------

bool StartVideo(std::string*) {
    return true;
}

PlatformWindow* CreateMainWindow(std::string*) {
    return new PlatformWindow{};
}

void ShowMainWindow(PlatformWindow* window) {
    if (window != nullptr) {
        window->shown = true;
    }
}

void DestroyMainWindow(PlatformWindow* window) {
    delete window;
}

PlatformScreen* CreateScreen(PlatformWindow* window, std::string* error) {
    if (window == nullptr) {
        if (error != nullptr) {
            *error = "the screen needs a window, and there is none";
        }
        return nullptr;
    }
    return new PlatformScreen{};
}

void DestroyScreen(PlatformScreen* screen) {
    delete screen;
}

bool ScreenPacedByVsync(const PlatformScreen* screen) {
    return screen != nullptr && screen->pacedByVsync;
}

void StopRelyingOnVsync(PlatformScreen* screen) {
    if (screen != nullptr) {
        screen->pacedByVsync = false;
    }
}

std::string ScreenRendererName(const PlatformScreen*) {
    return "null";
}

bool DrawBackBuffer(PlatformScreen* screen, const uint32_t* backBuffer) {
    if (screen == nullptr || backBuffer == nullptr) {
        return false;
    }
    shownFrame.assign(backBuffer, backBuffer + size_t(PLATFORM_FRAME_WIDTH) * PLATFORM_FRAME_HEIGHT);
    ++nullLog.framesDrawn;
    return true;
}

void PresentScreen(PlatformScreen* screen) {
    if (screen != nullptr) {
        ++nullLog.presents;
    }
}

bool RecoverScreen(PlatformScreen* screen, bool, std::string*) {
    return screen != nullptr;
}

bool ReadScreen(PlatformScreen* screen, std::vector<uint32_t>* pixels, int32_t* width,
                int32_t* height) {
    if (screen == nullptr || shownFrame.empty()) {
        return false;
    }
    *pixels = shownFrame;
    *width = PLATFORM_FRAME_WIDTH;
    *height = PLATFORM_FRAME_HEIGHT;
    return true;
}

bool HandleEvents(PlatformScreen*) {
    return nullStop || StopSignalled();
}

KeyReader LiveKeyReader() {
    return KeyReader{NullKeyHeld, nullptr};
}

bool AudioOpen() {
    return true;
}

void AudioClose() {
    nullLog.soundsLoaded = 0;
}

const char* AudioError() {
    return "the null backend has no audio";
}

int32_t AudioLoadSound(const uint8_t* data, size_t size) {
    if (data == nullptr || size == 0) {
        return -1;
    }
    return nullLog.soundsLoaded++;
}

void AudioPlaySound(int32_t handle) {
    if (handle >= 0 && handle < nullLog.soundsLoaded) {
        ++nullLog.soundsPlayed;
    }
}

bool AudioPlayMusicLooped(const char* path) {
    nullLog.musicPath = path != nullptr ? path : "";
    return path != nullptr;
}

PacerClock PlatformClock() {
    return PacerClock{FakeNow, FakeSleepUntil, nullptr};
}

// --- the lab's part of the contract -----------------------------------------

PlatformWindow* CreateLabWindow(const char*, int32_t, int32_t, std::string*) {
    return new PlatformWindow{};
}

void SetWindowFullScreen(PlatformWindow* window, bool fullScreen) {
    if (window != nullptr) {
        window->fullScreen = fullScreen;
    }
}

bool WindowIsFullScreen(const PlatformWindow* window) {
    return window != nullptr && window->fullScreen;
}

bool DrawCanvas(PlatformScreen* screen, const uint32_t* pixels, int32_t width, int32_t height) {
    if (screen == nullptr || pixels == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    ++nullLog.canvasesDrawn;
    return true;
}

void ObserveControlKeys(ControlKeyObserver) {
    // No events ever come: a headless driver calls the lab's controls itself.
}

void AudioSetPaused(bool paused) {
    nullLog.audioPaused = paused;
}
