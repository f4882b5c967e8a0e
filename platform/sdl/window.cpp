// The SDL backend's window.
#include "platform/placement.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_objects.h"

PlatformWindow* CreateMainWindow(std::string* error) {
    SDL_Rect screen{};
    int left = SDL_WINDOWPOS_CENTERED;
    int top = SDL_WINDOWPOS_CENTERED;
    if (SDL_GetDisplayBounds(0, &screen) == 0) {
        WindowOrigin origin = CentredWindowOrigin(screen.w, screen.h);
        left = screen.x + origin.left;
        top = screen.y + origin.top;
    }
    SDL_Window* window = SDL_CreateWindow("", left, top, WINDOW_WIDTH, WINDOW_HEIGHT,
                                          SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        SetError(error, "the window could not be created");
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
