// Shared helpers for driving the core with scripted keys.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "game/player/game.h"
#include "game/player/player.h"
#include "game/player/sheet_cells.h"
#include "game/player/states.h"
#include "lib/keys/frame_keys.h"

// A keyboard whose keys are set by the test between frames, or decided per
// poll by a function when a key must change between two polls of one frame.
// The keys of a frame as the virtual keys the rules poll.
template <typename Keys>
FrameKeys KeysOf(const Keys& virtualKeys) {
    FrameKeys keys = 0;
    for (int32_t key : virtualKeys) {
        keys |= FrameKeyOf(key);
    }
    return keys;
}
inline FrameKeys KeysOf(std::initializer_list<int32_t> virtualKeys) {
    return KeysOf<std::initializer_list<int32_t>>(virtualKeys);
}

struct FakeKeyboard {
    FrameKeys held = 0;
    // When set, decides each poll: (virtual key, index of this poll) -> held.
    std::function<bool(int32_t, int)> perPoll;
    int polls = 0;
    std::vector<int32_t> polled;  // every key polled, in order

    void Hold(std::initializer_list<int32_t> keys) { held = KeysOf(keys); }
    void Release() { held = 0; }
};

inline bool FakeHeld(void* context, int32_t virtualKey) {
    auto* keyboard = static_cast<FakeKeyboard*>(context);
    keyboard->polled.push_back(virtualKey);
    const int poll = keyboard->polls++;
    if (keyboard->perPoll) {
        return keyboard->perPoll(virtualKey, poll);
    }
    return FrameKeysHold(keyboard->held, virtualKey);
}

// A game with no display, driven frame by frame.
struct GameFixture {
    Game game;
    FakeKeyboard keyboard;

    GameFixture() {
        game.keys.held = FakeHeld;
        game.keys.context = &keyboard;
    }
    Player& player() { return game.player; }

    // Runs n frames with the given keys held.
    void Frames(int n, std::initializer_list<int32_t> keys = {}) {
        keyboard.Hold(keys);
        for (int i = 0; i < n; ++i) {
            UpdatePlayer(game);
        }
    }
    void Frame(std::initializer_list<int32_t> keys = {}) { Frames(1, keys); }

    // Puts the character in the air at (x, y), already falling with the
    // fall table's step `counter` next.
    void StartFall(float x, float y, int32_t counter = 0) {
        Player& p = game.player;
        p.x = x;
        p.y = y;
        p.state = STATE_JUMP;
        p.jumpStart = 0;
        p.jumpPhase = JUMP_FALL;
        p.counter = counter;
    }

    // Runs frames until the character has landed (or 200 frames have gone).
    void FallUntilLanded() {
        for (int i = 0; i < 200 && game.player.jumpPhase == JUMP_FALL; ++i) {
            UpdatePlayer(game);
        }
    }
};

// y at the end of each frame of the full jump from the floor, X held
// throughout: the rise, the hop, the fall, the touch-down at frame 39, the
// landing pose and standing again at frame 42.
inline constexpr float FULL_JUMP_Y[42] = {
    323, 314, 304, 295, 286, 278, 270, 263, 256, 250, 244, 239, 235, 231,  // full rise
    227, 224, 221, 219, 218, 217,                                          // hop
    218, 220, 223, 226, 230, 234, 239, 244, 250, 256, 263, 270, 278, 286,  // fall
    295, 304, 314, 324, 324,                                               // touch-down
    324, 324, 324};                                                        // pose, stand

// The same as a GoogleTest fixture.
struct GameTest : testing::Test, GameFixture {};

// A per-poll rule: key is held for its first `polls` polls, then released.
inline std::function<bool(int32_t, int)> HeldForPolls(int32_t key, int polls) {
    auto seen = std::make_shared<int>(0);
    return [key, polls, seen](int32_t polled, int) { return polled == key && (*seen)++ < polls; };
}

// Is frame the current cell?
inline bool IsCell(const Player& player, FrameId frame) {
    return player.cellX == FrameTable[frame].cellX && player.cellY == FrameTable[frame].cellY;
}

// State values the state table does not know: every gap below its largest
// value, one above it, and a negative one.
inline std::vector<int32_t> UnknownStates() {
    int32_t largest = 0;
    for (int32_t i = 0; i < STATE_COUNT; ++i) {
        largest = std::max(largest, StateTable[i].value);
    }
    std::vector<int32_t> unknown = {-1};
    for (int32_t value = 0; value <= largest + 1; ++value) {
        if (FindState(value) == nullptr) {
            unknown.push_back(value);
        }
    }
    return unknown;
}
