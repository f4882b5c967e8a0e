/*
 * Opens what the game draws on, supplies the callback that produces each frame, and closes the
 * display again. OpenGameDisplay builds in order of dependence, video, window, screen, then
 * textures and sprite batch, and stops with a reason at a failed check. GameFrames ties the
 * session to RunGameFrame, which renders and hands back the batch's back buffer as a picture.
 */
#include "programs/kestrel/startup.h"

#include "game/frame/frame_sequence.h"
#include "platform/platform.h"

namespace {

PlatformPicture RunGameFrame(void* context) {
    auto& session = *static_cast<GameSession*>(context);
    RenderFrame(session.game, session.display);
    // The picture points into the batch's own pixels, so it is good only while that buffer lives;
    // without a batch it is empty.
    return session.display.spriteBatch != nullptr
               ? GamePicture(session.display.spriteBatch->backBuffer.data())
               : PlatformPicture{};
}

}  // namespace

PlatformPicture GamePicture(const uint32_t* backBuffer) {
    return PlatformPicture{backBuffer, BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT,
                           PixelRect{VISIBLE_LEFT, VISIBLE_TOP, VISIBLE_WIDTH, VISIBLE_HEIGHT}};
}

bool OpenGameDisplay(GameSession& session, std::string* error) {
    if (!StartVideo(error)) {
        return false;
    }
    session.mainWindow = CreateMainWindow(WINDOW_WIDTH, WINDOW_HEIGHT, error);
    if (session.mainWindow == nullptr) {
        return false;
    }
    // Collected separately so that the message can put its own words in front.
    std::string reason;
    session.screen =
        CreateScreen(session.mainWindow, BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT, &reason);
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
    // The screen was created on the window, so it goes first.
    DestroyScreen(session.screen);
    session.screen = nullptr;
    DestroyMainWindow(session.mainWindow);
    session.mainWindow = nullptr;
}

FrameCallback GameFrames(GameSession& session) {
    return FrameCallback{RunGameFrame, &session};
}
