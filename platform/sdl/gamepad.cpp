// The SDL backend's gamepads, through SDL's game-controller API: the d-pad
// and the left stick stand for the arrow keys, the south face button (A on
// most pads, cross on others) for X. Pads may come and go at any time.
#include "platform/sdl/gamepad.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/platform.h"

namespace {

// Half the stick's travel: a stick at rest, or drifting, holds nothing, and
// a diagonal push still holds both of its arrows.
constexpr Sint16 STICK_THRESHOLD = SDL_JOYSTICK_AXIS_MAX / 2;

std::vector<SDL_GameController*> pads;

void OpenPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) {
        return;
    }
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (SDL_GameController* pad : pads) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) {
            return;  // already open: SDL announces pads present at start-up once more
        }
    }
    if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex)) {
        pads.push_back(pad);
    }
}

void ClosePad(SDL_JoystickID id) {
    for (auto it = pads.begin(); it != pads.end(); ++it) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == id) {
            SDL_GameControllerClose(*it);
            pads.erase(it);
            return;
        }
    }
}

bool PadHolds(SDL_GameController* pad, int32_t virtualKey) {
    auto button = [pad](SDL_GameControllerButton b) {
        return SDL_GameControllerGetButton(pad, b) != 0;
    };
    const Sint16 stickX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    const Sint16 stickY = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
    switch (virtualKey) {
        case VK_LEFT:
            return button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || stickX <= -STICK_THRESHOLD;
        case VK_RIGHT:
            return button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || stickX >= STICK_THRESHOLD;
        case VK_UP:
            return button(SDL_CONTROLLER_BUTTON_DPAD_UP) || stickY <= -STICK_THRESHOLD;
        case VK_DOWN:
            return button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || stickY >= STICK_THRESHOLD;
        case KEY_X:
            return button(SDL_CONTROLLER_BUTTON_A);
        default:
            return false;
    }
}

}  // namespace

void StartGamepads() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
        // A pad kept from before SDL was last shut down went with it.
        pads.clear();
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

void ObserveGamepadEvent(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        OpenPad(event.cdevice.which);
    } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        ClosePad(event.cdevice.which);
    }
}

bool GamepadHolds(int32_t virtualKey) {
    return std::any_of(pads.begin(), pads.end(),
                       [virtualKey](SDL_GameController* pad) { return PadHolds(pad, virtualKey); });
}

int32_t OpenGamepadCount() {
    return int32_t(pads.size());
}
