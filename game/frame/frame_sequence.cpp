#include "game/frame/frame_sequence.h"

#include "game/gfx/display.h"
#include "game/gfx/hud.h"
#include "game/gfx/sprite_batch.h"
#include "game/gfx/stage_draw.h"
#include "game/player/game.h"

namespace {

// What comes before the step: the clear, the batch opened, the stage.
// Without a sprite batch there is nothing to draw into, so nothing is drawn.
void BeginGameFrame(Display& display) {
    SpriteBatch* batch = display.spriteBatch.get();
    if (batch == nullptr) {
        return;
    }
    ClearBackBuffer(*batch, COLOUR_CLEAR);
    BeginBatch(*batch);
    DrawMap(batch, display.texMapChip.get());
}

// What comes after it: the character's cell, the overlay over it, the
// borders over everything, the batch closed.
void EndGameFrame(Display& display, const Player& player, bool withOverlay = true) {
    SpriteBatch* batch = display.spriteBatch.get();
    if (batch == nullptr) {
        return;
    }
    DrawCell(batch, display.texKestrel.get(), COLOUR_OPAQUE_WHITE, player.cellX, player.cellY,
             player.cellW, player.cellH, player.x, player.y);
    if (withOverlay) {
        DrawHud(batch, display.texGlyphs.get(), player);
    }
    DrawBorders(batch, display.texBlack.get());
    EndBatch(*batch);
}

}  // namespace

void DrawBorders(SpriteBatch* batch, const Texture* texBlack) {
    // The top and bottom bands are wider than the black image; clamping at
    // its edge keeps them black across the whole width.
    DrawSprite(batch, texBlack, {0, 0, 64, 480}, 0.0f, 0.0f, COLOUR_OPAQUE_WHITE);
    DrawSprite(batch, texBlack, {0, 0, 64, 480}, 576.0f, 0.0f, COLOUR_OPAQUE_WHITE);
    DrawSprite(batch, texBlack, {0, 0, 640, 16}, 0.0f, 0.0f, COLOUR_OPAQUE_WHITE);
    DrawSprite(batch, texBlack, {0, 0, 640, 464}, 0.0f, 464.0f, COLOUR_OPAQUE_WHITE);
}

void RenderFrame(Game& game, Display& display) {
    BeginGameFrame(display);
    UpdatePlayer(game);
    EndGameFrame(display, game.player);
}

void ComposeFrame(Display& display, const Player& player, bool withOverlay) {
    BeginGameFrame(display);
    EndGameFrame(display, player, withOverlay);
}
