// Every record the character can reach from one start, and the fewest
// frames to each: a breadth-first search over whole records, one frame a
// level, every frame choosing one of a fixed set of key combinations. The
// stage is fixed and the next record depends only on the record and the
// frame's keys, so the reachable set is finite and the search ends.
//
// Records are compared whole. Each is packed into 64 bits without loss:
// a record that does not fit the packing stops the search with an error
// rather than being merged with another.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/player/game.h"
#include "game/player/player.h"
#include "game/player/stage.h"
#include "game/player/tuning.h"

// ---------------------------------------------------------------------------
// Key choices. A choice is the FrameKeys held for a whole frame: the
// arrows and X, never the letters.
// ---------------------------------------------------------------------------

enum RouteKeySet : int32_t {
    // {none, left, right} x {none, up, down} x {none, X}: 18 choices, the
    // keys a person presses.
    ROUTE_KEYS_PLAIN,
    // Every set of the five keys, both directions or up and down at once
    // included: 32 choices.
    ROUTE_KEYS_ALL,
};

// The choices of a set, fewest keys first (none first of all). Where two
// choices give the same record, the search keeps the earlier one, so the
// routes it writes hold no key that makes no difference.
std::vector<uint32_t> RouteKeyChoices(RouteKeySet set);

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

// One thread's game for stepping records by key choices: Step gives the
// record after one frame from `from` with `choice` held, and leaves in
// polled the keys that frame's rules read (never the letters: each
// direction is its arrow, so a poll of a letter tells nothing about the
// choice). Two choices that agree on every key polled give the same record.
struct RouteStepper {
    uint32_t held = 0;
    uint32_t polled = 0;
    Game game;
    explicit RouteStepper(const Tuning& tuning);
    RouteStepper(const RouteStepper&) = delete;  // game.keys points at this
    const Player& Step(const Player& from, uint32_t choice);
    static bool Held(void* context, int32_t virtualKey);
};

// The hash of a packed record the search's tables place it by.
uint64_t MixRecord(uint64_t record);

// The threads to search on: those asked for, or one per core when 0 or
// fewer are asked for.
int32_t RouteThreads(int32_t asked);

// A whole record in 64 bits; never 0, so 0 can mark an empty slot.
using PackedRecord = uint64_t;

// False when a field lies outside what the packing holds (x or y not a
// whole number from -1024 to 1023, a cell not in FrameTable, a counter
// above 4095, a hop index above 127 ...). A true result unpacks to the same
// record, bit for bit.
bool PackRecord(const Player& player, PackedRecord& packed);
// The name of the first field PackRecord cannot hold ("counter"), or null
// when the record packs.
const char* PackMisfit(const Player& player);
Player UnpackRecord(PackedRecord packed);

// The same record, bit for bit (-0.0 and 0.0 differ).
bool SameRecord(const Player& a, const Player& b);

// Standing: STATE_STOP. The tile a standing character stands on is the one
// that holds its foot point, the middle of the hit box's bottom edge: on the
// floor at y 324 that is a tile of row 12. False when it is not standing or
// the foot is off the map.
bool StandingTile(const Player& player, int32_t& column, int32_t& row);

// ---------------------------------------------------------------------------
// The search
// ---------------------------------------------------------------------------

struct RouteSearchOptions {
    Player start;
    RouteKeySet keys = ROUTE_KEYS_PLAIN;
    int32_t threads = 0;     // 0: one per hardware thread
    int32_t maxFrames = -1;  // the deepest level searched; -1: until nothing new is found
    // When set, the first record (fewest frames, then the levels' order)
    // for which it returns true is the result's goal. Called from several
    // threads at once.
    std::function<bool(const Player&)> goal;
    bool stopAtGoal = true;  // end the search with the goal's level
    // The numbers the rules move by; never null, and it outlives the search.
    const Tuning* tuning = &DEFAULT_TUNING;
    // When set, looked at between levels: once true, the search ends with
    // the error "cancelled" (a level takes milliseconds).
    const std::atomic<bool>* cancel = nullptr;
};

// The records first reached after one number of frames. parents[i] is the
// index in the level before of the record that records[i] was reached from,
// with the choice keys[i] (an index into RouteSearchResult::choices).
struct RouteLevel {
    std::vector<PackedRecord> records;
    std::vector<uint32_t> parents;
    std::vector<uint8_t> keys;
};

// A record found by the search: its level (the fewest frames to it) and its
// index in that level. frame -1: none.
struct RouteNode {
    int32_t frame = -1;
    int32_t index = -1;
    bool operator==(const RouteNode&) const = default;
};

struct RouteSearchResult {
    std::vector<uint32_t> choices;   // the key choices searched
    std::vector<RouteLevel> levels;  // levels[f]: the records first reached after f frames
    int64_t records = 0;             // distinct records, the start included
    int32_t deepest = 0;             // the level of the last record first reached
    // Every reachable record was visited: neither the goal nor maxFrames
    // ended the search early.
    bool complete = false;
    RouteNode goal;  // the first record that met the goal, if one did
    // For every tile, the first record that stands on it (StandingTile):
    // its frame is the fewest frames to stand there.
    RouteNode tiles[STAGE_ROWS][STAGE_COLUMNS];
    int64_t steps = 0;     // frames simulated
    int32_t threads = 0;   // threads used
    double seconds = 0.0;  // wall time of the search
    std::string error;     // empty unless the search failed
};

// Runs the search. The levels are the same for any number of threads, in
// the same order, with the same parents: the order of a level follows its
// parents' order and the choices', and a record reached several ways keeps
// the first of them in that order.
RouteSearchResult SearchRoutes(const RouteSearchOptions& options);

// The record of a node.
Player RecordAt(const RouteSearchResult& result, RouteNode node);

// The keys of each frame from the start to a node: node.frame entries.
std::vector<uint32_t> RouteKeysTo(const RouteSearchResult& result, RouteNode node);

// ---------------------------------------------------------------------------
// The plain search, for comparison: one thread, whole records in a
// std::unordered_set, every choice simulated. It finds the same counts.
// ---------------------------------------------------------------------------

struct PlainSearchResult {
    std::vector<int64_t> levelSizes;  // records first reached after each number of frames
    int64_t records = 0;
    int64_t steps = 0;
    double seconds = 0.0;
};
PlainSearchResult PlainSearchRoutes(const Player& start, RouteKeySet keys, int32_t maxFrames,
                                    const Tuning& tuning = DEFAULT_TUNING);
