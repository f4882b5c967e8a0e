// The probe log: what the rules looked at, for the lab's drawings. Recording
// must change nothing the rules do, and a recorder sees only its own
// thread's rules for as long as it lives.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "game/player/stage.h"
#include "test_support.h"

namespace {

struct Step {
    int frames;
    std::initializer_list<int32_t> keys;
};

// Over the wall by a jump, onto the ladder and up it, then a fall.
const Step ROUTE[] = {{90, {VK_RIGHT}}, {1, {}},       {30, {KEY_X, VK_RIGHT}}, {24, {VK_RIGHT}},
                      {60, {}},         {60, {VK_UP}}, {10, {KEY_X}},           {80, {VK_LEFT}}};

// Every record of the route, with the probe log on or off.
std::vector<Player> RunRoute(ProbeLog* log) {
    GameFixture fixture;
    std::vector<Player> records;
    const ProbeRecorder recorder(log);
    for (const Step& step : ROUTE) {
        for (int i = 0; i < step.frames; ++i) {
            fixture.Frame(step.keys);
            records.push_back(fixture.player());
        }
    }
    return records;
}

TEST(ProbeLog, LoggingChangesNoFrame) {
    ProbeLog log;
    const std::vector<Player> logged = RunRoute(&log);
    const std::vector<Player> plain = RunRoute(nullptr);
    ASSERT_EQ(logged.size(), plain.size());
    for (size_t f = 0; f < plain.size(); ++f) {
        EXPECT_TRUE(logged[f] == plain[f]) << "frame " << f + 1;
    }
    EXPECT_FALSE(log.marks.empty());
}

TEST(ProbeLog, TheLadderProbeReadsTheLadderAndTheFloorPushOutIsLogged) {
    GameFixture fixture;
    for (const Step& step : ROUTE) {
        if (step.keys.size() == 1 && *step.keys.begin() == VK_UP) {
            break;
        }
        fixture.Frames(step.frames, step.keys);
    }
    ProbeLog log;
    {
        const ProbeRecorder recorder(&log);
        fixture.Frame({VK_UP});  // standing below the ladder: up takes it
    }
    ASSERT_EQ(fixture.player().state, STATE_LADDER);
    const bool ladderRead =
        std::any_of(log.marks.begin(), log.marks.end(), [](const ProbeMark& mark) {
            return mark.kind == PROBE_TILE && mark.code == TILE_LADDER && mark.column == 12;
        });
    EXPECT_TRUE(ladderRead);

    // A running frame probes the floor one pixel down: the push-out finds the
    // hit box in the floor row.
    GameFixture running;
    ProbeLog runLog;
    {
        const ProbeRecorder recorder(&runLog);
        running.Frames(3, {VK_RIGHT});
    }
    const bool floorOverlap =
        std::any_of(runLog.marks.begin(), runLog.marks.end(), [](const ProbeMark& mark) {
            return mark.kind == PROBE_OVERLAP && mark.row == 12 &&
                   IsSolidTile(StageMap[mark.row][mark.column]);
        });
    EXPECT_TRUE(floorOverlap);
}

bool SameMarks(const ProbeLog& a, const ProbeLog& b) {
    return std::equal(a.marks.begin(), a.marks.end(), b.marks.begin(), b.marks.end(),
                      [](const ProbeMark& x, const ProbeMark& y) {
                          return x.kind == y.kind && x.row == y.row && x.column == y.column &&
                                 x.code == y.code;
                      });
}

// A recorder inside another takes the probes of its scope, a null one
// takes them from the outer one, and at its end the outer one goes on.
TEST(ProbeLog, RecordersNestAndPutBackTheOuterOne) {
    GameFixture fixture;
    ProbeLog outer, inner;
    {
        const ProbeRecorder outside(&outer);
        fixture.Frames(3, {VK_RIGHT});
        const size_t afterOne = outer.marks.size();
        ASSERT_GT(afterOne, 0u);
        {
            const ProbeRecorder inside(&inner);
            fixture.Frames(3, {VK_RIGHT});
        }
        EXPECT_EQ(outer.marks.size(), afterOne);
        EXPECT_FALSE(inner.marks.empty());
        {
            const ProbeRecorder none(nullptr);
            fixture.Frames(3, {VK_RIGHT});
        }
        EXPECT_EQ(outer.marks.size(), afterOne);
        fixture.Frames(3, {VK_RIGHT});
        EXPECT_GT(outer.marks.size(), afterOne);
    }
    const size_t closed = outer.marks.size();
    fixture.Frames(3, {VK_RIGHT});
    EXPECT_EQ(outer.marks.size(), closed);
}

// Threads that step games with no log, as a route search does, leave a
// recorder on another thread alone, and a recording thread gets exactly the
// probes of its own route while they run.
TEST(ProbeLog, EachThreadRecordsOnlyItsOwnRules) {
    ProbeLog alone;
    RunRoute(&alone);

    ProbeLog idle, busy;
    std::vector<std::vector<Player>> unlogged(4);
    {
        const ProbeRecorder recorder(&idle);  // this thread runs no rules meanwhile
        std::vector<std::thread> threads;
        for (std::vector<Player>& records : unlogged) {
            threads.emplace_back([&records] { records = RunRoute(nullptr); });
        }
        threads.emplace_back([&busy] { RunRoute(&busy); });
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    EXPECT_TRUE(idle.marks.empty());
    EXPECT_TRUE(SameMarks(busy, alone));
    const std::vector<Player> plain = RunRoute(nullptr);
    for (const std::vector<Player>& records : unlogged) {
        EXPECT_TRUE(records == plain);
    }
}

}  // namespace
