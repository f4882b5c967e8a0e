// The Windows backend's keys: the keyboard through GetAsyncKeyState at the
// moment of each test, the letters by the keys that type them in the
// user's layout; XInput pads as their keys.
#include "platform/platform.h"
#include "platform/win32/win32_objects.h"

// After the Windows headers (win32_objects.h).
#include <xinput.h>

static_assert(VK_LEFT == 0x25 && VK_UP == 0x26 && VK_RIGHT == 0x27 && VK_DOWN == 0x28,
              "the controller's arrow codes are the Windows virtual keys");

namespace {

// The virtual key that types letter in the layout of this moment; the key
// at the letter's place on a US keyboard when the layout cannot type it
// (a Cyrillic or Greek layout, say).
int KeyTyping(wchar_t letter, int fallback) {
    const SHORT scan = VkKeyScanW(letter);
    if (scan == -1 || (scan & 0xFF) == 0xFF) {
        return fallback;
    }
    return scan & 0xFF;
}

int WindowsKey(int32_t virtualKey) {
    switch (virtualKey) {
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            return int(virtualKey);
        case KEY_H:
            return KeyTyping(L'h', 'H');
        case KEY_J:
            return KeyTyping(L'j', 'J');
        case KEY_K:
            return KeyTyping(L'k', 'K');
        case KEY_L:
            return KeyTyping(L'l', 'L');
        case KEY_X:
            return KeyTyping(L'x', 'X');
        default:
            return 0;
    }
}

bool LiveKeyHeld(void*, int32_t virtualKey) {
    const int key = WindowsKey(virtualKey);
    if (key != 0 && (GetAsyncKeyState(key) & 0x8000) != 0) {
        return true;
    }
    return GamepadHolds(virtualKey);  // a pad's button counts as its key
}

// --- XInput ---------------------------------------------------------------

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

KeyReader LiveKeyReader() {
    return KeyReader{LiveKeyHeld, nullptr};
}
