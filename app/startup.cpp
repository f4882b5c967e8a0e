/*
 * Opens the window, screen, textures and sprite batch of a game session, and wraps the session in
 * a callback that draws a frame and returns its pixels, or null without a sprite batch.
 */
#include "app/startup.h"

#include "app/frame_sequence.h"
#include "platform/platform.h"

static_assert(BACK_BUFFER_WIDTH == PLATFORM_FRAME_WIDTH &&
                  BACK_BUFFER_HEIGHT == PLATFORM_FRAME_HEIGHT,
              "the platform shows the sprite batch's back buffer as it is");

namespace {

const uint32_t* RunGameFrame(void* context) {
    auto& session = *static_cast<GameSession*>(context);
    RenderFrame(session.game, session.display);
    return session.display.spriteBatch != nullptr ? session.display.spriteBatch->backBuffer.data()
                                                  : nullptr;
}

}  // namespace

// The steps build on each other, so the first failure returns, leaving in session what was already
// opened. error must not be null.
bool OpenGameDisplay(GameSession& session, std::string* error) {
    if (!StartVideo(error)) {
        return false;
    }
    session.mainWindow = CreateMainWindow(error);
    if (session.mainWindow == nullptr) {
        return false;
    }
    std::string reason;
    session.screen = CreateScreen(session.mainWindow, &reason);
    if (session.screen == nullptr) {
        *error = "the display could not be started: " + reason;
        return false;
    }
    LoadTextures(session.display);
    CreateSpriteBatch(session.display);
    if (session.display.spriteBatch == nullptr) {
        *error = "the sprite batch could not be created";
        return false;
    }
    return true;
}

void ReleaseDisplay(GameSession& session) {
    // The screen was created from the window, so it goes first.
    DestroyScreen(session.screen);
    session.screen = nullptr;
    DestroyMainWindow(session.mainWindow);
    session.mainWindow = nullptr;
}

FrameCallback GameFrames(GameSession& session) {
    // Holds a bare pointer, so session must outlive the callback and stay in place.
    return FrameCallback{RunGameFrame, &session};
}
