// Holds the game at 60 frames per second when the display's presentation
// does not: absolute deadlines against a monotonic clock, so rounding never
// accumulates, and a restart from the present moment after a stall, so no
// burst of catch-up frames follows.
#pragma once

#include <cstdint>

constexpr int64_t PACER_FRAMES_PER_SECOND = 60;
constexpr int64_t PACER_NANOSECONDS_PER_SECOND = 1000000000;
// Further behind than this and the pacer gives up on the lost frames.
constexpr int64_t PACER_STALL_FRAMES = 4;

// The clock the pacer runs on. now() is monotonic nanoseconds; sleepUntil()
// returns at or after the given now() value. Tests pass a fake one.
struct PacerClock {
    int64_t (*now)(void* context) = nullptr;
    void (*sleepUntil)(void* context, int64_t deadline) = nullptr;
    void* context = nullptr;
};

struct FramePacer {
    PacerClock clock;
    int64_t start = 0;   // time of frame 0 of the current run of frames
    int64_t frame = 0;   // frames paced since start
    int64_t stalls = 0;  // times the pacer restarted after falling behind
};

// CLOCK_MONOTONIC with absolute sleeps.
PacerClock MonotonicClock();

// Deadline of frame n of a run that started at start: start + n * 1e9 / 60,
// exact to the nanosecond (rounded down).
int64_t PacerDeadline(int64_t start, int64_t frame);

// Starts a run of frames at the clock's present moment.
void StartPacer(FramePacer& pacer, PacerClock clock);

// Called once after each presented frame: waits for the next frame's
// deadline. A frame that ran late is absorbed while the pacer is fewer than
// PACER_STALL_FRAMES behind; beyond that a new run starts now.
void PaceFrame(FramePacer& pacer);

// Watches the presents of a screen that is believed to wait for a 60 Hz
// vsync. Presents that keep returning in under half a frame (a hidden
// window, a driver that ignores the request) show that it does not, and the
// frame loop hands the pace to the frame pacer.
constexpr int32_t VSYNC_WATCH_FAST_FRAMES = 8;

struct VsyncWatch {
    int64_t lastPresent = -1;
    int32_t fastFrames = 0;  // consecutive presents under half a frame apart
};

// Called after each present with the clock's now(). True once the vsync has
// proven absent.
bool VsyncProvenAbsent(VsyncWatch& watch, int64_t now);
