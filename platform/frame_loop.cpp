/*
 * Brings up the display in steps that each need the one before, then runs the game one step per
 * presented frame. Each pass handles events first, so a stop request ends the loop before another
 * frame is drawn. The wait between frames comes from the screen's vsync or from the frame pacer,
 * and the choice is made again after every present, because a vsync that fails or a screen that is
 * recovered can change it.
 */
#include "platform/frame_loop.h"

#include <cstdio>
#include <string>

#include "app/frame.h"
#include "gfx/display.h"
#include "platform/frame_pacer.h"
#include "platform/screen.h"
#include "platform/sdl_objects.h"
#include "platform/window.h"
#include "player/player.h"

bool OpenGameDisplay(Display& display, std::string* error) {
    if (!StartVideo(error)) {
        return false;
    }
    display.mainWindow = CreateMainWindow(error);
    if (display.mainWindow == nullptr) {
        return false;
    }
    std::string reason;
    if (!InitDisplay(display, &reason)) {
        *error = "the display could not be started: " + reason;
        return false;
    }
    CreateSpriteBatch(display);
    if (display.spriteBatch == nullptr) {
        *error = "the sprite batch could not be created";
        return false;
    }
    return true;
}

bool HandleEvents(Display& display) {
    bool stop = StopSignalled();
    SDL_Event event;
    // Leaving at the first stop matters: the cases assign stop outright, so a key pressed after a
    // close request would otherwise set it back to false.
    while (!stop && SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                stop = true;
                break;
            case SDL_WINDOWEVENT:
                stop = event.window.event == SDL_WINDOWEVENT_CLOSE;
                break;
            case SDL_KEYDOWN:
                stop = event.key.keysym.sym == SDLK_ESCAPE;
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET: {
                std::string error;
                if (!RecoverScreen(display.screen, event.type == SDL_RENDER_DEVICE_RESET, &error)) {
                    // Not fatal: the next reset event tries again.
                    std::fprintf(stderr, "kestrel: the screen could not be restored: %s\n",
                                 error.c_str());
                }
                break;
            }
            default:
                break;
        }
    }
    // Asked again for a signal that arrived while events were being handled.
    return stop || StopSignalled();
}

int64_t RunFrameLoop(Game& game, int64_t maxFrames) {
    Display& display = *game.display;
    FramePacer pacer;
    VsyncWatch watch;
    PacerClock clock = MonotonicClock();
    bool pacing = !ScreenPacedByVsync(display.screen);
    if (pacing) {
        StartPacer(pacer, clock);
    }
    int64_t frames = 0;
    // With maxFrames 0 the loop ends before any event is handled.
    while (maxFrames < 0 || frames < maxFrames) {
        if (HandleEvents(display)) {
            break;
        }
        RenderFrame(game);
        if (display.spriteBatch != nullptr) {
            DrawBackBuffer(display.screen, display.spriteBatch->backBuffer.data());
        }
        PresentScreen(display.screen);
        ++frames;
        if (!pacing && VsyncProvenAbsent(watch, clock.now(clock.context))) {
            StopRelyingOnVsync(display.screen);
        }
        // Asked every frame: a recreated renderer may have lost its vsync.
        bool wantPacing = !ScreenPacedByVsync(display.screen);
        // Only on the change from vsync to pacing, so a pacer already running keeps its state from
        // frame to frame.
        if (wantPacing && !pacing) {
            StartPacer(pacer, clock);
        }
        pacing = wantPacing;
        if (pacing) {
            PaceFrame(pacer);
        }
    }
    return frames;
}
