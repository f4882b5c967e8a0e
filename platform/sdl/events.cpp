// The SDL backend's events.
#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/gamepad.h"
#include "platform/sdl/key_events.h"
#include "platform/sdl/pointer_events.h"
#include "platform/sdl/window_surface.h"

// Empties SDL's event queue and returns true when the program should end: on a stop signal, a quit
// event, a closed window or Escape.
bool HandleEvents(PlatformScreen* screen) {
    bool stop = StopSignalled();
    SDL_Event event;
    // Once stop is set no further event is polled, so the plain assignments to stop below cannot
    // clear an earlier true.
    while (!stop && SDL_PollEvent(&event)) {
        // The observers see each polled event before the switch, including the one that ends the
        // loop.
        ObserveGamepadEvent(event);
        ObserveKeyEvent(event);
        ObservePointerEvent(event, screen);
        switch (event.type) {
            case SDL_QUIT:
                stop = true;
                break;
            case SDL_WINDOWEVENT:
                stop = event.window.event == SDL_WINDOWEVENT_CLOSE;
                NoteWindowEvent(screen, event.window.event);
                break;
            case SDL_KEYDOWN:
                stop = event.key.keysym.sym == SDLK_ESCAPE;
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET: {
                std::string error;
                if (!RecoverScreen(screen, event.type == SDL_RENDER_DEVICE_RESET, &error)) {
                    // Not fatal: the next reset event tries again.
                    std::fprintf(stderr, "%s: the screen could not be restored: %s\n",
                                 program_invocation_short_name, error.c_str());
                }
                break;
            }
            default:
                break;
        }
    }
    // Asked again to catch a signal that arrived while events were being handled.
    return stop || StopSignalled();
}
