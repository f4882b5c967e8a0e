/*
 * Plays one frame of the script per call of the frame callback, with all state in the TraceRun
 * passed to it. A call fetches a new script run if the current one is used up, updates the player
 * from its keys, emits the row of the new record and then lets the options' jobs work from that
 * same record. A failure text ends the loop and turns later calls into no-ops.
 */
#include "programs/trace/trace_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "game/frame/frame_sequence.h"
#include "platform/null/null_backend.h"

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void EmitRow(TraceRun& trace, int64_t frame, int64_t sounds) {
    if (trace.other) {
        return;  // the comparison is printed instead, after the run
    }
    FormatRow(trace.row, frame, trace.game.player, sounds, trace.options->names);
    if (trace.expect) {
        // Compared without the row's last character, which the fwrite below does send.
        trace.expect->Compare(std::string_view(trace.row.data, trace.row.size - 1), frame);
        if (!trace.expect->readError.empty()) {
            trace.failure = trace.expect->readError;
        }
        return;
    }
    if (std::fwrite(trace.row.data, 1, trace.row.size, stdout) != trace.row.size) {
        trace.failure = std::string("cannot write standard output: ") + std::strerror(errno);
    }
}

const std::vector<uint32_t>& ComposedFrame(TraceRun& trace, int64_t frame) {
    // Only the frames that are shot are composed, each from its record.
    if (trace.composedFrame != frame) {
        // The frame number is the cache key, so two jobs asking for frame 12 cost one composition
        // and count once in composed.
        const auto composeStart = std::chrono::steady_clock::now();
        ComposeFrame(trace.display, trace.game.player);
        trace.composeSeconds += SecondsSince(composeStart);
        ++trace.composed;
        trace.composedFrame = frame;
    }
    return trace.display.spriteBatch->backBuffer;
}

void AfterStep(TraceRun& trace, int64_t frame, FrameKeys keys) {
    // Jobs run in table order, and the first one to set failure keeps the rest from running.
    for (size_t i = 0; i < OPTION_COUNT && trace.failure.empty(); ++i) {
        if (OPTION_TABLE[i].afterStep != nullptr) {
            OPTION_TABLE[i].afterStep(trace, frame, keys);
        }
    }
}

PlatformPicture TraceFrame(void* context) {
    TraceRun& trace = *static_cast<TraceRun*>(context);
    if (!trace.failure.empty()) {
        return PlatformPicture{};
    }
    // A loop, so that runs of zero frames are skipped. The initial run {0, 0} also counts as used
    // up, which makes the first call fetch.
    while (trace.inRun == trace.run.count) {
        std::string error;
        if (!trace.script->Next(trace.run, error)) {
            // The loop asks for no more frames than the script has.
            trace.failure = error.empty() ? "the script ended early" : error;
            NullRequestStop();
            return PlatformPicture{};
        }
        trace.inRun = 0;
    }
    const FrameKeys scriptKeys = trace.run.keys;
    trace.keys.current = scriptKeys;
    ++trace.inRun;
    ++trace.frame;
    // The game's counter is a running total: 4 before and 5 after the update gives this row 1.
    const int64_t soundsBefore = trace.game.landingSounds;
    UpdatePlayer(trace.game);
    EmitRow(trace, trace.frame, trace.game.landingSounds - soundsBefore);
    if (trace.failure.empty() && trace.composeNeeded) {
        AfterStep(trace, trace.frame, scriptKeys);
    }
    if (!trace.failure.empty()) {
        NullRequestStop();
    }
    return PlatformPicture{};  // the null screen shows nothing; pictures are written above
}
