// The lab's routes a person can play: the route at a least window K (U
// cycles it), through waypoints picked in turn (A), and the curve of the
// fewest frames by K (D), each the same answer kestrel-route gives for the
// same start and tile, searched on the worker and stopped by Q.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/player/game.h"
#include "lib/sim/route_leniency.h"
#include "lib/sim/route_plan.h"
#include "lib/sim/route_playable.h"
#include "lib/sim/route_search.h"
#include "lib/sim/why_unreachable.h"
#include "platform/null/null_backend.h"
#include "platform/platform.h"
#include "programs/lab/lab.h"
#include "programs/lab/lab_draw.h"
#include "programs/lab/lab_route.h"
#include "programs/lab/takes.h"

namespace {

// From the game's start, tile 4,12 is 34 frames away at K 1, 36 at K 2 and
// 37 at K 3: cheap searches when cut at a few frames past it.
constexpr int32_t GOAL_COLUMN = 4, GOAL_ROW = 12;

struct LabPlayableTest : testing::Test {
    Lab lab;
    ScriptedKeys held;

    void SetUp() override {
        NullReset();
        Game reader;
        ConnectScriptedKeys(reader, held);
        NullUseKeys(reader.keys);
        lab.live = LiveKeyReader();
        StartLab(lab, KeyScript{});
    }
    void TearDown() override { NullReset(); }
    void Press(int32_t control) {
        LabControl(lab, control, true);
        LabControl(lab, control, false);
    }
    // P, then the arrows from the foot's tile to (column, row).
    void MoveTargetTo(int32_t column, int32_t row) {
        while (lab.route.column != column) {
            Press(lab.route.column < column ? CONTROL_ARROW_RIGHT : CONTROL_ARROW_LEFT);
        }
        while (lab.route.row != row) {
            Press(lab.route.row < row ? CONTROL_ARROW_DOWN : CONTROL_ARROW_UP);
        }
    }
    // The keys of the shown take from frame `from` on.
    std::vector<uint32_t> TakeKeysFrom(int64_t from) const {
        return {lab.timeline.keys.begin() + from, lab.timeline.keys.end()};
    }
};

// kestrel-route's answer (its search and its call) for a start, a tile and
// an ask: the reference the lab's must equal.
PlayableRoutes ToolAnswer(const Player& start, const Tuning& tuning, int32_t column, int32_t row,
                          PlayableAsk ask) {
    RouteGoal goal;
    goal.tile = true;
    goal.column = column;
    goal.row = row;
    RouteSearchOptions search;
    search.start = start;
    search.tuning = &tuning;
    search.maxFrames = ask.maxFrames;
    const bool atStart = StartStandsOver(start, column, row, tuning);
    search.goal = [&goal, start, atStart](const Player& p) {
        return MeetsGoal(goal, p) || (atStart && SameRecord(p, start));
    };
    search.stopAtGoal = false;
    const RouteSearchResult result = SearchRoutes(search);
    EXPECT_TRUE(result.error.empty()) << result.error;
    return SolvePlayable(result, goal, tuning, ask);
}

bool PanelSays(const Lab& lab, const std::string& line) {
    const std::vector<std::string> lines = LabRoutePanelLines(lab);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(LabPlayableTest, UCyclesKWhileATargetIsPickedAndThePanelNamesIt) {
    Press(CONTROL_U);  // no target: not the route's
    EXPECT_EQ(lab.route.window, 1);
    EXPECT_TRUE(LabRoutePanelLines(lab).empty());
    Press(CONTROL_P);
    ASSERT_TRUE(lab.route.choosing);
    EXPECT_TRUE(PanelSays(lab, "K 1"));
    std::vector<int32_t> seen;
    for (int32_t i = 0; i < LAB_ROUTE_MOST_WINDOW; ++i) {
        Press(CONTROL_U);
        seen.push_back(lab.route.window);
        EXPECT_TRUE(PanelSays(lab, "K " + std::to_string(lab.route.window))) << lab.route.window;
    }
    std::vector<int32_t> expected;
    for (int32_t k = 2; k <= LAB_ROUTE_MOST_WINDOW; ++k) {
        expected.push_back(k);
    }
    expected.push_back(1);
    EXPECT_EQ(seen, expected);
    // K is kept for the next target; the panel goes with the picking.
    Press(CONTROL_U);
    Press(CONTROL_P);
    EXPECT_TRUE(LabRoutePanelLines(lab).empty());
    Press(CONTROL_P);
    EXPECT_TRUE(PanelSays(lab, "K 2"));
}

// Each route key reaches its control through the window's key code, and
// F1's help names each key with its help, from the same table.
TEST_F(LabPlayableTest, TheRouteKeysAndTheirHelpAreOneTable) {
    const std::vector<std::string> help = LabHelpLines();
    for (int32_t i = 0; i < LAB_ROUTE_KEY_COUNT; ++i) {
        const LabRouteKey& row = LAB_ROUTE_KEYS[i];
        if (row.keyCode != 0) {
            EXPECT_EQ(LabControlOfKey(row.keyCode), row.control) << row.key;
        }
        const bool named = std::any_of(help.begin(), help.end(), [&row](const std::string& line) {
            const std::string keys = line.substr(0, 8);
            return line.find(row.help) != std::string::npos &&
                   (*row.key == 0 || keys.find(row.key) != std::string::npos);
        });
        EXPECT_TRUE(named) << row.key << " " << row.help;
    }
}

TEST_F(LabPlayableTest, TheRouteAtKIsKestrelRoutesMinWindowRoute) {
    lab.route.maxFrames = 40;
    const Player start = lab.timeline.records[0];
    struct Case {
        int32_t window;
        size_t frames;
    };
    for (const Case c : {Case{1, 34}, Case{2, 36}, Case{3, 37}}) {
        SCOPED_TRACE("K " + std::to_string(c.window));
        ASSERT_TRUE(ShowTake(lab, 1, 0));
        const int32_t takes = int32_t(lab.takes.list.size());
        Press(CONTROL_P);
        MoveTargetTo(GOAL_COLUMN, GOAL_ROW);
        while (lab.route.window != c.window) {
            Press(CONTROL_U);
        }
        Press(CONTROL_RETURN);
        FinishLabSearch(lab, true);
        ASSERT_EQ(int32_t(lab.takes.list.size()), takes + 1) << lab.message;
        const std::vector<uint32_t> keys = TakeKeysFrom(0);
        EXPECT_EQ(keys.size(), c.frames);

        PlayableAsk ask;
        ask.window = c.window;
        ask.maxFrames = 40;
        const PlayableRoutes tool =
            ToolAnswer(start, *lab.timeline.tuning, GOAL_COLUMN, GOAL_ROW, ask);
        ASSERT_TRUE(tool.found);
        EXPECT_EQ(keys, tool.keys);
        // The grid's windows: one a change, each at least K frames.
        EXPECT_EQ(int32_t(ShownTake(lab).windows.size()), KeyChangeCount(keys));
        for (const LabKeyWindow& w : ShownTake(lab).windows) {
            EXPECT_GE(w.latest - w.earliest + 1, c.window) << "change at frame " << w.frame;
        }
        const std::string said = c.window > 1 ? "tile 4,12 at K " + std::to_string(c.window) +
                                                    " in " + std::to_string(c.frames) + " frames"
                                              : "tile 4,12 in 34 frames";
        EXPECT_EQ(lab.message.rfind(said, 0), 0u) << lab.message;
    }
}

TEST_F(LabPlayableTest, AWaypointRouteIsKestrelRoutesViaRouteWithItsLegs) {
    lab.route.maxFrames = 40;
    const Player start = lab.timeline.records[0];
    Press(CONTROL_P);
    MoveTargetTo(2, 12);
    Press(CONTROL_U);  // K 2 goes back to 1 with a waypoint
    Press(CONTROL_A);
    EXPECT_EQ(lab.route.window, 1);
    MoveTargetTo(5, 12);
    Press(CONTROL_A);
    Press(CONTROL_A);  // again: no waypoint now
    ASSERT_EQ(lab.route.via.size(), 1u);
    MoveTargetTo(GOAL_COLUMN, GOAL_ROW);
    EXPECT_TRUE(PanelSays(lab, "1. tile 2,12"));
    Press(CONTROL_U);
    EXPECT_EQ(lab.route.window, 1);  // K 1 through waypoints
    Press(CONTROL_RETURN);
    FinishLabSearch(lab, true);

    PlayableAsk ask;
    ask.maxFrames = 40;
    RouteGoal waypoint;
    waypoint.tile = true;
    waypoint.column = 2;
    waypoint.row = 12;
    ask.via = {waypoint};
    const PlayableRoutes tool = ToolAnswer(start, *lab.timeline.tuning, GOAL_COLUMN, GOAL_ROW, ask);
    ASSERT_TRUE(tool.found);
    ASSERT_EQ(tool.legEnds.size(), 2u);
    EXPECT_EQ(TakeKeysFrom(0), tool.keys) << lab.message;
    // Faster through the waypoint than through none it cannot be.
    EXPECT_GE(tool.keys.size(), 34u);
    const std::string legs = "; 1. tile 2,12 " + std::to_string(tool.legEnds[0]) + " (" +
                             std::to_string(tool.legEnds[0]) + "); goal tile 4,12 " +
                             std::to_string(tool.legEnds[1] - tool.legEnds[0]) + " (" +
                             std::to_string(tool.legEnds[1]) + ")";
    EXPECT_NE(lab.message.find(legs), std::string::npos) << lab.message;
    // The waypoint's split is a marker of the take, where the take stands on it.
    const std::vector<LabMarker>& markers = ShownTake(lab).markers;
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].frame, tool.legEnds[0]);
    int32_t column = 0, row = 0;
    ASSERT_TRUE(StandingTile(lab.timeline.records[size_t(markers[0].frame)], column, row));
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 12);
}

