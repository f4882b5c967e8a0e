// Steps paced on the display's refreshes: 60 a second whatever the refresh
// rate, never two at one refresh, and no catching up after a gap.
#include "platform/common/refresh_pacer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr int64_t SECOND = 1000000000;

struct Count {
    int64_t steps = 0;
    int64_t refreshes = 0;
};

// Refreshes at hertz from `from` for `seconds`, each timestamp off by
// jitter nanoseconds, alternately early and late.
Count RunRefreshes(RefreshPacer& pacer, double hertz, int64_t from, int64_t seconds,
                   int64_t jitter) {
    Count count;
    const int64_t total = int64_t(hertz * double(seconds));
    for (int64_t i = 0; i < total; ++i) {
        const int64_t at =
            from + int64_t(double(i) * double(SECOND) / hertz) + (i % 2 == 0 ? -jitter : jitter);
        count.steps += StepDueAtRefresh(pacer, at) ? 1 : 0;
        ++count.refreshes;
    }
    return count;
}

TEST(RefreshPacerTest, SixtyStepsASecondAtAnyRefreshRateOfSixtyOrMore) {
    struct Case {
        double hertz;
        int64_t jitter;
        int64_t minSteps, maxSteps;
    } cases[] = {
        {60.0, 0, 600, 600},  {60.0, 2000000, 600, 600},  // every refresh steps, even 2 ms early
        {59.94, 0, 599, 599},  // one step per refresh: a slower display slows the game
        {75.0, 0, 599, 601},  {120.0, 0, 600, 601},      {120.0, 1000000, 600, 601},
        {144.0, 0, 599, 601}, {240.0, 500000, 599, 601},
    };
    for (const Case& c : cases) {
        RefreshPacer pacer;
        const Count count = RunRefreshes(pacer, c.hertz, 5 * SECOND, 10, c.jitter);
        EXPECT_GE(count.steps, c.minSteps) << c.hertz << " Hz, jitter " << c.jitter;
        EXPECT_LE(count.steps, c.maxSteps) << c.hertz << " Hz, jitter " << c.jitter;
        EXPECT_LE(count.steps, count.refreshes);
    }
}

TEST(RefreshPacerTest, AGapIsNotCaughtUpAndARestartStepsAtOnce) {
    for (double hertz : {60.0, 144.0}) {
        RefreshPacer pacer;
        RunRefreshes(pacer, hertz, 0, 2, 0);
        // The page hidden for a minute: the first refresh after it steps,
        // and the next second has its 60 steps, not the minute's.
        EXPECT_TRUE(StepDueAtRefresh(pacer, 62 * SECOND)) << hertz;
        EXPECT_EQ(pacer.restarts, 1) << hertz;
        const Count after = RunRefreshes(pacer, hertz, 62 * SECOND + SECOND / int64_t(hertz), 1, 0);
        EXPECT_GE(after.steps, 59) << hertz;
        EXPECT_LE(after.steps, 60) << hertz;

        RestartRefreshPacer(pacer);
        EXPECT_TRUE(StepDueAtRefresh(pacer, 70 * SECOND)) << hertz;
        EXPECT_FALSE(StepDueAtRefresh(pacer, 70 * SECOND + SECOND / 120)) << hertz;
    }
}

}  // namespace
