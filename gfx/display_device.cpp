// InitDisplay and ReleaseDisplay over the platform's screen.
#include "gfx/display.h"
#include "platform/screen.h"

bool InitDisplay(Display& display, std::string* error) {
    display.screen = CreateScreen(display.mainWindow, error);
    if (display.screen == nullptr) {
        return false;
    }
    // Loading reports nothing back, so true means the screen exists, not that every texture
    // loaded.
    LoadTextures(display);
    return true;
}

bool ReleaseDisplay(Display& display) {
    if (display.screen != nullptr) {
        DestroyScreen(display.screen);
        // Cleared so that a second call skips DestroyScreen.
        display.screen = nullptr;
    }
    return true;
}
