// The Windows backend's keys: the keyboard through GetAsyncKeyState at the
// moment of each test, the letters by the keys that type them in the
// user's layout; the pads (gamepad.cpp) as their keys. GetAsyncKeyState
// reads the keyboard whatever window has the focus, so nothing is held
// while a window of another program is in front: keys typed into an editor
// beside the lab must not go into its take, nor move the game's character.
#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/gamepad.h"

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

// Whether the window in front is one of this program's: when the focus
// leaves, every key reads as released at the next test.
bool OurWindowInFront() {
    const HWND front = GetForegroundWindow();
    DWORD process = 0;
    return front != nullptr && GetWindowThreadProcessId(front, &process) != 0 &&
           process == GetCurrentProcessId();
}

bool LiveKeyHeld(void*, int32_t virtualKey) {
    if (!OurWindowInFront()) {
        return false;
    }
    const int key = WindowsKey(virtualKey);
    if (key != 0 && (GetAsyncKeyState(key) & 0x8000) != 0) {
        return true;
    }
    return GamepadHolds(virtualKey);  // a pad's button counts as its key
}

}  // namespace

KeyReader LiveKeyReader() {
    return KeyReader{LiveKeyHeld, nullptr};
}
