// Routes a person can play: the fastest route within a least window, the
// fewest key changes and the way through waypoints, each against a brute
// force over every key sequence on short horizons, every route replayed and
// every window it claims measured again; and the stage's golden values.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <map>
#include <vector>

#include "game/player/game.h"
#include "game/player/seams.h"
#include "lib/keys/frame_keys.h"
#include "lib/sim/route_graph.h"
#include "lib/sim/route_leniency.h"
#include "lib/sim/route_plan.h"
#include "lib/sim/route_search.h"
#include "lib/sim/route_waypoints.h"

namespace {

constexpr uint32_t L = FRAME_KEY_LEFT, R = FRAME_KEY_RIGHT, U = FRAME_KEY_UP, X = FRAME_KEY_X;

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

// The least window of a route's changes, as RouteLeniency measures them;
// a route without changes has every window it likes.
int32_t LeastWindow(const Player& start, const std::vector<uint32_t>& keys, const RouteGoal& goal) {
    int32_t least = std::numeric_limits<int32_t>::max();
    for (const KeyChange& c : RouteLeniency(start, keys, goal)) {
        least = std::min(least, c.latest - c.earliest + 1);
    }
    return least;
}

// A box goal around the foot after some frames' keys.
RouteGoal FootBox(const Player& start, const std::vector<uint32_t>& keys, float width) {
    const RouteFoot foot = FootOf(Play(start, keys));
    RouteGoal goal;
    goal.box = true;
    goal.left = foot.x - width;
    goal.right = foot.x + width;
    goal.top = foot.y - width;
    goal.bottom = foot.y + width;
    return goal;
}

constexpr int32_t DEPTH = 4;
constexpr int32_t WINDOWS = 3;

// Over every key sequence that first meets the goal in its last frame, up
// to DEPTH frames: for each least window K, the fewest frames and, in them,
// the fewest changes (-1: none).
struct Brute {
    int32_t frames[WINDOWS + 1];
    int32_t changes[WINDOWS + 1];
};

void Enumerate(const Player& start, const Player& at, const RouteGoal& goal,
               const std::vector<uint32_t>& choices, std::vector<uint32_t>& keys, Brute& best) {
    if (!keys.empty() && MeetsGoal(goal, at)) {
        const int32_t window = LeastWindow(start, keys, goal);
        const int32_t frames = int32_t(keys.size()), changes = KeyChangeCount(keys);
        for (int32_t k = 1; k <= WINDOWS && k <= window; ++k) {
            if (best.frames[k] < 0 || frames < best.frames[k] ||
                (frames == best.frames[k] && changes < best.changes[k])) {
                best.frames[k] = frames;
                best.changes[k] = changes;
            }
        }
        return;
    }
    if (int32_t(keys.size()) == DEPTH) {
        return;
    }
    for (uint32_t k : choices) {
        keys.push_back(k);
        Enumerate(start, Play(at, {k}), goal, choices, keys, best);
        keys.pop_back();
    }
}

struct SmallCase {
    const char* name;
    std::vector<uint32_t> lead;    // from the game's start to the case's record
    std::vector<uint32_t> toward;  // the goal: the foot after these keys
    float width;                   // ... within this many pixels
};

// Starting a run, running, rising and the ladder's foot, with boxes narrow
// enough that a change moved by a frame misses them, and wide ones.
const SmallCase SMALL_CASES[] = {
    {"start_run_exact", Repeat({{8, R}}), {R, R, R}, 0.0f},
    {"start_run_wide", Repeat({{8, R}}), {R, R, 0, R}, 2.0f},
    {"stand_jump_right", {}, {X, X | R, X | R}, 1.0f},
    {"run_stop", Repeat({{20, R}}), {0, 0, X}, 0.0f},
    {"rise_steer", Repeat({{4, X}}), {X | L, X, X | L}, 0.0f},
    {"rise_wide", Repeat({{4, X}}), {L, L, 0}, 4.0f},
    {"ladder_foot", Repeat({{90, R}, {1, 0}, {30, X | R}, {24, R}, {60, 0}}), {U, U, 0, U}, 0.0f},
};

class PlayableBruteForce : public testing::TestWithParam<SmallCase> {};

TEST_P(PlayableBruteForce, FewestFramesAndChangesAtEachWindowMatchEveryKeySequence) {
    const SmallCase& c = GetParam();
    RouteSearchOptions search;
    search.start = Play(Player{}, c.lead);
    search.maxFrames = DEPTH;
    search.threads = 2;
    const RouteSearchResult result = SearchRoutes(search);
    ASSERT_TRUE(result.error.empty()) << result.error;
    const RouteGraph graph = BuildRouteGraph(result, DEFAULT_TUNING, 2);
    const RouteGoal goal = FootBox(search.start, c.toward, c.width);
    const std::vector<uint8_t> targets =
        NodesMeeting(graph, [&goal](const Player& p) { return MeetsGoal(goal, p); });
    const std::vector<int32_t> toTargets = FramesToTargets(graph, targets);

    Brute brute;
    std::fill(std::begin(brute.frames), std::end(brute.frames), -1);
    std::fill(std::begin(brute.changes), std::end(brute.changes), -1);
    std::vector<uint32_t> keys;
    Enumerate(search.start, search.start, goal, graph.choices, keys, brute);
    ASSERT_FALSE(MeetsGoal(goal, search.start)) << "a goal met at the start tests nothing";
    ASSERT_GT(brute.frames[1], 0);

    for (int32_t k = 1; k <= WINDOWS; ++k) {
        for (bool fewest : {false, true}) {
            SCOPED_TRACE(testing::Message() << "K " << k << (fewest ? ", fewest changes" : ""));
            LenientRouteOptions options;
            options.window = k;
            options.fewestChanges = fewest;
            options.maxFrames = DEPTH;
            const LenientRoute route = SearchLenientRoute(graph, targets, toTargets, options);
            ASSERT_TRUE(route.error.empty()) << route.error;
            ASSERT_EQ(route.found, brute.frames[k] > 0);
            if (!route.found) {
                continue;
            }
            EXPECT_EQ(int32_t(route.keys.size()), brute.frames[k]);
            EXPECT_EQ(FirstFrameMeeting(search.start, route.keys, goal),
                      int32_t(route.keys.size()));
            EXPECT_GE(LeastWindow(search.start, route.keys, goal), k);
            EXPECT_EQ(route.changes, KeyChangeCount(route.keys));
            if (fewest) {
                EXPECT_EQ(route.changes, brute.changes[k]);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Goals, PlayableBruteForce, testing::ValuesIn(SMALL_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The fewest frames through two goals in turn, over every key sequence.
int32_t BruteThrough(const Player& at, const RouteGoal& first, const RouteGoal& last, bool metFirst,
                     int32_t frame, const std::vector<uint32_t>& choices) {
    metFirst = metFirst || MeetsGoal(first, at);
    if (metFirst && MeetsGoal(last, at)) {
        return frame;
    }
    int32_t best = -1;
    for (uint32_t k = 0; frame < DEPTH && k < choices.size(); ++k) {
        const int32_t f =
            BruteThrough(Play(at, {choices[k]}), first, last, metFirst, frame + 1, choices);
        best = f >= 0 && (best < 0 || f < best) ? f : best;
    }
    return best;
}

TEST(PlayableWaypoints, ThroughTwoGoalsInTurnMatchesEveryKeySequence) {
    RouteSearchOptions search;
    search.maxFrames = DEPTH;
    search.threads = 2;
    const RouteSearchResult result = SearchRoutes(search);
    const RouteGraph graph = BuildRouteGraph(result, DEFAULT_TUNING, 2);
    struct Pair {
        std::vector<uint32_t> first, last;
    };
    // Right then back, left then right, up in the air then down.
    const Pair pairs[] = {{{R, R}, {L}}, {{L, L}, {R, R}}, {{X}, {0, 0}}, {{R}, {R, R, R}}};
    for (const Pair& p : pairs) {
        const RouteGoal first = FootBox(search.start, p.first, 0.0f);
        const RouteGoal last = FootBox(search.start, p.last, 0.0f);
        const int32_t brute = BruteThrough(search.start, first, last, false, 0, graph.choices);
        std::vector<std::vector<uint8_t>> meets;
        for (const RouteGoal* g : {&first, &last}) {
            meets.push_back(NodesMeeting(graph, [g](const Player& q) { return MeetsGoal(*g, q); }));
        }
        const WaypointRoute route = SearchWaypointRoute(graph, meets, DEPTH);
        ASSERT_EQ(route.found, brute >= 0);
        if (!route.found) {
            continue;
        }
        EXPECT_EQ(int32_t(route.keys.size()), brute);
        ASSERT_EQ(route.legEnds.size(), 2u);
        EXPECT_EQ(route.legEnds[1], brute);
        // Replayed: the first goal in the frame the leg says, the last at the end.
        std::vector<uint32_t> head(route.keys.begin(), route.keys.begin() + route.legEnds[0]);
        EXPECT_TRUE(MeetsGoal(first, Play(search.start, head)));
        EXPECT_TRUE(MeetsGoal(last, Play(search.start, route.keys)));
    }
}

// The whole stage from the game's start, built once.
class PlayableStage : public testing::Test {
protected:
    static void SetUpTestSuite() {
        RouteSearchOptions search;
        search.threads = 4;
        result = new RouteSearchResult(SearchRoutes(search));
        graph = new RouteGraph(BuildRouteGraph(*result, DEFAULT_TUNING, 4));
    }
    static void TearDownTestSuite() {
        delete graph;
        delete result;
    }
    static RouteGoal Tile(int32_t column, int32_t row) {
        RouteGoal goal;
        goal.tile = true;
        goal.column = column;
        goal.row = row;
        return goal;
    }
    static std::vector<uint8_t> Meeting(const RouteGoal& goal) {
        return NodesMeeting(*graph, [&goal](const Player& p) { return MeetsGoal(goal, p); });
    }
    static RouteSearchResult* result;
    static RouteGraph* graph;
};
RouteSearchResult* PlayableStage::result = nullptr;
RouteGraph* PlayableStage::graph = nullptr;

TEST_F(PlayableStage, TheGraphHoldsEveryRecordAndEachEdgeIsItsStep) {
    ASSERT_TRUE(graph->complete);
    ASSERT_EQ(int64_t(graph->records.size()), result->records);
    // Every record's fewest frames is one more than its first parent's, and
    // a sample of edges step to their child.
    for (uint32_t n = 1; n < graph->records.size(); n += 9973) {
        const Player from = UnpackRecord(graph->records[n]);
        for (uint32_t c = 0; c < graph->choices.size(); ++c) {
            const uint32_t child = RouteChild(*graph, n, c);
            ASSERT_NE(child, ROUTE_NO_NODE);
            EXPECT_TRUE(
                SameRecord(UnpackRecord(graph->records[child]), Play(from, {graph->choices[c]})));
            EXPECT_LE(graph->frames[child], graph->frames[n] + 1);
        }
    }
}

// Golden values for the stage. The upper-left ledge: 174 frames at K 1, and
// 13 changes in them where the search's first route has 15. The floor by the
// ledge's foot and tile 3,12: what windows of 2 and 3 frames cost.
TEST_F(PlayableStage, GoldenFewestFramesAndChanges) {
    struct Golden {
        int32_t column, row, window;
        bool fewest;
        int32_t frames, changes;  // changes -1: not checked
    };
    const Golden cases[] = {
        {1, 2, 1, true, 174, 13},  {8, 12, 2, false, 78, -1}, {8, 12, 3, false, 79, -1},
        {3, 12, 2, false, 25, -1}, {3, 12, 3, true, 26, -1},
    };
    for (const Golden& g : cases) {
        SCOPED_TRACE(testing::Message()
                     << "tile " << g.column << "," << g.row << " K " << g.window);
        const RouteGoal goal = Tile(g.column, g.row);
        const std::vector<uint8_t> targets = Meeting(goal);
        LenientRouteOptions options;
        options.window = g.window;
        options.fewestChanges = g.fewest;
        const LenientRoute route =
            SearchLenientRoute(*graph, targets, FramesToTargets(*graph, targets), options);
        ASSERT_TRUE(route.found) << route.error;
        EXPECT_TRUE(route.proven) << route.error;
        EXPECT_EQ(route.lowerBound, g.frames);
        EXPECT_EQ(int32_t(route.keys.size()), g.frames);
        if (g.changes >= 0) {
            EXPECT_EQ(route.changes, g.changes);
        }
        EXPECT_EQ(FirstFrameMeeting(Player{}, route.keys, goal), g.frames);
        EXPECT_GE(LeastWindow(Player{}, route.keys, goal), g.window);
    }
}

// The upper-left ledge at K 2 and 3: the search stops at its cap of states
// with the beam's route, which meets its windows, and the frames below
// which no route lies. A cap of a few states proves less but keeps a route.
TEST_F(PlayableStage, AWindowSearchStoppedShortKeepsARouteAndWhatItProved) {
    struct Golden {
        int32_t window;
        int64_t maxStates;
        int32_t frames, atLeast;  // frames -1: any route the beam finds
    };
    const Golden cases[] = {
        {2, 2'000'000, 180, 176}, {3, 2'000'000, 195, 176}, {2, 1'000, -1, 175}};
    const RouteGoal goal = Tile(1, 2);
    const std::vector<uint8_t> targets = Meeting(goal);
    const std::vector<int32_t> toTargets = FramesToTargets(*graph, targets);
    for (const Golden& g : cases) {
        SCOPED_TRACE(testing::Message() << "K " << g.window << ", " << g.maxStates << " states");
        LenientRouteOptions options;
        options.window = g.window;
        options.maxStates = g.maxStates;
        const LenientRoute route = SearchLenientRoute(*graph, targets, toTargets, options);
        ASSERT_TRUE(route.found) << route.error;
        EXPECT_FALSE(route.proven);
        EXPECT_FALSE(route.error.empty());
        if (g.frames >= 0) {
            EXPECT_EQ(int32_t(route.keys.size()), g.frames);
        }
        EXPECT_EQ(route.lowerBound, g.atLeast);
        EXPECT_LE(route.lowerBound, int32_t(route.keys.size()));
        EXPECT_EQ(FirstFrameMeeting(Player{}, route.keys, goal), int32_t(route.keys.size()));
        EXPECT_GE(LeastWindow(Player{}, route.keys, goal), g.window);
    }
}

// A search told to stop gives nothing, found or proven, at any K.
TEST_F(PlayableStage, AWindowSearchToldToStopEndsWithNothing) {
    const RouteGoal goal = Tile(1, 2);
    const std::vector<uint8_t> targets = Meeting(goal);
    const std::vector<int32_t> toTargets = FramesToTargets(*graph, targets);
    const std::atomic<bool> stop{true};
    for (const int32_t window : {1, 2}) {
        LenientRouteOptions options;
        options.window = window;
        options.cancel = &stop;
        const LenientRoute route = SearchLenientRoute(*graph, targets, toTargets, options);
        EXPECT_TRUE(route.cancelled) << "K " << window;
        EXPECT_FALSE(route.found) << "K " << window;
        EXPECT_TRUE(route.keys.empty()) << "K " << window;
    }
}

// Through a waypoint: never faster than the goal alone, never slower than
// the fastest way to the waypoint joined to the fastest on from there.
TEST_F(PlayableStage, AWaypointRouteLiesBetweenTheGoalAloneAndTwoSearchesJoined) {
    const RouteGoal waypoint = Tile(8, 12), goal = Tile(1, 2);
    const WaypointRoute route = SearchWaypointRoute(*graph, {Meeting(waypoint), Meeting(goal)});
    ASSERT_TRUE(route.found);
    const RouteNode atWaypoint = result->tiles[12][8];
    RouteSearchOptions second;
    second.start = RecordAt(*result, atWaypoint);
    second.threads = 4;
    second.goal = [&goal](const Player& p) { return MeetsGoal(goal, p); };
    const RouteSearchResult on = SearchRoutes(second);
    ASSERT_GE(on.goal.frame, 0);
    const int32_t joined = atWaypoint.frame + on.goal.frame;
    EXPECT_LE(int32_t(route.keys.size()), joined);
    EXPECT_GE(int32_t(route.keys.size()), result->tiles[2][1].frame);
    EXPECT_GE(route.legEnds[0], atWaypoint.frame);
    std::vector<uint32_t> head(route.keys.begin(), route.keys.begin() + route.legEnds[0]);
    EXPECT_TRUE(MeetsGoal(waypoint, Play(Player{}, head)));
    EXPECT_EQ(
        FirstFrameMeeting(
            Play(Player{}, head),
            std::vector<uint32_t>(route.keys.begin() + route.legEnds[0], route.keys.end()), goal),
        int32_t(route.keys.size()) - route.legEnds[0]);
}

}  // namespace
