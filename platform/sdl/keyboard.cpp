// The SDL backend's keyboard.
#include "platform/sdl/keyboard.h"

#include "platform/platform.h"
#include "platform/sdl/gamepad.h"

namespace {

bool LiveKeyHeld(void*, int32_t virtualKey) {
    // Brings SDL's key and pad state up to the present moment, so two tests
    // of one key in the same frame can disagree, as they would on the
    // hardware.
    SDL_PumpEvents();
    SDL_Scancode code = KeyScancode(virtualKey);
    if (code != SDL_SCANCODE_UNKNOWN && SDL_GetKeyboardState(nullptr)[code] != 0) {
        return true;
    }
    return GamepadHolds(virtualKey);  // a pad's button counts as its key
}

}  // namespace

SDL_Scancode KeyScancode(int32_t virtualKey) {
    switch (virtualKey) {
        case VK_LEFT:
            return SDL_SCANCODE_LEFT;
        case VK_UP:
            return SDL_SCANCODE_UP;
        case VK_RIGHT:
            return SDL_SCANCODE_RIGHT;
        case VK_DOWN:
            return SDL_SCANCODE_DOWN;
        case KEY_H:
            return SDL_GetScancodeFromKey(SDLK_h);
        case KEY_J:
            return SDL_GetScancodeFromKey(SDLK_j);
        case KEY_K:
            return SDL_GetScancodeFromKey(SDLK_k);
        case KEY_L:
            return SDL_GetScancodeFromKey(SDLK_l);
        case KEY_X:
            return SDL_GetScancodeFromKey(SDLK_x);
        default:
            return SDL_SCANCODE_UNKNOWN;
    }
}

KeyReader LiveKeyReader() {
    return KeyReader{LiveKeyHeld, nullptr};
}
