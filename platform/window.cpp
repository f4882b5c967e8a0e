/*
 * Starts SDL's video, makes, shows and destroys the borderless window, and turns stop signals into
 * a flag. StartVideo must succeed before CreateMainWindow, whose record holds the SDL window until
 * DestroyMainWindow frees both. The signal part stands apart: the handler sets stopSignal and
 * StopSignalled reads it.
 */
#include "platform/window.h"

#include <csignal>
#include <cstdlib>

#include "platform/sdl_objects.h"

namespace {

// Written in a signal handler, where little more than storing to this type is allowed. It is not
// cleared again, so a stop noticed late still counts.
volatile std::sig_atomic_t stopSignal = 0;

void OnStopSignal(int) {
    stopSignal = 1;
}

bool EnvironmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

}  // namespace

bool StartVideo(std::string* error) {
    // Our own handlers turn SIGINT and SIGTERM into the same stop as Escape.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Any one of the three being non-empty leaves the choice of driver to SDL.
    bool noDisplay = !EnvironmentSet("DISPLAY") && !EnvironmentSet("WAYLAND_DISPLAY") &&
                     !EnvironmentSet("SDL_VIDEODRIVER");
    if (noDisplay) {
        // Left to itself SDL would fall back to its invisible offscreen
        // driver and the game would run unseen. X11 is the one to try; its
        // failure is the reason given.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {
        return true;
    }
    if (error != nullptr) {
        *error = noDisplay ? "no display to show the game on (neither DISPLAY nor "
                             "WAYLAND_DISPLAY is set): SDL video: "
                           : "SDL video could not start: ";
        *error += SDL_GetError();
    }
    return false;
}

WindowOrigin CentredWindowOrigin(int32_t screenWidth, int32_t screenHeight) {
    // On 1366 by 768 this gives 683 - 256 = 427 and 384 - 224 = 160. A screen smaller than the
    // window gives a negative origin.
    return WindowOrigin{screenWidth / 2 - WINDOW_WIDTH / 2, screenHeight / 2 - WINDOW_HEIGHT / 2};
}

PlatformWindow* CreateMainWindow(std::string* error) {
    SDL_Rect screen{};
    int left = SDL_WINDOWPOS_CENTERED;
    int top = SDL_WINDOWPOS_CENTERED;
    // The origin counts from display 0's own corner, hence screen.x and screen.y. If the query
    // fails, SDL centres the window.
    if (SDL_GetDisplayBounds(0, &screen) == 0) {
        WindowOrigin origin = CentredWindowOrigin(screen.w, screen.h);
        left = screen.x + origin.left;
        top = screen.y + origin.top;
    }
    SDL_Window* window = SDL_CreateWindow("", left, top, WINDOW_WIDTH, WINDOW_HEIGHT,
                                          SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        if (error != nullptr) {
            *error = std::string("the window could not be created: ") + SDL_GetError();
        }
        return nullptr;
    }
    SDL_ShowCursor(SDL_DISABLE);
    return new PlatformWindow{window};
}

void ShowMainWindow(PlatformWindow* window) {
    if (window != nullptr) {
        SDL_ShowWindow(window->window);
        SDL_RaiseWindow(window->window);
    }
}

void DestroyMainWindow(PlatformWindow* window) {
    if (window != nullptr) {
        SDL_DestroyWindow(window->window);
        delete window;
    }
}

void InstallStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool StopSignalled() {
    return stopSignal != 0;
}
