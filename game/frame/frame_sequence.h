// The frame sequence: where the character's step meets the drawing.
#pragma once

#include <cstdint>

struct Display;
struct Game;
struct Player;
struct SpriteBatch;
struct Texture;

constexpr uint32_t COLOUR_CLEAR = 0xFF000000u;

// The part of each 640 by 480 frame that the black bands leave visible: what
// the game shows of its frame.
constexpr int32_t VISIBLE_LEFT = 64;
constexpr int32_t VISIBLE_TOP = 16;
constexpr int32_t VISIBLE_WIDTH = 512;
constexpr int32_t VISIBLE_HEIGHT = 448;

// The game's window before it goes full screen: the visible part at 1x.
constexpr int32_t WINDOW_WIDTH = VISIBLE_WIDTH;
constexpr int32_t WINDOW_HEIGHT = VISIBLE_HEIGHT;

// One game frame: clears the back buffer, opens the batch, draws the stage,
// steps the character (UpdatePlayer), draws its cell and the overlay, then
// the borders, and closes the batch. Without a sprite batch it only steps.
void RenderFrame(Game& game, Display& display);

// Composes the picture of a frame whose step is already done, from the
// record alone: the same pixels RenderFrame leaves for that record, since
// nothing drawn before the step depends on it. For tools that draw only
// some frames; the lab may leave the overlay out (withOverlay false) to show
// the stage under it.
void ComposeFrame(Display& display, const Player& player, bool withOverlay = true);

// The four black bands around the visible 512 by 448 area.
void DrawBorders(SpriteBatch* batch, const Texture* texBlack);
