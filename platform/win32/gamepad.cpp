// The Windows backend's XInput pads, read once per frame; plugged in and
// out at any time. XInput is loaded at run time: without it there are no
// pads, and the game runs all the same.
#include "platform/win32/gamepad.h"

#include <windows.h>

#include <initializer_list>

#include "game/player/seams.h"

// After the Windows headers.
#include <xinput.h>

namespace {

using XInputGetStateFunction = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);

constexpr DWORD PADS = XUSER_MAX_COUNT;
// An empty slot is slow to ask about: once a second is enough to see a pad
// plugged in.
constexpr int EMPTY_SLOT_FRAMES = 60;
// Half way, as the SDL backend counts the stick.
constexpr SHORT STICK_HALF = 16384;

XInputGetStateFunction xinputGetState = nullptr;
bool xinputLoaded = false;
XINPUT_GAMEPAD pads[PADS] = {};
bool connected[PADS] = {};
int framesToSlotCheck = 0;

void LoadXInput() {
    xinputLoaded = true;
    for (const wchar_t* name : {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"}) {
        if (HMODULE library = LoadLibraryW(name)) {
            xinputGetState = reinterpret_cast<XInputGetStateFunction>(
                reinterpret_cast<void*>(GetProcAddress(library, "XInputGetState")));
            if (xinputGetState != nullptr) {
                return;
            }
        }
    }
}

}  // namespace

void PollGamepads() {
    if (!xinputLoaded) {
        LoadXInput();
    }
    if (xinputGetState == nullptr) {
        return;
    }
    const bool checkSlots = framesToSlotCheck <= 0;
    framesToSlotCheck = checkSlots ? EMPTY_SLOT_FRAMES : framesToSlotCheck - 1;
    for (DWORD pad = 0; pad < PADS; ++pad) {
        if (!connected[pad] && !checkSlots) {
            continue;
        }
        XINPUT_STATE state{};
        connected[pad] = xinputGetState(pad, &state) == ERROR_SUCCESS;
        pads[pad] = connected[pad] ? state.Gamepad : XINPUT_GAMEPAD{};
    }
}

bool GamepadHolds(int32_t virtualKey) {
    for (DWORD pad = 0; pad < PADS; ++pad) {
        if (!connected[pad]) {
            continue;
        }
        const XINPUT_GAMEPAD& state = pads[pad];
        const WORD buttons = state.wButtons;
        bool held = false;
        switch (virtualKey) {
            case VK_LEFT:
                held = (buttons & XINPUT_GAMEPAD_DPAD_LEFT) != 0 || state.sThumbLX < -STICK_HALF;
                break;
            case VK_RIGHT:
                held = (buttons & XINPUT_GAMEPAD_DPAD_RIGHT) != 0 || state.sThumbLX > STICK_HALF;
                break;
            case VK_UP:
                held = (buttons & XINPUT_GAMEPAD_DPAD_UP) != 0 || state.sThumbLY > STICK_HALF;
                break;
            case VK_DOWN:
                held = (buttons & XINPUT_GAMEPAD_DPAD_DOWN) != 0 || state.sThumbLY < -STICK_HALF;
                break;
            case KEY_X:
                held = (buttons & XINPUT_GAMEPAD_A) != 0;
                break;
            default:
                break;
        }
        if (held) {
            return true;
        }
    }
    return false;
}
