// The Windows backend's XInput pads. Included only by platform/win32/.
#pragma once

#include <cstdint>

// Called by HandleEvents once per frame: reads the pads.
void PollGamepads();

// True when a pad holds the key: the d-pad and the left stick (past half
// way) as the arrows, the A button as X.
bool GamepadHolds(int32_t virtualKey);
