// The game's start-up up to a usable frame, its frame callback and its stop.
// The game and the frame-rate probe both start this way.
#pragma once

#include <string>

#include "game/gfx/display.h"
#include "game/player/game.h"
#include "platform/common/frame_loop.h"
#include "platform/platform.h"

struct PlatformWindow;
struct PlatformScreen;

// Everything one run of the game holds.
struct GameSession {
    PlatformWindow* mainWindow = nullptr;
    PlatformScreen* screen = nullptr;
    Display display;
    Game game;
};

// In this order: video, the window (hidden), the full-screen screen, the four
// textures, the sprite batch. False with a one-line reason naming what
// failed; nothing that failed is used afterwards.
bool OpenGameDisplay(GameSession& session, std::string* error);

// Releases the screen, then the window; with nothing created it does
// nothing.
void ReleaseDisplay(GameSession& session);

// The picture the game shows of a finished back buffer: the whole frame,
// its visible part the one that must be seen (the bands around it are
// black).
PlatformPicture GamePicture(const uint32_t* backBuffer);

// The frame callback for RunFrameLoop: one RenderFrame of session.game,
// whose back buffer is then shown.
FrameCallback GameFrames(GameSession& session);
