// The stage map and the collision probes that test and correct the
// character's position against it.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "game/player/tuning.h"

struct Player;

constexpr int32_t STAGE_ROWS = 14;
constexpr int32_t STAGE_COLUMNS = 16;
constexpr int32_t TILE_SIZE = 32;

constexpr int32_t TILE_BLOCK = 2;
constexpr int32_t TILE_LADDER = 3;
constexpr int32_t TILE_GROUND = 4;
constexpr int32_t TILE_EMPTY = 10;

// Hit box inside the 64 by 64 box: x + 17 to x + 47, y + 4 to y + 60; the
// game's own, which the pictures of paths use. The probes read the one of
// the tuning they are given.
constexpr int32_t HIT_LEFT = 17;
constexpr int32_t HIT_RIGHT = 47;
constexpr int32_t HIT_TOP = 4;
constexpr int32_t HIT_BOTTOM = 60;

// clang-format off
constexpr int32_t StageMap[STAGE_ROWS][STAGE_COLUMNS] = {
    {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10},
    {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10},
    { 2,  2, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10},
    {10, 10, 10, 10, 10, 10, 10, 10, 10,  2, 10,  2,  3,  2,  2,  2},
    {10, 10, 10,  2, 10, 10, 10, 10, 10, 10, 10, 10,  3, 10, 10, 10},
    {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,  3, 10, 10, 10},
    {10, 10, 10, 10, 10,  2, 10, 10, 10, 10, 10, 10,  3, 10, 10, 10},
    {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,  3, 10, 10, 10},
    {10, 10, 10, 10, 10, 10, 10,  2, 10, 10, 10, 10,  3, 10, 10, 10},
    {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,  3, 10, 10, 10},
    {10, 10, 10, 10, 10, 10, 10, 10, 10,  2,  2, 10,  3, 10, 10, 10},
    {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,  3, 10, 10, 10},
    { 2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2},
    { 4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4},
};
// clang-format on

// What the probes looked at, for instruments that show it: every tile read
// by TileAt and every solid tile the push-out found the hit box in. The game
// records none; recording changes nothing the rules do.
enum ProbeKind : int32_t {
    PROBE_TILE,     // a tile code was read
    PROBE_OVERLAP,  // the hit box overlapped this solid tile
    PROBE_TUNING,   // a tuning entry was read: row the TuningEntry, column its index
};
struct ProbeMark {
    int32_t kind;
    int32_t row, column;
    int32_t code;  // the tile code there (TILE_EMPTY off the map)
};
struct ProbeLog {
    std::vector<ProbeMark> marks;
    // Tuning reads are noted only when asked for: the drawings of the
    // probes want tiles alone.
    bool tuningReads = false;
};

// Records the probes of the rules run on this thread into log while it
// lives, and puts back what was recorded before when it ends; a null log
// records nothing in its scope. Each thread has its own: rules stepped on
// other threads, as by a route search, record nothing and pay one test of a
// null pointer per probe.
struct ProbeRecorder {
    explicit ProbeRecorder(ProbeLog* log);
    ~ProbeRecorder();
    ProbeRecorder(const ProbeRecorder&) = delete;
    ProbeRecorder& operator=(const ProbeRecorder&) = delete;

private:
    ProbeLog* outer;
    bool counted;
};

// How many ProbeRecorders live with a log, on any thread; while none does,
// a tuning read costs one test of this word.
extern std::atomic<int32_t> liveProbeRecorders;
[[gnu::cold]] void NoteTuningRead(int32_t entry, int32_t index, int32_t value);

// A number of the tuning as the rules read it: returns value, and notes
// the read (entry, index, value) for a recorder that asks for tuning reads.
inline int32_t ReadTuning(int32_t entry, int32_t index, int32_t value) {
    if (liveProbeRecorders.load(std::memory_order_relaxed) != 0) [[unlikely]] {
        NoteTuningRead(entry, index, value);
    }
    return value;
}

// A map the probes of one thread read instead of StageMap while a
// StageOverride lives there: a measuring run on a test floor, say. The
// solid tiles of each row, all the push-out visits, are kept beside the
// codes.
struct StageTiles {
    int32_t codes[STAGE_ROWS][STAGE_COLUMNS] = {};
    int32_t solidCount[STAGE_ROWS] = {};
    int32_t solidColumns[STAGE_ROWS][STAGE_COLUMNS] = {};
};
StageTiles MakeStageTiles(const int32_t (&codes)[STAGE_ROWS][STAGE_COLUMNS]);

// The probes of the rules run on this thread read tiles while it lives,
// and what was read before when it ends. Other threads keep reading the
// stage: while no override lives anywhere, a probe tests one plain word.
struct StageOverride {
    explicit StageOverride(const StageTiles* tiles);
    ~StageOverride();
    StageOverride(const StageOverride&) = delete;
    StageOverride& operator=(const StageOverride&) = delete;

private:
    const StageTiles* outer;
};
extern std::atomic<int32_t> liveStageOverrides;

// Float to integer, toward zero: how every tile coordinate is taken.
int32_t Truncate(float value);

// The tile code at a cell; a cell outside the map reads as TILE_EMPTY
// (passable, not a ladder), so probes near the top edge find nothing there.
int32_t TileAt(int32_t row, int32_t column);

// Solid for the push-out: codes 0, 1, 2 and 4.
bool IsSolidTile(int32_t code);

// trunc(x) / 32 + 1: the column under the box's horizontal centre.
int32_t CentreColumn(const Player& player);

// Pushes the hit box out of solid tiles, one push-out step (a pixel) at a
// time, against the direction just moved (only the signs count). 1 when
// anything overlapped.
int32_t ResolveCollision(Player& player, const CollisionTuning& collision, int32_t vertical,
                         int32_t horizontal);

// 1 when nothing holds the character up; then y is left one pixel lower.
int32_t ProbeFloor(Player& player, const CollisionTuning& collision);

// 1 when a ladder can be taken in direction (-1 up, +1 down); then x is
// centred on the ladder's column. y is never changed.
int32_t ProbeLadder(Player& player, int32_t direction);

// 1 when a climber has passed the ladder's top; then y is left 32 smaller.
int32_t ProbeLadderTop(Player& player, const CollisionTuning& collision);
