// The live keyboard behind the controller's key tests.
#pragma once

#include <cstdint>

#include "player/player.h"

// A KeyReader whose held() reads the keyboard at the moment of each call.
// The letters are the keys that type them in the user's layout; VK_LEFT to
// VK_DOWN are the arrow keys. Any other code is never held.
KeyReader LiveKeyReader();

// The SDL scancode a virtual key is read from, 0 (SDL_SCANCODE_UNKNOWN) for
// a code the controller does not use or a letter the layout cannot type.
int32_t KeyScancode(int32_t virtualKey);
