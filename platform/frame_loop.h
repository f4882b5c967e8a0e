// The main loop: one game step per presented frame.
#pragma once

#include <cstdint>
#include <string>

struct Display;
struct Game;

// The start-up up to a usable frame: SDL's video, the window, the display
// and the sprite batch, in that order. False with a one-line reason naming
// what failed; nothing that failed is used afterwards.
bool OpenGameDisplay(Display& display, std::string* error);

// Handles every waiting event. True when the program is asked to stop:
// Escape pressed, the window manager's close request, SIGINT or SIGTERM.
// Reset render targets or a reset device are recovered on the spot.
bool HandleEvents(Display& display);

// Runs frames until a stop request (or, when maxFrames >= 0, until that
// many frames were presented): handle events, RenderFrame, upload and
// present the back buffer, wait for the next frame. Waiting is the
// presentation's own when it has a real 60 Hz vsync, otherwise the frame
// pacer's. Returns the number of frames presented.
int64_t RunFrameLoop(Game& game, int64_t maxFrames);
