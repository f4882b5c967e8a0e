/*
 * Joins the caller's words to SDL's current error text.
 */
#include "platform/sdl/error.h"

#include <SDL.h>

void SetError(std::string* error, const std::string& what) {
    if (error != nullptr) {
        *error = what + ": " + SDL_GetError();
    }
}
