// One frame's keys as bits, and the key reader that plays them into a game.
// The trace tool's scripts, the lab's timeline, the reach's simulations and
// the tests all hold a frame's keys this way.
#pragma once

#include <cstdint>

#include "game/player/seams.h"

struct Game;

// The keys the rules poll, one bit each, letters before arrows: the order
// the scripts name them in.
enum FrameKey : uint32_t {
    FRAME_KEY_H = 1u << 0,
    FRAME_KEY_L = 1u << 1,
    FRAME_KEY_K = 1u << 2,
    FRAME_KEY_J = 1u << 3,
    FRAME_KEY_X = 1u << 4,
    FRAME_KEY_LEFT = 1u << 5,
    FRAME_KEY_RIGHT = 1u << 6,
    FRAME_KEY_UP = 1u << 7,
    FRAME_KEY_DOWN = 1u << 8,
};

// FrameKey bits held during one frame.
using FrameKeys = uint32_t;

constexpr int32_t FRAME_KEY_COUNT = 9;
constexpr FrameKeys FRAME_KEYS_ALL = (1u << FRAME_KEY_COUNT) - 1;

// The script name ("H", "LEFT") and the virtual key of one FrameKey bit;
// null and 0 for anything that is not a single known bit.
const char* FrameKeyName(uint32_t bit);
int32_t FrameKeyVirtual(uint32_t bit);

// The bit of a virtual key; 0 for a key the rules never poll.
FrameKeys FrameKeyOf(int32_t virtualKey);

// Is virtualKey among keys? The one answer every scripted key reader gives.
bool FrameKeysHold(FrameKeys keys, int32_t virtualKey);

// The keys with each direction's letter read as its arrow (H as LEFT, L as
// RIGHT, K as UP, J as DOWN): the actions they stand for, as the drawings
// show them.
FrameKeys FrameKeyActions(FrameKeys keys);

// Plays frame keys into a game's keyboard: the held() of the KeyReader reads
// `current` at every test.
struct ScriptedKeys {
    FrameKeys current = 0;
};

// A reader over keys; set keys.current before each frame.
KeyReader ScriptedKeyReader(ScriptedKeys& keys);

// Points game.keys at keys.
void ConnectScriptedKeys(Game& game, ScriptedKeys& keys);