TEST_F(LabPlayableTest, TheCurveInThePanelEndsWhereNoRouteReachesTheTile) {
    lab.route.maxFrames = 37;
    const int32_t takes = int32_t(lab.takes.list.size());
    Press(CONTROL_P);
    MoveTargetTo(GOAL_COLUMN, GOAL_ROW);
    Press(CONTROL_D);
    EXPECT_TRUE(PanelSays(lab, "searching the curve..."));
    FinishLabSearch(lab, true);
    EXPECT_TRUE(lab.route.choosing);  // still picking: the curve plays nothing
    EXPECT_EQ(int32_t(lab.takes.list.size()), takes);
    std::vector<std::string> curve = {"K 1: 34 frames", "K 2: 36 frames", "K 3: 37 frames",
                                      "K 4: none within 37 frames"};
    PlayableAsk ask;
    ask.curve = true;
    ask.maxFrames = 37;
    const PlayableRoutes tool =
        ToolAnswer(lab.timeline.records[0], *lab.timeline.tuning, GOAL_COLUMN, GOAL_ROW, ask);
    ASSERT_EQ(tool.curve.size(), 3u);
    for (size_t i = 0; i < tool.curve.size(); ++i) {
        EXPECT_EQ(curve[i], "K " + std::to_string(tool.curve[i].window) + ": " +
                                std::to_string(tool.curve[i].frames) + " frames");
    }
    for (const std::string& line : curve) {
        EXPECT_TRUE(PanelSays(lab, line)) << line;
    }
    // The curve is of this tile from this frame: another tile has none.
    Press(CONTROL_ARROW_RIGHT);
    EXPECT_FALSE(PanelSays(lab, curve[0]));
    Press(CONTROL_ARROW_LEFT);
    EXPECT_TRUE(PanelSays(lab, curve[0]));

    // A K the curve does not reach plays nothing and says so.
    for (int32_t k = 1; k < 4; ++k) {
        Press(CONTROL_U);
    }
    Press(CONTROL_RETURN);
    FinishLabSearch(lab, true);
    EXPECT_EQ(int32_t(lab.takes.list.size()), takes);
    EXPECT_EQ(lab.message,
              "no route to tile 4,12 at K 4 within 37 frames; the fastest, at K 1, takes 34");
}

