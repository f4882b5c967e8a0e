/*
 * Copies one FrameTable entry's cell into the player; frame must index it.
 */
#include "player/frames.h"

#include "player/player.h"

void SelectFrame(Player& player, FrameId frame) {
    player.cellX = FrameTable[frame].cellX;
    player.cellY = FrameTable[frame].cellY;
}
