// The lab's run of the game: the keys of every frame played and the record
// after each, so that any frame can be shown again and play can go on from
// it. Each frame is the game's own step (UpdatePlayer) on keys sampled once
// at the frame's start, so a saved script replays it exactly.
#pragma once

#include <cstdint>
#include <vector>

#include "game/player/game.h"
#include "game/player/player.h"
#include "game/player/stage.h"
#include "game/player/tuning.h"

struct LabTimeline {
    std::vector<uint32_t> keys;                            // keys[f - 1]: the FrameKeys of frame f
    std::vector<Player> records = std::vector<Player>(1);  // records[f]: after frame f
    std::vector<int64_t> landingSounds = std::vector<int64_t>(1);  // Game::landingSounds then
    int64_t frame = 0;                                             // the frame shown
    const Tuning* tuning = &DEFAULT_TUNING;  // the numbers its frames are played with
};

// Back to the start: one record (the character at start), no frames.
void ResetTimeline(LabTimeline& timeline);

// The last frame kept.
int64_t LastFrame(const LabTimeline& timeline);

// Plays the frame after the shown one with these keys and shows it. When
// that frame was played before with the same keys it is the same frame and
// is kept with everything after it; otherwise everything after the shown
// frame is dropped first. True when the frame started the landing sound.
bool StepForward(LabTimeline& timeline, uint32_t keys);

// Plays every frame kept again from the start with the same keys, under
// the timeline's tuning as it is now; the shown frame stays.
void ReplayTimeline(LabTimeline& timeline);

// Plays the kept frame after the last record (its keys kept, its record
// not yet) and keeps its record; the shown frame stays.
void PlayNextRecord(LabTimeline& timeline);

// Shows the frame before; false at frame 0. Nothing is dropped.
bool StepBack(LabTimeline& timeline);

// What the rules probed in the shown frame (empty at frame 0): the frame is
// played once more from the record before it.
ProbeLog ProbesOfShownFrame(const LabTimeline& timeline);
