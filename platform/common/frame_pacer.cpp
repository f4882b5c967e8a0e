#include "platform/common/frame_pacer.h"

#include <cerrno>
#include <ctime>

namespace {

int64_t MonotonicNow(void*) {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * PACER_NANOSECONDS_PER_SECOND + ts.tv_nsec;
}

void MonotonicSleepUntil(void*, int64_t deadline) {
    timespec ts{};
    ts.tv_sec = time_t(deadline / PACER_NANOSECONDS_PER_SECOND);
    ts.tv_nsec = long(deadline % PACER_NANOSECONDS_PER_SECOND);
    // A signal (the stop request) cuts the sleep short; the remaining part of
    // one frame is not worth special handling, so just finish it.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

}  // namespace

PacerClock MonotonicClock() {
    return PacerClock{MonotonicNow, MonotonicSleepUntil, nullptr};
}

int64_t PacerDeadline(int64_t start, int64_t frame) {
    // Split into whole seconds and the rest so frame * 1e9 cannot overflow
    // even after years of frames.
    int64_t seconds = frame / PACER_FRAMES_PER_SECOND;
    int64_t rest = frame % PACER_FRAMES_PER_SECOND;
    return start + seconds * PACER_NANOSECONDS_PER_SECOND +
           rest * PACER_NANOSECONDS_PER_SECOND / PACER_FRAMES_PER_SECOND;
}

void StartPacer(FramePacer& pacer, PacerClock clock) {
    pacer.clock = clock;
    pacer.start = clock.now(clock.context);
    pacer.frame = 0;
}

void PaceFrame(FramePacer& pacer) {
    PacerClock& clock = pacer.clock;
    int64_t deadline = PacerDeadline(pacer.start, pacer.frame + 1);
    int64_t now = clock.now(clock.context);
    int64_t late = now - deadline;
    if (late > PACER_STALL_FRAMES * PACER_NANOSECONDS_PER_SECOND / PACER_FRAMES_PER_SECOND) {
        // Hidden window, suspend, debugger: the lost frames are gone; the
        // next frame follows one period after this one.
        pacer.start = now;
        pacer.frame = 0;
        ++pacer.stalls;
        deadline = PacerDeadline(pacer.start, 1);
    }
    if (deadline > now) {
        clock.sleepUntil(clock.context, deadline);
    }
    ++pacer.frame;
}

bool VsyncProvenAbsent(VsyncWatch& watch, int64_t now) {
    constexpr int64_t HALF_FRAME = PACER_NANOSECONDS_PER_SECOND / PACER_FRAMES_PER_SECOND / 2;
    if (watch.lastPresent >= 0 && now - watch.lastPresent < HALF_FRAME) {
        ++watch.fastFrames;
    } else {
        watch.fastFrames = 0;
    }
    watch.lastPresent = now;
    return watch.fastFrames >= VSYNC_WATCH_FAST_FRAMES;
}
