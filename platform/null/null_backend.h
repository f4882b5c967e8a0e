// The null backend's controls: what a headless driver (the trace tool, the
// tests) sets and reads. Only programs linked with the null backend use it.
#pragma once

#include <cstdint>

#include "game/player/seams.h"

// What the null backend was asked to do.
struct NullBackendLog {
    bool audioPaused = false;  // the last AudioSetPaused
};

const NullBackendLog& NullLog();

// The keys LiveKeyReader reads; a reader with no held() holds nothing.
void NullUseKeys(KeyReader keys);

// Makes HandleEvents report a stop request from the next call on.
void NullRequestStop();

// Back to the state at program start: no keys, no stop request, an empty
// log and the clock at 0.
void NullReset();
