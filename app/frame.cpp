#include "app/frame.h"

#include "gfx/display.h"
#include "gfx/sprite_batch.h"
#include "player/player.h"

void DrawBorders(SpriteBatch* batch, const Texture* texBlack) {
    // The top and bottom bands are wider than the black image; clamping at
    // its edge keeps them black across the whole width.
    DrawSprite(batch, texBlack, {0, 0, 64, 480}, 0.0f, 0.0f, 0xFFFFFFFFu);
    DrawSprite(batch, texBlack, {0, 0, 64, 480}, 576.0f, 0.0f, 0xFFFFFFFFu);
    DrawSprite(batch, texBlack, {0, 0, 640, 16}, 0.0f, 0.0f, 0xFFFFFFFFu);
    DrawSprite(batch, texBlack, {0, 0, 640, 464}, 0.0f, 464.0f, 0xFFFFFFFFu);
}

bool RenderFrame(Game& game) {
    if (game.display == nullptr || game.display->spriteBatch == nullptr) {
        return false;
    }
    SpriteBatch& batch = *game.display->spriteBatch;
    ClearBackBuffer(batch, COLOUR_CLEAR);
    BeginBatch(batch);
    UpdatePlayer(game);
    DrawBorders(&batch, game.display->texBlack.get());
    EndBatch(batch);
    return true;
}
