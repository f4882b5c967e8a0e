// The Windows backend's key presses and releases for a program's own
// controls. Included only by platform/win32/.
#pragma once

#include <windows.h>

#include <cstdint>

// The contract's code of a virtual key in the user's layout, 0 for none.
int32_t KeyCodeOf(UINT virtualKey);

// Called by the window procedure for each press (not a repeat) and release:
// hands its code to the observer, if there is one.
void ObserveKeyMessage(UINT virtualKey, LPARAM flags, bool down);
