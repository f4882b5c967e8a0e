/*
 * Keeps a count of steps against deadlines from the run's start, so a late step does not shift the
 * ones after it.
 */
#include "platform/common/refresh_pacer.h"

#include "platform/common/frame_pacer.h"

bool StepDueAtRefresh(RefreshPacer& pacer, int64_t now) {
    if (pacer.start >= 0) {
        const int64_t deadline = PacerDeadline(pacer.start, pacer.steps);
        const int64_t stall =
            PACER_STALL_FRAMES * PACER_NANOSECONDS_PER_SECOND / PACER_FRAMES_PER_SECOND;
        if (now < deadline - REFRESH_EARLY_NANOSECONDS) {
            return false;
        }
        if (now - deadline <= stall) {
            ++pacer.steps;
            return true;
        }
        ++pacer.restarts;
    }
    pacer.start = now;
    // This refresh is step 0 itself, so the next deadline is one period after now.
    pacer.steps = 1;
    return true;
}

void RestartRefreshPacer(RefreshPacer& pacer) {
    pacer.start = -1;
    pacer.steps = 0;
}
