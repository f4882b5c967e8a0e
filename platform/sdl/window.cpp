// The SDL backend's windows: the game's borderless one and the lab's normal
// one.
#include "platform/sdl/window.h"

#include "platform/common/placement.h"
#include "platform/platform.h"
#include "platform/sdl/error.h"

// Opens a window hidden, wraps its SDL handle in a heap record that the caller owns, and later
// shows or destroys it through that record. Both creators return null with a reason in error when
// SDL refuses. Showing and destroying accept that null.
PlatformWindow* CreateMainWindow(int32_t width, int32_t height, std::string* error) {
    SDL_Rect screen{};
    int left = SDL_WINDOWPOS_CENTERED;
    int top = SDL_WINDOWPOS_CENTERED;
    if (SDL_GetDisplayBounds(0, &screen) == 0) {
        WindowOrigin origin = CentredWindowOrigin(screen.w, screen.h, width, height);
        // The origin is worked out from the display's size alone, so its desktop position is
        // added: 1920 plus 100 gives 2020.
        left = screen.x + origin.left;
        top = screen.y + origin.top;
    }
    SDL_Window* window =
        SDL_CreateWindow("", left, top, width, height, SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        SetError(error, "the window could not be created");
        return nullptr;
    }
    // Reached only once the window exists, so a failed creation leaves the cursor showing.
    SDL_ShowCursor(SDL_DISABLE);
    return new PlatformWindow{window};
}

PlatformWindow* CreateLabWindow(const char* title, int32_t canvasWidth, int32_t canvasHeight,
                                std::string* error) {
    SDL_Rect usable{0, 0, canvasWidth, canvasHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        usable = SDL_Rect{0, 0, canvasWidth, canvasHeight};
    }
    // A 320x200 canvas at scale 3 opens at 960x600.
    const int32_t scale = LabWindowScale(canvasWidth, canvasHeight, usable.w, usable.h);
    SDL_Window* window =
        SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, canvasWidth * scale,
                         canvasHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        SetError(error, "the window could not be created");
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window, canvasWidth / 2, canvasHeight / 2);
    return new PlatformWindow{window, true};
}

void ShowMainWindow(PlatformWindow* window) {
    if (window != nullptr) {
        SDL_ShowWindow(window->window);
        SDL_RaiseWindow(window->window);
    }
}

void DestroyMainWindow(PlatformWindow* window) {
    if (window != nullptr) {
        // The handle is read from the record, so the record goes last.
        SDL_DestroyWindow(window->window);
        delete window;
    }
}
