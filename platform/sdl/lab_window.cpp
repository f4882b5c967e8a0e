// The SDL backend's part for the lab: a normal resizable window, the canvas
// drawn on it at a whole scale, full screen on F11, the control keys and a
// pause of the mixer.
#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/lab_placement.h"
#include "platform/platform.h"
#include "platform/sdl/input_hooks.h"
#include "platform/sdl/sdl_objects.h"

namespace {

ControlKeyObserver controlObserver;

// Goes by the key code, not the scancode, so the control keys follow the keyboard layout. The
// keypad's digits have SDL codes of their own and give CONTROL_NONE.
int32_t ControlKeyOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_SPACE:
            return CONTROL_SPACE;
        case SDLK_PERIOD:
            return CONTROL_PERIOD;
        case SDLK_COMMA:
            return CONTROL_COMMA;
        case SDLK_BACKSPACE:
            return CONTROL_BACKSPACE;
        case SDLK_TAB:
            return CONTROL_TAB;
        case SDLK_1:
            return CONTROL_1;
        case SDLK_2:
            return CONTROL_2;
        case SDLK_3:
            return CONTROL_3;
        case SDLK_4:
            return CONTROL_4;
        case SDLK_r:
            return CONTROL_R;
        case SDLK_m:
            return CONTROL_M;
        case SDLK_F1:
            return CONTROL_F1;
        case SDLK_F2:
            return CONTROL_F2;
        case SDLK_F3:
            return CONTROL_F3;
        case SDLK_F4:
            return CONTROL_F4;
        case SDLK_F5:
            return CONTROL_F5;
        case SDLK_F9:
            return CONTROL_F9;
        case SDLK_F11:
            return CONTROL_F11;
        default:
            return CONTROL_NONE;
    }
}

}  // namespace

// The window's size is the canvas times a whole scale that LabWindowScale picks from the display's
// usable area: a 320x200 canvas at scale 3 opens at 960x600. It is created hidden, so nothing
// appears until it is shown. On failure the result is null and error gets the reason.
PlatformWindow* CreateLabWindow(const char* title, int32_t canvasWidth, int32_t canvasHeight,
                                std::string* error) {
    SDL_Rect usable{0, 0, canvasWidth, canvasHeight};
    // Asks about display 0. If that fails, the canvas's own size stands in for the usable area, so
    // the scale is still worked out from real numbers.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        usable = SDL_Rect{0, 0, canvasWidth, canvasHeight};
    }
    const int32_t scale = LabWindowScale(canvasWidth, canvasHeight, usable.w, usable.h);
    SDL_Window* window =
        SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, canvasWidth * scale,
                         canvasHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        SetError(error, "the window could not be created");
        return nullptr;
    }
    // The user may shrink the window to half the canvas each way, 160x100 for a 320x200 canvas,
    // but no further.
    SDL_SetWindowMinimumSize(window, canvasWidth / 2, canvasHeight / 2);
    // The true marks the window as windowed: CreateScreen then leaves it uncovered and gives it a
    // maximum size.
    return new PlatformWindow{window, true};
}

// The desktop kind of full screen keeps the display's mode and stretches the window over it; 0
// brings back the normal window.
void SetWindowFullScreen(PlatformWindow* window, bool fullScreen) {
    if (window != nullptr && window->window != nullptr) {
        SDL_SetWindowFullscreen(window->window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
}

bool WindowIsFullScreen(const PlatformWindow* window) {
    return window != nullptr && window->window != nullptr &&
           (SDL_GetWindowFlags(window->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

bool DrawCanvas(PlatformScreen* screen, const uint32_t* pixels, int32_t width, int32_t height) {
    if (screen == nullptr || screen->renderer == nullptr || pixels == nullptr || width <= 0 ||
        height <= 0) {
        return false;
    }
    int outputWidth = 0;
    int outputHeight = 0;
    // The output size is read anew for each canvas, so a resize or a switch to full screen moves
    // the canvas with the next draw.
    return OutputSize(screen, &outputWidth, &outputHeight) &&
           DrawPlaced(screen, pixels, width, height,
                      PlaceCanvas(outputWidth, outputHeight, width, height));
}

void ObserveControlKeys(ControlKeyObserver observer) {
    controlObserver = observer;
}

void ObserveControlKeyEvent(const SDL_Event& event) {
    if ((event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) ||
        controlObserver.changed == nullptr) {
        return;
    }
    // Without this a held key would act as a toggle over and over, since each repeat arrives as
    // another press.
    if (event.type == SDL_KEYDOWN && event.key.repeat != 0) {
        return;
    }
    const int32_t control = ControlKeyOf(event.key.keysym.sym);
    if (control != CONTROL_NONE) {
        controlObserver.changed(controlObserver.context, control, event.type == SDL_KEYDOWN);
    }
}

// SDL_mixer keeps music apart from its sound channels, so both need the call; -1 means all
// channels.
void AudioSetPaused(bool paused) {
    if (paused) {
        Mix_PauseMusic();
        Mix_Pause(-1);
    } else {
        Mix_ResumeMusic();
        Mix_Resume(-1);
    }
}
