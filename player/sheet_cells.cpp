/*
 * Turns a frame id into the character's sheet cell and picks between two ids by facing.
 */
#include "player/sheet_cells.h"

#include "player/player.h"

void SelectFrame(Player& player, FrameId frame) {
    player.cellX = FrameTable[frame].cellX;
    player.cellY = FrameTable[frame].cellY;
}

FrameId CellByFacing(const Player& player, FrameId right, FrameId left) {
    return player.facing == FACING_RIGHT ? right : left;
}
