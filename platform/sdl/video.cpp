// SDL's start-up for the SDL backend.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/gamepad.h"
#include "platform/sdl/x11.h"

namespace {

const char* Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// SDL's drivers that open no window a person can see. SDL falls back to
// them when no real display answers; then the game would run unseen.
bool DriverIsInvisible(const char* driver) {
    for (const char* invisible : {"offscreen", "dummy", "evdev"}) {
        if (SDL_strcasecmp(driver, invisible) == 0) {
            return true;
        }
    }
    return false;
}

// True when SDL_VIDEODRIVER (a comma-separated list) names this driver.
bool DriverAskedFor(const char* driver) {
    const char* asked = Environment("SDL_VIDEODRIVER");
    if (asked == nullptr) {
        return false;
    }
    std::string list = asked;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        if (SDL_strcasecmp(list.substr(start, end - start).c_str(), driver) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// "the display :77", "the display wayland-9", or both, as the user set them.
std::string DisplaysTried() {
    const char* x11 = Environment("DISPLAY");
    const char* wayland = Environment("WAYLAND_DISPLAY");
    std::string named;
    if (x11 != nullptr) {
        named = std::string("the display ") + x11 + " (DISPLAY)";
    }
    if (wayland != nullptr) {
        named += (named.empty() ? "the display " : " nor ") + std::string(wayland) +
                 " (WAYLAND_DISPLAY)";
    }
    return named;
}

// The drivers that can show the game to a person, for the displays the user
// has: X11 when DISPLAY is set, Wayland when WAYLAND_DISPLAY is, and KMSDRM
// (a console without either) last. Left to itself SDL would go on to its
// invisible drivers when none of these answers.
std::string RealDrivers() {
    std::string drivers;
    if (Environment("DISPLAY") != nullptr) {
        drivers += "x11,";
    }
    if (Environment("WAYLAND_DISPLAY") != nullptr) {
        drivers += "wayland,";
    }
    if (drivers.empty()) {
        // Neither is set: X11 is still tried, so that its reason is given.
        drivers = "x11,";
    }
    return drivers + "kmsdrm";
}

}  // namespace

bool StartVideo(std::string* error) {
    // Our own handlers turn SIGINT, SIGTERM and SIGHUP into the same stop as
    // Escape.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const bool driverAsked = Environment("SDL_VIDEODRIVER") != nullptr;
    if (!driverAsked) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, RealDrivers().c_str());
    }
    const std::string tried = DisplaysTried();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error != nullptr) {
            if (driverAsked) {
                *error = "SDL video could not start: ";
            } else if (tried.empty()) {
                *error =
                    "no display to show the game on (neither DISPLAY nor WAYLAND_DISPLAY "
                    "is set): SDL video: ";
            } else {
                *error = tried + " could not be opened: ";
            }
            *error += SDL_GetError();
        }
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && DriverIsInvisible(driver) && !DriverAskedFor(driver)) {
        if (error != nullptr) {
            *error = (tried.empty() ? std::string("the display") : tried) +
                     " could not be opened, and SDL's " + driver + " driver shows nothing";
        }
        SDL_Quit();
        return false;
    }
    X11ReportLostDisplay();
    StartGamepads();
    return true;
}
