/*
 * Translates between frame ids and the record's sheet cell through FrameTable.
 */
#include "game/player/sheet_cells.h"

#include "game/player/player.h"

void SelectFrame(Player& player, FrameId frame) {
    player.cellX = FrameTable[frame].cellX;
    player.cellY = FrameTable[frame].cellY;
}

FrameId FrameOfCell(const Player& player) {
    for (int32_t id = 0; id < FRAME_COUNT; ++id) {
        // Both coordinates must match: cellX 640 alone fits FRAME_STAND_LEFT and FRAME_CLIMB_B.
        if (FrameTable[id].cellX == player.cellX && FrameTable[id].cellY == player.cellY) {
            return FrameId(id);
        }
    }
    return FRAME_COUNT;
}

FrameId CellByFacing(const Player& player, FrameId right, FrameId left) {
    // Any facing other than FACING_RIGHT gives left.
    return player.facing == FACING_RIGHT ? right : left;
}
