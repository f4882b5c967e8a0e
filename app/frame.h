// The per-frame sequence.
#pragma once

struct Game;
struct SpriteBatch;
struct Texture;

constexpr unsigned int COLOUR_CLEAR = 0xFF000000u;

// Clears the back buffer, opens the batch, updates and draws the character
// and the world, draws the borders, closes the batch. False, drawing nothing,
// when there is no display or no sprite batch.
bool RenderFrame(Game& game);

// The four black bands around the visible 512 by 448 area.
void DrawBorders(SpriteBatch* batch, const Texture* texBlack);
