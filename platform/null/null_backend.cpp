// The null backend: no window, no sound, a fake clock. Everything succeeds
// but reading the screen back: nothing is shown or heard.
#include "platform/null/null_backend.h"

#include <algorithm>

#include "platform/common/placement.h"
#include "platform/platform.h"

struct PlatformWindow {
    bool fullScreen = false;
};

struct PlatformScreen {};

namespace {

NullBackendLog nullLog;
KeyReader nullKeys;
bool nullStop = false;
int64_t clockNow = 0;  // the fake clock, nanoseconds
int32_t soundsLoaded = 0;

bool NullKeyHeld(void*, int32_t virtualKey) {
    return nullKeys.held != nullptr && nullKeys.held(nullKeys.context, virtualKey);
}

int64_t FakeNow(void*) {
    return clockNow;
}

void FakeSleepUntil(void*, int64_t deadline) {
    clockNow = std::max(clockNow, deadline);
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
    clockNow = 0;
    soundsLoaded = 0;
}

// --- the contract ---------------------------------------------------------

bool StartVideo(std::string*) {
    return true;
}

PlatformWindow* CreateMainWindow(int32_t, int32_t, std::string*) {
    return new PlatformWindow{};
}

void ShowMainWindow(PlatformWindow*) {}

void DestroyMainWindow(PlatformWindow* window) {
    delete window;
}

PlatformScreen* CreateScreen(PlatformWindow* window, int32_t, int32_t, std::string* error) {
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

// Nothing waits for a retrace: the frame loop paces itself on the fake
// clock.
bool ScreenPacedByVsync(const PlatformScreen*) {
    return false;
}

void StopRelyingOnVsync(PlatformScreen*) {}

std::string ScreenRendererName(const PlatformScreen*) {
    return "null";
}

// There is no output to measure.
bool ScreenOutputSize(PlatformScreen*, int32_t*, int32_t*) {
    return false;
}

bool DrawPicture(PlatformScreen* screen, const PlatformPicture& picture) {
    return screen != nullptr && PictureIsDrawable(picture);
}

void PresentScreen(PlatformScreen*) {}

bool RecoverScreen(PlatformScreen* screen, bool, std::string*) {
    return screen != nullptr;
}

// Nothing is shown, so there is nothing to read back.
bool ReadScreen(PlatformScreen*, std::vector<uint32_t>*, int32_t*, int32_t*) {
    return false;
}

bool HandleEvents(PlatformScreen*) {
    return nullStop || StopSignalled();
}

KeyReader LiveKeyReader() {
    return KeyReader{NullKeyHeld, nullptr};
}

void ObserveKeys(KeyObserver) {
    // No events ever come: a headless driver calls the program's controls
    // itself.
}

void ObservePointer(PointerObserver) {
    // As with the keys: a headless driver calls the program's handler itself.
}

bool AudioOpen() {
    return true;
}

void AudioClose() {
    soundsLoaded = 0;
}

const char* AudioError() {
    return "the null backend has no audio";
}

int32_t AudioLoadSound(const uint8_t* data, size_t size) {
    if (data == nullptr || size == 0) {
        return -1;
    }
    return soundsLoaded++;
}

void AudioPlaySound(int32_t) {}

bool AudioPlayMusicLooped(const char* path) {
    return path != nullptr;
}

void AudioSetPaused(bool paused) {
    nullLog.audioPaused = paused;
}

PacerClock PlatformClock() {
    return PacerClock{FakeNow, FakeSleepUntil, nullptr};
}

// --- a normal window and full screen ------------------------------------------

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