TEST_F(LabPlayableTest, QStopsTheSearchLeavingNoThreadAndNoTake) {
    const int32_t takes = int32_t(lab.takes.list.size());
    const int64_t changes = lab.takes.changes;
    Press(CONTROL_Q);  // nothing searching: not the route's
    EXPECT_EQ(lab.message, "");
    for (const int32_t ask : {CONTROL_RETURN, CONTROL_D}) {
        lab.route.maxFrames = 40;
        Press(CONTROL_P);
        MoveTargetTo(GOAL_COLUMN, GOAL_ROW);
        Press(CONTROL_U);
        Press(ask);
        ASSERT_TRUE(lab.route.job);
        const std::weak_ptr<LabRouteJob> job = lab.route.job;
        Press(CONTROL_Q);
        EXPECT_TRUE(lab.route.job->cancel.load());
        EXPECT_EQ(lab.message, "stopping the search...");
        EXPECT_TRUE(PanelSays(lab, "stopping the search..."));
        // Once it has ended the job is gone, its thread joined; whether or
        // not the search had ended before Q, nothing of it is played or shown.
        FinishLabSearch(lab, true);
        EXPECT_TRUE(job.expired());
        EXPECT_FALSE(lab.route.job);
        EXPECT_EQ(lab.message, "search stopped: nothing played");
        for (int tick = 0; tick < 3; ++tick) {
            LabTick(lab);
        }
        EXPECT_EQ(int32_t(lab.takes.list.size()), takes);
        EXPECT_EQ(lab.takes.changes, changes);
        EXPECT_TRUE(lab.route.curve.empty());
        lab.route.window = 1;
        lab.route.choosing = false;
    }
}

}  // namespace
