// Steps paced on the display's own refreshes (a browser's animation
// frames): at most one step per refresh, 60 a second on average whatever
// the refresh rate, from the refreshes' timestamps alone. A refresh after a
// long gap (a hidden page, a stall) starts a new run of steps at once: the
// lost steps are never caught up.
#pragma once

#include <cstdint>

struct RefreshPacer {
    int64_t start = -1;  // timestamp of step 0 of the current run, or -1 before the first
    int64_t steps = 0;   // steps taken since start
    int64_t restarts = 0;
};

// A refresh that comes this much before the next step's deadline still takes
// it: refresh timestamps jitter, and a 60 Hz display must not skip a step
// for a refresh a fraction of a millisecond early.
constexpr int64_t REFRESH_EARLY_NANOSECONDS = 1000000000 / 60 / 4;

// Called at each refresh with its timestamp, monotonic nanoseconds: true
// when a step is due at this refresh.
bool StepDueAtRefresh(RefreshPacer& pacer, int64_t now);

// Forgets the run of steps: the next refresh takes a step and starts a new
// run (called when a hidden page is shown again).
void RestartRefreshPacer(RefreshPacer& pacer);
