// The SDL backend's full screen: the game's window made to cover its
// display, whether a window manager grants the request or not, and the
// lab's switch on request.
#include "platform/platform.h"
#include "platform/sdl/error.h"
#include "platform/sdl/screen.h"
#include "platform/sdl/window.h"
#include "platform/sdl/x11.h"

namespace {

// A full-screen request must show within the first two seconds of frames;
// a window whose real size differs from the one SDL believes for half a
// second in a row was refused (a window manager that ignores the request),
// not granted late.
constexpr int32_t FULL_SCREEN_WATCH_FRAMES = 120;
constexpr int32_t FULL_SCREEN_PATIENCE_FRAMES = 30;
// How often the game's window looks whether a window manager came or went.
constexpr int32_t WINDOW_MANAGER_LOOK_FRAMES = 30;

// The window moved and sized to the bounds of its display.
bool PlaceOverDisplay(SDL_Window* window, std::string* error) {
    SDL_Rect bounds{};
    int index = SDL_GetWindowDisplayIndex(window);
    if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &bounds) != 0) {
        SetError(error, "the size of the display is unknown");
        return false;
    }
    SDL_SetWindowSize(window, bounds.w, bounds.h);
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    return true;
}

}  // namespace

// Full screen is the window manager's to grant. Without one nobody would:
// the window would keep its size while SDL drew as if it covered the
// screen. Then the window is made to cover the display itself.
bool CoverDisplay(PlatformScreen* screen, std::string* error) {
    screen->coversDisplay = true;
    screen->windowManager = !X11WithoutWindowManager(screen->window);
    screen->windowManagerLook = WINDOW_MANAGER_LOOK_FRAMES;
    if (!screen->windowManager) {
        return PlaceOverDisplay(screen->window, error);
    }
    if (SDL_SetWindowFullscreen(screen->window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        SetError(error, "the window could not be switched to full screen");
        return false;
    }
    screen->fullScreenWatch = FULL_SCREEN_WATCH_FRAMES;
    return true;
}

// SDL takes the request as granted at once; if the window manager ignores
// it, the window keeps its own size, SDL never hears otherwise and the
// picture would be placed for a screen the window does not cover.
void WatchFullScreen(PlatformScreen* screen) {
    // A window manager that ends hands the window back at the size it asked
    // for at first; one that comes finds it placed over the display by hand.
    if (screen->coversDisplay && --screen->windowManagerLook <= 0) {
        screen->windowManagerLook = WINDOW_MANAGER_LOOK_FRAMES;
        if (X11WithoutWindowManager(screen->window) == screen->windowManager) {
            screen->fullScreenWatch = 0;
            if (screen->windowManager) {
                SDL_SetWindowFullscreen(screen->window, 0);  // nobody is left to grant it
            }
            CoverDisplay(screen, nullptr);
        }
    }
    if (screen->fullScreenWatch <= 0) {
        return;
    }
    --screen->fullScreenWatch;
    int realWidth = 0;
    int realHeight = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(screen->window, &width, &height);
    if (!X11WindowSize(screen->window, &realWidth, &realHeight) ||
        (realWidth == width && realHeight == height)) {
        screen->fullScreenMisses = 0;
        return;
    }
    if (++screen->fullScreenMisses < FULL_SCREEN_PATIENCE_FRAMES) {
        return;
    }
    screen->fullScreenWatch = 0;
    SDL_SetWindowFullscreen(screen->window, 0);
    PlaceOverDisplay(screen->window, nullptr);
}

void SetWindowFullScreen(PlatformWindow* window, bool fullScreen) {
    if (window != nullptr && window->window != nullptr) {
        SDL_SetWindowFullscreen(window->window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
}

bool WindowIsFullScreen(const PlatformWindow* window) {
    return window != nullptr && window->window != nullptr &&
           (SDL_GetWindowFlags(window->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}
