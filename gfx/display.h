// The display record: the window, the screen that shows finished frames, the
// sprite batch and the four textures.
#pragma once

#include <memory>
#include <string>

#include "gfx/sprite_batch.h"
#include "gfx/texture.h"

struct PlatformWindow;  // platform/: the program's window
struct PlatformScreen;  // platform/: presents the back buffer on the display

struct Display {
    PlatformWindow* mainWindow = nullptr;
    PlatformScreen* screen = nullptr;
    std::unique_ptr<SpriteBatch> spriteBatch;
    std::unique_ptr<Texture> texMapChip;
    std::unique_ptr<Texture> texBlack;
    std::unique_ptr<Texture> texKestrel;
    std::unique_ptr<Texture> texGlyphs;
};

// Loads the four textures from the embedded bitmaps, in the order map chips,
// black, character, glyphs. A texture that fails to load stays null.
void LoadTextures(Display& display);

// Replaces any existing sprite batch with a new, closed one. Always true.
bool CreateSpriteBatch(Display& display);

// Opens the full-screen display on mainWindow and loads the textures. False
// when the screen cannot be made; the reason is in error. Textures that fail
// to load do not make it fail. (Implemented over the platform layer.)
bool InitDisplay(Display& display, std::string* error);

// Releases the screen; with nothing created it does nothing. Always true.
bool ReleaseDisplay(Display& display);
