// The null backend's controls: what a headless driver (the trace tool, the
// tests) sets and reads. Only programs linked with the null backend use it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/seams.h"

// What the null backend was asked to do.
struct NullBackendLog {
    int64_t framesDrawn = 0;      // DrawBackBuffer calls with a buffer
    int64_t presents = 0;         // PresentScreen calls
    int64_t soundsPlayed = 0;     // AudioPlaySound calls with a loaded handle
    int32_t soundsLoaded = 0;     // handles given out by AudioLoadSound
    std::string musicPath;        // the last AudioPlayMusicLooped path
    int64_t clockNow = 0;         // the fake clock, nanoseconds
    bool audioPaused = false;     // the last AudioSetPaused
    int64_t canvasesDrawn = 0;    // DrawCanvas calls with a canvas
};

const NullBackendLog& NullLog();

// The keys LiveKeyReader reads; a reader with no held() holds nothing.
void NullUseKeys(KeyReader keys);

// Makes HandleEvents report a stop request from the next call on.
void NullRequestStop();

// Back to the state at program start: no keys, no stop request, an empty
// log and the clock at 0.
void NullReset();

// The last frame DrawBackBuffer received, PLATFORM_FRAME_WIDTH by
// PLATFORM_FRAME_HEIGHT; empty before the first.
const std::vector<uint32_t>& NullShownFrame();
