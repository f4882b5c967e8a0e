#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/common/frame_pacer.h"

namespace {

constexpr int64_t SECOND = PACER_NANOSECONDS_PER_SECOND;
constexpr int64_t PERIOD = SECOND / PACER_FRAMES_PER_SECOND;  // 16666666 ns, rounded down

// A clock that only moves when the game "works" or the pacer sleeps.
struct FakeClock {
    int64_t now = 987654321;  // an arbitrary, unaligned start
    int64_t sleeps = 0;
};

int64_t FakeNow(void* context) {
    return static_cast<FakeClock*>(context)->now;
}

void FakeSleepUntil(void* context, int64_t deadline) {
    auto* clock = static_cast<FakeClock*>(context);
    ++clock->sleeps;
    if (deadline > clock->now) {
        clock->now = deadline;
    }
}

class PacerTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartPacer(pacer, PacerClock{FakeNow, FakeSleepUntil, &clock});
        start = clock.now;
    }

    // Runs frames that each take work ns before being paced; returns the
    // moments at which each frame was released.
    std::vector<int64_t> Run(int64_t frames, int64_t work) {
        std::vector<int64_t> released;
        released.reserve(size_t(frames));
        for (int64_t i = 0; i < frames; ++i) {
            clock.now += work;
            PaceFrame(pacer);
            released.push_back(clock.now);
        }
        return released;
    }

    FakeClock clock;
    FramePacer pacer;
    int64_t start = 0;
};

TEST(PacerDeadlineTest, IsExactWithoutAccumulatedRounding) {
    // A period of 16666666.67 ns: adding a rounded period would lose 0.67 ns
    // per frame; the deadline must hit whole seconds exactly.
    struct Case {
        int64_t frame;
        int64_t expected;
    };
    const Case cases[] = {
        {0, 0},
        {1, 16666666},
        {2, 33333333},
        {3, 50000000},
        {60, SECOND},
        {600, 10 * SECOND},
        {216000, 3600 * SECOND},
        {216001, 3600 * SECOND + 16666666},
        // Thirty years of frames still do not overflow.
        {int64_t(60) * 3600 * 24 * 365 * 30, int64_t(3600) * 24 * 365 * 30 * SECOND},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PacerDeadline(0, c.frame), c.expected) << "frame " << c.frame;
        EXPECT_EQ(PacerDeadline(5, c.frame), c.expected + 5) << "frame " << c.frame;
    }
}

TEST_F(PacerTest, SixHundredFramesTakeTenSeconds) {
    std::vector<int64_t> released = Run(600, 2000000);
    EXPECT_LT(std::llabs(released.back() - start - 10 * SECOND), PERIOD);
    // Evenly spaced: every frame is released one period (give or take the
    // nanosecond of rounding) after the one before.
    for (size_t i = 1; i < released.size(); ++i) {
        int64_t gap = released[i] - released[i - 1];
        EXPECT_GE(gap, PERIOD) << "frame " << i;
        EXPECT_LE(gap, PERIOD + 1) << "frame " << i;
    }
    EXPECT_EQ(pacer.stalls, 0);
}

TEST_F(PacerTest, AnHourDriftsLessThanOneFrame) {
    std::vector<int64_t> released = Run(216000, 5000000);
    EXPECT_LT(std::llabs(released.back() - start - 3600 * SECOND), PERIOD);
    EXPECT_EQ(pacer.stalls, 0);
}

TEST_F(PacerTest, SlowFrameIsAbsorbed) {
    std::vector<int64_t> before = Run(100, 2000000);
    clock.now += 30000000;  // one frame's work takes 30 ms
    PaceFrame(pacer);
    int64_t late = clock.now;
    std::vector<int64_t> after = Run(499, 2000000);
    // The slow frame goes out without waiting, the next ones are back on the
    // original schedule: no frame lost, none extra.
    EXPECT_EQ(late, before.back() + 30000000);
    EXPECT_EQ(after.front(), PacerDeadline(start, 102));
    EXPECT_EQ(after.back(), PacerDeadline(start, 600));
    EXPECT_EQ(pacer.stalls, 0);
}

TEST_F(PacerTest, StallResumesWithoutBurst) {
    Run(60, 2000000);
    clock.now += 5 * SECOND;  // suspended, or stopped in a debugger
    PaceFrame(pacer);
    int64_t resumed = clock.now;
    std::vector<int64_t> after = Run(120, 2000000);
    EXPECT_EQ(pacer.stalls, 1);
    int64_t previous = resumed;
    for (size_t i = 0; i < after.size(); ++i) {
        int64_t gap = after[i] - previous;
        EXPECT_GE(gap, PERIOD) << "frame " << i << " after the stall";
        EXPECT_LE(gap, PERIOD + 1) << "frame " << i << " after the stall";
        previous = after[i];
    }
    // Two seconds after the stall, two seconds' worth of frames.
    EXPECT_LT(std::llabs(after.back() - resumed - 2 * SECOND), PERIOD);
}

TEST_F(PacerTest, ShortLagBelowTheStallLimitIsCaughtUp) {
    // Three frames behind is still the same run: the pacer lets the late
    // frames out back to back until it is on schedule again.
    Run(10, 2000000);
    clock.now += 3 * PERIOD;
    std::vector<int64_t> after = Run(50, 1000);
    EXPECT_EQ(pacer.stalls, 0);
    EXPECT_EQ(after.back(), PacerDeadline(start, 60));
}

TEST(VsyncWatchTest, OnlyAStreakOfFastPresentsDisprovesTheVsync) {
    struct Case {
        const char* name;
        std::vector<int64_t> gaps;  // between presents, repeated
        int64_t presents;
        int64_t provenAt;  // the present at which it is proven absent, -1 never
    };
    const Case cases[] = {
        {"a real 60 Hz vsync", {PERIOD}, 10000, -1},
        {"a slow frame now and then", {PERIOD, PERIOD, 2 * PERIOD}, 10000, -1},
        // A display that claims 60 Hz but refreshes at 144.
        {"a faster screen", {SECOND / 144}, 100, VSYNC_WATCH_FAST_FRAMES + 1},
        {"presents that do not wait", {1000000}, 100, VSYNC_WATCH_FAST_FRAMES + 1},
        // Seven quick frames (catching up after a stall) then a normal one.
        {"short streaks", {1, 1, 1, 1, 1, 1, 1, PERIOD}, 10000, -1},
    };
    for (const Case& c : cases) {
        VsyncWatch watch;
        int64_t now = 5 * SECOND;
        int64_t proven = -1;
        for (int64_t i = 1; i <= c.presents && proven < 0; ++i) {
            if (VsyncProvenAbsent(watch, now)) {
                proven = i;
            }
            now += c.gaps[size_t(i) % c.gaps.size()];
        }
        EXPECT_EQ(proven, c.provenAt) << c.name;
    }
}

}  // namespace
