// The Windows backend's pointer for a program's own controls. Included only
// by platform/win32/.
#pragma once

#include <windows.h>

struct PlatformScreen;

// Called by the window procedure for the left button's messages and for
// moves while it is held: hands the picture's pixel under the pointer to
// the observer, if there is one.
void ObservePointerMessage(UINT message, WPARAM wParam, LPARAM lParam, PlatformScreen* screen);
