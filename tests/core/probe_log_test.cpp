// The probe log: what the rules looked at, for the lab's drawings. Pointing
// it at a log must change nothing the rules do.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "player/stage.h"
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
    probeLog = log;
    for (const Step& step : ROUTE) {
        for (int i = 0; i < step.frames; ++i) {
            fixture.Frame(step.keys);
            records.push_back(fixture.player());
        }
    }
    probeLog = nullptr;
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
    probeLog = &log;
    fixture.Frame({VK_UP});  // standing below the ladder: up takes it
    probeLog = nullptr;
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
    probeLog = &runLog;
    running.Frames(3, {VK_RIGHT});
    probeLog = nullptr;
    const bool floorOverlap =
        std::any_of(runLog.marks.begin(), runLog.marks.end(), [](const ProbeMark& mark) {
            return mark.kind == PROBE_OVERLAP && mark.row == 12 &&
                   IsSolidTile(StageMap[mark.row][mark.column]);
        });
    EXPECT_TRUE(floorOverlap);
}

}  // namespace
