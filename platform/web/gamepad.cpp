// The web backend's gamepads, through the browser's gamepad API in its
// standard mapping: the d-pad and the left stick as the arrows, the south
// face button as X. Pads come and go with the browser's own events.
#include <emscripten/html5.h>

#include <cmath>

#include "platform/platform.h"
#include "platform/web/page.h"

namespace {

// The standard mapping's buttons.
constexpr int BUTTON_SOUTH = 0;
constexpr int BUTTON_UP = 12;
constexpr int BUTTON_DOWN = 13;
constexpr int BUTTON_LEFT = 14;
constexpr int BUTTON_RIGHT = 15;
// How far the stick must lean to count as an arrow.
constexpr double STICK_THRESHOLD = 0.5;

bool padLeft = false;
bool padRight = false;
bool padUp = false;
bool padDown = false;
bool padSouth = false;

}  // namespace

void SampleGamepads() {
    padLeft = padRight = padUp = padDown = padSouth = false;
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) {
        return;
    }
    const int count = emscripten_get_num_gamepads();
    for (int i = 0; i < count; ++i) {
        EmscriptenGamepadEvent pad{};
        if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected) {
            continue;
        }
        auto button = [&pad](int index) {
            return index < pad.numButtons && pad.digitalButton[index];
        };
        const double x = pad.numAxes > 0 ? pad.axis[0] : 0.0;
        const double y = pad.numAxes > 1 ? pad.axis[1] : 0.0;
        padLeft = padLeft || button(BUTTON_LEFT) || x <= -STICK_THRESHOLD;
        padRight = padRight || button(BUTTON_RIGHT) || x >= STICK_THRESHOLD;
        padUp = padUp || button(BUTTON_UP) || y <= -STICK_THRESHOLD;
        padDown = padDown || button(BUTTON_DOWN) || y >= STICK_THRESHOLD;
        padSouth = padSouth || button(BUTTON_SOUTH);
    }
}

bool GamepadHolds(int32_t virtualKey) {
    switch (virtualKey) {
        case VK_LEFT:
            return padLeft;
        case VK_RIGHT:
            return padRight;
        case VK_UP:
            return padUp;
        case VK_DOWN:
            return padDown;
        case KEY_X:
            return padSouth;
        default:
            return false;
    }
}
