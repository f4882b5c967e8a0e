// What the web backend's files share (platform/web/*.cpp): the page's
// canvas, its picture and the input that HandleEvents passes on. Included
// only by platform/web/*.cpp.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/common/changed_part.h"
#include "platform/platform.h"

// The canvas the page draws on, by its CSS selector.
constexpr const char* PAGE_CANVAS = "#canvas";

struct PlatformWindow {
    bool lab = false;
};

struct PlatformScreen {
    PixelRect placed;  // where the last picture went on the canvas
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
    int32_t canvasWidth = 0;  // the canvas's size when it was last cleared
    int32_t canvasHeight = 0;
    KeptPicture shownPicture;    // the last picture, to find what the next one changes
    std::vector<uint32_t> rgba;  // the part of the canvas to write, as the canvas takes it
};

// The canvas's size in the display's own pixels: the page (platform/web/
// page.js) keeps it at the window's CSS size times the device pixel ratio.
void CanvasSize(int32_t* width, int32_t* height);

// Called by StartVideo: the keyboard's and the pointer's event handlers.
void StartKeyEvents();
void StartPointerEvents();

// The keys held now: set by the key events and released all at once when
// the page loses the focus.
bool KeyboardHolds(int32_t virtualKey);

// Called by HandleEvents: reads the pads, and hands the presses, drags and
// releases that came since the last call to the observers, in order.
void SampleGamepads();
bool GamepadHolds(int32_t virtualKey);
void DeliverKeyEvents();
void DeliverPointerEvents(PlatformScreen* screen);
