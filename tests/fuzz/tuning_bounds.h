// The bounds every tuning the loader accepts must keep, checked after each
// frame of a run: the character within the playfield and not above the
// highest point the rise tables allow, its hit box never below the floor
// and in no solid tile, and every jump over within JUMP_FRAMES_MOST frames.
// Header-only, so that the core tests, the fuzz target and the corpus
// replay share it without a library of their own.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "game/player/game.h"
#include "game/player/player.h"
#include "game/player/stage.h"
#include "game/player/tuning.h"
#include "lib/keys/frame_keys.h"

// A jump rises for both rise tables at most (128 frames), falls at least a
// pixel a frame through the fall table and two after it, over less than
// 640 pixels, and poses for at most 60: no sound jump comes near this.
constexpr int64_t JUMP_FRAMES_MOST = 1000;

// The top of the floor row: no hit box reaches below it.
constexpr int32_t FLOOR_TOP = (STAGE_ROWS - 2) * TILE_SIZE;

// The smallest y a run may reach: a rise step stops at y -64, but each rise
// frame's ceiling test takes a pixel more, and a step of 0 skips the stop.
inline float HighestY(const Tuning& tuning) {
    return -64.0f - float(tuning.jump.fullRise.length + tuning.jump.hopRise.length) - 1.0f;
}

// The first solid tile the hit box overlaps (touching edges do not), as
// "row R column C"; "" when there is none.
inline std::string SolidTileUnder(const Player& p, const CollisionTuning& box) {
    const double left = double(p.x) + box.hitLeft, right = double(p.x) + box.hitRight;
    const double top = double(p.y) + box.hitTop, bottom = double(p.y) + box.hitBottom;
    for (int32_t row = 0; row < STAGE_ROWS; ++row) {
        for (int32_t column = 0; column < STAGE_COLUMNS; ++column) {
            const double tileLeft = column * TILE_SIZE, tileTop = row * TILE_SIZE;
            if (IsSolidTile(StageMap[row][column]) && left < tileLeft + TILE_SIZE &&
                right > tileLeft && top < tileTop + TILE_SIZE && bottom > tileTop) {
                return "row " + std::to_string(row) + " column " + std::to_string(column);
            }
        }
    }
    return "";
}

// What breaks a bound in the record after a frame, or "". airFrames counts
// the frames the character has been in a jump without a break.
inline std::string RecordBroken(const Tuning& tuning, const Player& p, int64_t airFrames) {
    if (!std::isfinite(p.x) || p.x < PLAYER_X_MIN || p.x > PLAYER_X_MAX) {
        return "x " + std::to_string(p.x) + " outside the playfield";
    }
    if (!std::isfinite(p.y) || p.y < HighestY(tuning)) {
        return "y " + std::to_string(p.y) + " above the highest point the rise allows";
    }
    if (p.y + float(tuning.collision.hitBottom) > float(FLOOR_TOP)) {
        return "the hit box's bottom " + std::to_string(p.y + float(tuning.collision.hitBottom)) +
               " below the floor";
    }
    if (const std::string tile = SolidTileUnder(p, tuning.collision); !tile.empty()) {
        return "the hit box inside the solid tile at " + tile;
    }
    if (airFrames > JUMP_FRAMES_MOST) {
        return "a jump not over after " + std::to_string(JUMP_FRAMES_MOST) + " frames";
    }
    return "";
}

// Runs keys (one FrameKeys a frame) from start under tuning and gives the
// first bound broken, with its frame and record, or "".
inline std::string RunBroken(const Tuning& tuning, const std::vector<FrameKeys>& keys,
                             const Player& start = Player{}) {
    Game game;
    game.tuning = &tuning;
    game.player = start;
    ScriptedKeys scripted;
    ConnectScriptedKeys(game, scripted);
    int64_t air = 0;
    for (size_t frame = 0; frame < keys.size(); ++frame) {
        scripted.current = keys[frame];
        UpdatePlayer(game);
        const Player& p = game.player;
        air = p.state == STATE_JUMP ? air + 1 : 0;
        if (const std::string broken = RecordBroken(tuning, p, air); !broken.empty()) {
            return "frame " + std::to_string(frame + 1) + ": " + broken + " (x " +
                   std::to_string(p.x) + ", y " + std::to_string(p.y) + ", state " +
                   std::to_string(p.state) + ")";
        }
    }
    return "";
}

