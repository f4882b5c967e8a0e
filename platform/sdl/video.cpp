// SDL's start-up for the SDL backend.
#include <cstdlib>

#include "platform/platform.h"
#include "platform/sdl/input_hooks.h"
#include "platform/sdl/sdl_objects.h"

namespace {

bool EnvironmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

}  // namespace

bool StartVideo(std::string* error) {
    // Our own handlers turn SIGINT and SIGTERM into the same stop as Escape.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    bool noDisplay = !EnvironmentSet("DISPLAY") && !EnvironmentSet("WAYLAND_DISPLAY") &&
                     !EnvironmentSet("SDL_VIDEODRIVER");
    if (noDisplay) {
        // Left to itself SDL would fall back to its invisible offscreen
        // driver and the game would run unseen. X11 is the one to try; its
        // failure is the reason given.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {
        StartGamepads();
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

