// One run of kestrel-trace: the game on scripted keys, its rows, and what
// the options' jobs keep while it runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/gfx/display.h"
#include "game/player/game.h"
#include "lib/keys/key_script.h"
#include "lib/keys/script_spool.h"
#include "lib/sim/reach.h"
#include "lib/sim/run_compare.h"
#include "platform/platform.h"
#include "programs/trace/csv_rows.h"
#include "programs/trace/expect.h"
#include "programs/trace/options.h"

struct TraceRun {
    SpooledScript* script = nullptr;
    Options* options = nullptr;
    Game game;
    ScriptedKeys keys;
    Display display;
    ScriptRun run{0, 0};  // the script run being played
    int64_t inRun = 0;    // frames of it already played
    int64_t frame = 0;
    RowBuffer row;
    std::optional<Expectation> expect;
    std::optional<RecordedRun> other;     // the run of --compare
    std::optional<RecordedRun> recorded;  // this run with its rules' questions
    std::string comparison;               // the report of --compare
    bool comparisonDiffers = false;
    std::vector<PathPoint> path;                       // every frame's record, for --arc
    std::vector<Player> ghosts;                        // every arcEvery-th record, for --arc-every
    std::map<int64_t, std::vector<size_t>> shotsAt;    // frame -> index into options->shots
    std::map<int64_t, std::vector<size_t>> reachesAt;  // frame -> index into options->reaches
    bool composeNeeded = false;
    int64_t composedFrame = -1;  // the frame in the back buffer; -1 for none
    // For --timing: the frames composed, and the time spent composing them
    // and writing the shots.
    int64_t composed = 0;
    double composeSeconds = 0.0;
    double shotSeconds = 0.0;
    std::string failure;  // the one line when the run cannot go on
};

// Writes (or, with --expect, compares) the row of the record now.
void EmitRow(TraceRun& trace, int64_t frame, int64_t sounds);

// Every job's work once the record of frame is final.
void AfterStep(TraceRun& trace, int64_t frame, FrameKeys keys);

// The frame callback of the null backend's frame loop: one frame of the
// script.
PlatformPicture TraceFrame(void* context);

// The frame as the game shows it, from the record now; composed once per
// frame, whoever asks first.
const std::vector<uint32_t>& ComposedFrame(TraceRun& trace, int64_t frame);

double SecondsSince(std::chrono::steady_clock::time_point start);