// Key frames from (count, keys) runs.
inline std::vector<FrameKeys> KeyRuns(std::initializer_list<std::pair<int32_t, FrameKeys>> runs) {
    std::vector<FrameKeys> keys;
    for (const auto& [count, held] : runs) {
        keys.insert(keys.end(), size_t(count), held);
    }
    return keys;
}

// Seeded random keys as a player presses them: one or two of the five
// actions held for a tap to a long climb, then another set.
inline std::vector<FrameKeys> RandomKeys(uint64_t seed, int64_t frames) {
    static constexpr FrameKeys ACTIONS[] = {FRAME_KEY_H, FRAME_KEY_L, FRAME_KEY_K, FRAME_KEY_J,
                                            FRAME_KEY_X};
    static constexpr int64_t LENGTHS[] = {1, 4, 15, 50, 200};
    uint64_t state = seed;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 33);
    };
    std::vector<FrameKeys> keys;
    while (int64_t(keys.size()) < frames) {
        FrameKeys held = 0;
        for (uint32_t n = next() % 3; n > 0; --n) {
            held |= ACTIONS[next() % 5];
        }
        const int64_t length = 1 + int64_t(next() % uint32_t(LENGTHS[next() % 5]));
        keys.insert(keys.end(), size_t(std::min(length, frames - int64_t(keys.size()))), held);
    }
    return keys;
}

// How hard TuningBoundsBroken looks: the sweep of runs and jumps, a jump
// started every sweepStride frames of a run, or only sweepSamples of those
// runs chosen by the seed (the fuzz target's cheaper look, a different one
// for each input); then randomFrames of random keys from the seed.
struct BoundsEffort {
    int32_t sweepStride = 7;
    int32_t sweepSamples = 0;  // 0: the whole sweep
    int64_t randomFrames = 20000;
    uint64_t seed = 20261222;
};

// One run of the sweep: a run one way for before frames (from the right
// edge when it goes left), a jump held hold frames and steered, then the
// landing, the ladder down from its top and up.
inline std::vector<FrameKeys> SweepRun(FrameKeys way, int32_t before, int32_t hold,
                                       FrameKeys steer) {
    return KeyRuns({{way == FRAME_KEY_H ? 160 : 0, FRAME_KEY_L},
                    {before, way},
                    {hold, FrameKeys(FRAME_KEY_X | steer)},
                    {120, steer},
                    {40, FRAME_KEY_J},
                    {200, FRAME_KEY_K}});
}

// Every bound over the runs that reach the stage's corners: runs right and
// left with a jump after each few frames (held a tap, a hop or a full rise,
// steered either way), each followed by the ladder down from its top and
// up, and random keys. "" when every frame keeps every bound.
inline std::string TuningBoundsBroken(const Tuning& tuning, const BoundsEffort& effort = {}) {
    static constexpr int32_t HOLDS[] = {1, 6, 64};
    std::vector<std::vector<FrameKeys>> runs;
    if (effort.sweepSamples > 0) {
        uint64_t state = effort.seed;
        auto next = [&state] {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            return uint32_t(state >> 33);
        };
        for (int32_t i = 0; i < effort.sweepSamples; ++i) {
            const FrameKeys way = next() % 2 == 0 ? FRAME_KEY_L : FRAME_KEY_H;
            const FrameKeys back = way == FRAME_KEY_L ? FRAME_KEY_H : FRAME_KEY_L;
            const FrameKeys steers[] = {0, way, back};
            runs.push_back(
                SweepRun(way, int32_t(1 + next() % 160), HOLDS[next() % 3], steers[next() % 3]));
        }
    }
    for (const FrameKeys way : {FRAME_KEY_L, FRAME_KEY_H}) {
        const FrameKeys back = way == FRAME_KEY_L ? FRAME_KEY_H : FRAME_KEY_L;
        for (int32_t before = 1;
             effort.sweepSamples == 0 && effort.sweepStride > 0 && before <= 160;
             before += effort.sweepStride) {
            for (const int32_t hold : HOLDS) {
                for (const FrameKeys steer : {FrameKeys(0), way, back}) {
                    runs.push_back(SweepRun(way, before, hold, steer));
                }
            }
        }
    }
    runs.push_back(RandomKeys(effort.seed, effort.randomFrames));
    for (const std::vector<FrameKeys>& keys : runs) {
        if (std::string broken = RunBroken(tuning, keys); !broken.empty()) {
            return broken;
        }
    }
    return "";
}
