// The route search: its fewest frames against a brute-force enumeration of
// every key sequence, its packing of records, its independence of the
// thread count, the routes and leniency it derives, and the standing map.
#include "lib/sim/route_search.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "game/player/game.h"
#include "game/player/seams.h"
#include "game/player/sheet_cells.h"
#include "lib/keys/frame_keys.h"
#include "lib/sim/reach.h"
#include "lib/sim/route_plan.h"

namespace {

// A record as bytes, for maps that compare records whole.
std::string Bytes(const Player& p) {
    return std::string(reinterpret_cast<const char*>(&p), sizeof(Player));
}

// The record after frames with the given keys, on the core.
Player Play(const Player& start, const std::vector<uint32_t>& frames) {
    ScriptedKeys keys;
    Game game;
    game.player = start;
    ConnectScriptedKeys(game, keys);
    for (uint32_t k : frames) {
        keys.current = k;
        UpdatePlayer(game);
    }
    return game.player;
}

std::vector<uint32_t> Repeat(std::vector<std::pair<int, uint32_t>> runs) {
    std::vector<uint32_t> frames;
    for (auto [count, keys] : runs) {
        frames.insert(frames.end(), size_t(count), keys);
    }
    return frames;
}

// Every key sequence of up to depth frames, each record's fewest frames.
void Enumerate(const Player& p, const std::vector<uint32_t>& choices, int32_t frame, int32_t depth,
               std::map<std::string, int32_t>& fewest) {
    auto [at, inserted] = fewest.emplace(Bytes(p), frame);
    if (!inserted) {
        at->second = std::min(at->second, frame);
    }
    if (frame == depth) {
        return;
    }
    for (uint32_t keys : choices) {
        Enumerate(Play(p, {keys}), choices, frame + 1, depth, fewest);
    }
}

constexpr uint32_t L = FRAME_KEY_LEFT, R = FRAME_KEY_RIGHT, U = FRAME_KEY_UP, D = FRAME_KEY_DOWN,
                   X = FRAME_KEY_X;

struct StartCase {
    const char* name;
    std::vector<uint32_t> lead;  // frames from the game's start to the case's record
    RouteKeySet keys;
    int32_t depth;
};

const Player GAME_START{};

// Records where each handler's choices matter: standing, starting a run,
// running at speed against a wall, rising, falling, the landing pose, at
// the ladder's foot, on the ladder, on its top.
const StartCase START_CASES[] = {
    {"game_start", {}, ROUTE_KEYS_PLAIN, 5},
    {"game_start_all_keys", {}, ROUTE_KEYS_ALL, 4},
    {"running_fast", Repeat({{20, R}}), ROUTE_KEYS_PLAIN, 4},
    {"against_the_wall", Repeat({{90, R}}), ROUTE_KEYS_PLAIN, 4},
    {"rising", Repeat({{4, X}}), ROUTE_KEYS_PLAIN, 4},
    {"falling", Repeat({{25, X}}), ROUTE_KEYS_ALL, 3},
    {"landing_pose", Repeat({{39, X}}), ROUTE_KEYS_PLAIN, 4},
    {"at_the_ladder", Repeat({{90, R}, {1, 0}, {30, X | R}, {24, R}, {60, 0}}), ROUTE_KEYS_PLAIN,
     4},
    {"on_the_ladder", Repeat({{90, R}, {1, 0}, {30, X | R}, {24, R}, {60, 0}, {20, U}}),
     ROUTE_KEYS_ALL, 3},
};

class RouteBruteForce : public testing::TestWithParam<StartCase> {};

TEST_P(RouteBruteForce, FewestFramesOfEveryRecordMatchEveryKeySequence) {
    const StartCase& c = GetParam();
    RouteSearchOptions options;
    options.start = Play(GAME_START, c.lead);
    options.keys = c.keys;
    options.maxFrames = c.depth;
    options.threads = 3;
    const RouteSearchResult result = SearchRoutes(options);
    ASSERT_EQ(result.error, "");

    std::map<std::string, int32_t> fewest;
    Enumerate(options.start, RouteKeyChoices(c.keys), 0, c.depth, fewest);

    std::map<std::string, int32_t> found;
    for (size_t f = 0; f < result.levels.size(); ++f) {
        for (PackedRecord packed : result.levels[f].records) {
            ASSERT_TRUE(found.emplace(Bytes(UnpackRecord(packed)), int32_t(f)).second)
                << "a record appears twice";
        }
    }
    EXPECT_EQ(found.size(), fewest.size());
    EXPECT_EQ(int64_t(found.size()), result.records);
    for (const auto& [bytes, frames] : fewest) {
        const auto at = found.find(bytes);
        ASSERT_NE(at, found.end())
            << "a record the enumeration reached after " << frames << " frames is missing";
        EXPECT_EQ(at->second, frames);
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, RouteBruteForce, testing::ValuesIn(START_CASES),
                         [](const testing::TestParamInfo<StartCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(RouteSearch, ACancelledSearchEndsAtTheNextLevelAndSaysSo) {
    std::atomic<bool> cancel{true};
    RouteSearchOptions options;
    options.cancel = &cancel;
    const RouteSearchResult result = SearchRoutes(options);
    EXPECT_EQ(result.error, "cancelled");
    EXPECT_FALSE(result.complete);
    EXPECT_LE(result.levels.size(), size_t(2));
    cancel = false;
    options.maxFrames = 5;
    EXPECT_EQ(SearchRoutes(options).error, "");
}

TEST(RouteSearch, EveryNodeIsReachedByItsRouteKeys) {
    RouteSearchOptions options;
    options.maxFrames = 40;
    const RouteSearchResult result = SearchRoutes(options);
    ASSERT_EQ(result.error, "");
    for (int32_t frame : {1, 7, 23, 40}) {
        const RouteLevel& level = result.levels[size_t(frame)];
        for (size_t index : {size_t(0), level.records.size() / 2, level.records.size() - 1}) {
            const RouteNode node{frame, int32_t(index)};
            const std::vector<uint32_t> keys = RouteKeysTo(result, node);
            ASSERT_EQ(keys.size(), size_t(frame));
            const Player played = Play(GAME_START, keys);
            EXPECT_TRUE(SameRecord(played, RecordAt(result, node)));
        }
    }
}

TEST(RouteSearch, TheSameLevelsOnAnyNumberOfThreads) {
    RouteSearchOptions options;
    options.maxFrames = 70;
    options.threads = 1;
    const RouteSearchResult one = SearchRoutes(options);
    // 5 threads, and more threads than the machine runs at once, so some are
    // left unscheduled in the middle of a chunk and others do it again.
    const int32_t crowded = int32_t(std::max(8u, 3 * std::thread::hardware_concurrency()));
    for (int32_t threads : {5, crowded}) {
        options.threads = threads;
        const RouteSearchResult many = SearchRoutes(options);
        ASSERT_EQ(one.levels.size(), many.levels.size()) << threads << " threads";
        for (size_t f = 0; f < one.levels.size(); ++f) {
            EXPECT_EQ(one.levels[f].records, many.levels[f].records) << "frame " << f;
            EXPECT_EQ(one.levels[f].parents, many.levels[f].parents) << "frame " << f;
            EXPECT_EQ(one.levels[f].keys, many.levels[f].keys) << "frame " << f;
        }
        EXPECT_EQ(many.threads, threads);
        EXPECT_EQ(many.steps, one.steps) << threads << " threads";
    }
}

TEST(RouteSearch, ThePlainSearchFindsTheSameLevels) {
    for (RouteKeySet keys : {ROUTE_KEYS_PLAIN, ROUTE_KEYS_ALL}) {
        RouteSearchOptions options;
        options.keys = keys;
        options.maxFrames = 20;
        const RouteSearchResult result = SearchRoutes(options);
        const PlainSearchResult plain = PlainSearchRoutes(GAME_START, keys, 20);
        ASSERT_EQ(plain.levelSizes.size(), result.levels.size());
        for (size_t f = 0; f < result.levels.size(); ++f) {
            EXPECT_EQ(plain.levelSizes[f], int64_t(result.levels[f].records.size()));
        }
        EXPECT_EQ(plain.records, result.records);
        // The search simulates fewer frames: choices the rules do not tell
        // apart are simulated once.
        EXPECT_LT(result.steps, plain.steps);
    }
}

TEST(RouteSearch, KeyChoicesAreTheEighteenAndTheThirtyTwoNoneFirst) {
    const std::vector<uint32_t> plain = RouteKeyChoices(ROUTE_KEYS_PLAIN);
    const std::vector<uint32_t> all = RouteKeyChoices(ROUTE_KEYS_ALL);
    EXPECT_EQ(plain.size(), 18u);
    EXPECT_EQ(all.size(), 32u);
    EXPECT_EQ(plain.front(), 0u);
    EXPECT_EQ(all.front(), 0u);
    for (uint32_t keys : plain) {
        EXPECT_FALSE((keys & L) && (keys & R));
        EXPECT_FALSE((keys & U) && (keys & D));
    }
    EXPECT_EQ(std::count(all.begin(), all.end(), L | R | U | D | X), 1);
}

TEST(RouteRecord, PackingGivesTheVeryRecordBack) {
    Player unusual;
    unusual.x = 448.0f;
    unusual.y = -67.0f;
    unusual.counter = 41;
    unusual.state = STATE_LADDER;
    unusual.prevState = STATE_JUMP;
    unusual.facing = FACING_LEFT;
    unusual.hopIndex = 6;
    unusual.jumpPhase = JUMP_LAND;
    SelectFrame(unusual, FRAME_CLIMB_B);
    for (const Player& p : {GAME_START, unusual, Play(GAME_START, Repeat({{30, R | X}}))}) {
        PackedRecord packed = 0;
        ASSERT_TRUE(PackRecord(p, packed));
        EXPECT_NE(packed, 0u);
        EXPECT_TRUE(SameRecord(UnpackRecord(packed), p));
    }
}

TEST(RouteRecord, ARecordOutsideThePackingIsRefusedNotMerged) {
    struct Case {
        const char* what;
        void (*change)(Player&);
    };
    const Case cases[] = {
        {"fractional x", [](Player& p) { p.x = 10.5f; }},
        {"negative zero y", [](Player& p) { p.y = -0.0f; }},
        {"x far off", [](Player& p) { p.x = 5000.0f; }},
        {"a cell of no frame", [](Player& p) { p.cellX = 1; }},
        {"another cell width", [](Player& p) { p.cellW = 32; }},
        {"a counter past the packing", [](Player& p) { p.counter = 5000; }},
        {"a hop index past the packing", [](Player& p) { p.hopIndex = 200; }},
        {"a negative counter", [](Player& p) { p.counter = -1; }},
        {"a state past the packing", [](Player& p) { p.state = 16; }},
    };
    for (const Case& c : cases) {
        Player p;
        c.change(p);
        PackedRecord packed = 0;
        EXPECT_FALSE(PackRecord(p, packed)) << c.what;
        RouteSearchOptions options;
        options.start = p;
        options.maxFrames = 3;
        EXPECT_NE(SearchRoutes(options).error, "") << c.what;
    }
}

// Tunings the loader accepts reach records the packing must hold: a hop
// table of 17 entries (hop index 17), a run cycle that counts past 127.
TEST(RouteRecord, EveryAcceptedTuningsRecordsPack) {
    struct Case {
        const char* what;
        void (*change)(Tuning&);
        int32_t frames;
    };
    const Case cases[] = {
        {"17 hop entries",
         [](Tuning& t) {
             t.jump.hopRise.length = 17;
             std::fill(t.jump.hopRise.steps, t.jump.hopRise.steps + 18, 0);
         },
         40},
        {"a run counting to 183",
         [](Tuning& t) {
             t.run = {1, 60, 60, 2, 3, {57, 58, 59, 60}};
         },
         200},
    };
    for (const Case& c : cases) {
        Tuning tuning = DEFAULT_TUNING;
        c.change(tuning);
        RouteSearchOptions options;
        options.tuning = &tuning;
        options.maxFrames = c.frames;
        EXPECT_EQ(SearchRoutes(options).error, "") << c.what;
    }
    // What does not fit is named.
    Player p;
    EXPECT_EQ(PackMisfit(p), nullptr);
    p.hopIndex = 128;
    EXPECT_STREQ(PackMisfit(p), "hopIndex");
    p.hopIndex = 0;
    p.counter = 4096;
    EXPECT_STREQ(PackMisfit(p), "counter");
    p.counter = 0;
    p.x = 0.5f;
    EXPECT_STREQ(PackMisfit(p), "x or y (not a whole number)");
}

TEST(RouteRecord, StandingTileHoldsTheFoot) {
    int32_t column = -1, row = -1;
    ASSERT_TRUE(StandingTile(GAME_START, column, row));
    EXPECT_EQ(column, 1);  // the foot is at x 32
    EXPECT_EQ(row, 12);    // on the floor's top edge
    Player jumping = Play(GAME_START, {X});
    EXPECT_FALSE(StandingTile(jumping, column, row));
    Player above;
    above.y = -67.0f;  // the foot at y -7, above the map
    EXPECT_FALSE(StandingTile(above, column, row));
}

// The fewest frames to stand on a few tiles from the game's start. A change
// of the rules that moves any of them shows here.
TEST(RouteMap, GoldenFewestFramesToStand) {
    RouteSearchOptions options;
    options.maxFrames = 95;
    const RouteSearchResult result = SearchRoutes(options);
    ASSERT_EQ(result.error, "");
    struct Golden {
        int32_t column, row, frames;
    };
    const Golden golden[] = {
        {1, 12, 0},
        {2, 12, 13},
        {4, 12, 34},
        {6, 12, 56},
        {8, 12, 77},
        {8, 10, 93},
        {9, 10, 93},
        // Not within 95 frames: the ladder's top, the wall's foot.
        {12, 3, -1},
        {11, 12, -1},
        {0, 12, -1},
    };
    for (const Golden& g : golden) {
        EXPECT_EQ(result.tiles[g.row][g.column].frame, g.frames)
            << "tile " << g.column << "," << g.row;
    }
    const Player first = RecordAt(result, result.tiles[10][9]);
    EXPECT_EQ(first.y, 260.0f);  // on the blocks of row 10
}

// The search from the game's start for the fewest frames to stand on a tile.
// A maxFrames of -1 searches until nothing new is found.
RouteSearchResult SearchToTile(const RouteGoal& goal, int32_t maxFrames = -1) {
    RouteSearchOptions options;
    options.maxFrames = maxFrames;
    options.goal = [&goal](const Player& p) { return MeetsGoal(goal, p); };
    return SearchRoutes(options);
}

RouteGoal TileGoal(int32_t column, int32_t row) {
    RouteGoal goal;
    goal.tile = true;
    goal.column = column;
    goal.row = row;
    return goal;
}

// A goal found ends the search at its level; one never found leaves the
// nearest place to stand, as the search ran out of new records within its
// horizon.
TEST(RouteMap, TheWholeSearchEndsWithTheGoalFoundOrNot) {
    struct Case {
        int32_t column, maxFrames;
        int32_t goalFrame;
        int32_t nearestColumn, nearestFrame;  // checked when the goal is not found
    };
    const Case cases[] = {
        {4, -1, 34, 0, 0},
        {0, 40, -1, 1, 0},
    };
    for (const Case& c : cases) {
        const RouteGoal goal = TileGoal(c.column, 12);
        const RouteSearchResult result = SearchToTile(goal, c.maxFrames);
        EXPECT_EQ(result.goal.frame, c.goalFrame) << "column " << c.column;
        if (c.goalFrame >= 0) {
            EXPECT_FALSE(result.complete);
            EXPECT_EQ(result.deepest, c.goalFrame);
        } else {
            const StandingPlace place = NearestStandingPlace(result, goal);
            EXPECT_EQ(place.column, c.nearestColumn);
            EXPECT_EQ(place.row, 12);
            EXPECT_EQ(place.node.frame, c.nearestFrame);
        }
    }
}

// The windows of a route, checked one frame at a time against a fresh
// replay of the whole route with the change moved.
TEST(RouteLeniency, WindowsAreTheFramesThatStillReachTheGoal) {
    const RouteGoal goal = TileGoal(8, 10);
    const RouteSearchResult result = SearchToTile(goal);
    ASSERT_EQ(result.goal.frame, 93);
    const std::vector<uint32_t> route = RouteKeysTo(result, result.goal);
    ASSERT_EQ(FirstFrameMeeting(GAME_START, route, goal), 93);
    const std::vector<KeyChange> changes = RouteLeniency(GAME_START, route, goal);
    ASSERT_FALSE(changes.empty());
    for (size_t i = 0; i < changes.size(); ++i) {
        const KeyChange& c = changes[i];
        EXPECT_LE(c.earliest, c.frame);
        EXPECT_GE(c.latest, c.frame);
        EXPECT_LE(c.earliestMore, c.earliest);
        EXPECT_GE(c.latestMore, c.latest);
        const int32_t lowest = i == 0 ? 1 : changes[i - 1].frame + 1;
        const int32_t next = i + 1 < changes.size() ? changes[i + 1].frame : 94;
        for (int32_t at = lowest; at < next; ++at) {
            std::vector<uint32_t> moved = route;
            for (int32_t f = std::min(at, c.frame); f < std::max(at, c.frame); ++f) {
                moved[size_t(f) - 1] = at < c.frame ? c.after : c.before;
            }
            const int32_t reached = FirstFrameMeeting(GAME_START, moved, goal);
            const bool inside = at >= c.earliest && at <= c.latest;
            // Contiguous windows: a frame outside may reach the goal only
            // beyond a frame that does not.
            if (inside) {
                EXPECT_EQ(reached, 93) << "change " << i << " at " << at;
            } else if (at == c.earliest - 1 || at == c.latest + 1) {
                EXPECT_NE(reached, 93) << "change " << i << " at " << at;
            }
        }
    }
}

}  // namespace
