// --reach FRAME:FILE.png: every path the character can take from the record
// after FRAME.
#include <cstdio>

#include "game/gfx/stage_draw.h"
#include "lib/files/printable.h"
#include "lib/pictures/stage_picture.h"
#include "programs/trace/jobs.h"
#include "programs/trace/trace_run.h"

namespace {

// Draws one request in the middle of the run: simulates the paths from a copy of the player,
// paints them over the stage and writes the PNG. A failed write is left in trace.failure for the
// caller to see.
void DrawReachPicture(TraceRun& trace, const FramePicture& request) {
    const auto start = std::chrono::steady_clock::now();
    const Player snapshot = trace.game.player;  // the run goes on from the original
    ReachOptions reachOptions;
    // The paths follow the run's own numbers, so --tuning changes them too.
    reachOptions.tuning = trace.game.tuning;
    const std::vector<ReachPath> paths = ComputeReach(snapshot, reachOptions);
    const double simulated = SecondsSince(start);
    std::vector<uint32_t> pixels = StagePicture(trace.display, {snapshot}, COLOUR_OPAQUE_WHITE);
    // No frame has the number -1, so the back buffer no longer passes for a composed frame.
    trace.composedFrame = -1;  // the stage was drawn in the back buffer
    PathCanvas canvas = BigCanvas(pixels);
    DrawReach(canvas, paths);
    // Takes the last path's hold as the longest, which relies on ComputeReach returning the paths
    // by rising hold. With no paths the label reads 'HOLD 0-0'.
    const int32_t longestHold = paths.empty() ? 0 : paths.back().hold;
    DrawLabel(canvas, 6, 40, "REACH", 0xFFFFFFFFu, 2);
    DrawLabel(canvas, 6, 60, "FRAME " + std::to_string(request.frame), 0xFFFFFFFFu, 2);
    DrawLabel(canvas, 6, 80, std::to_string(paths.size()) + " PATHS", 0xFFD0D0D0u, 2);
    DrawLabel(canvas, 6, 100, "HOLD 0-" + std::to_string(longestHold), 0xFFD0D0D0u, 2);
    // X still held from before: no jump until it is let go.
    const bool letGo = ReachLetsGoFirst(snapshot);
    if (letGo) {
        DrawLabel(canvas, 6, 120, "AFTER LETTING", 0xFFFFD040u, 2);
        DrawLabel(canvas, 6, 134, "GO OF X", 0xFFFFD040u, 2);
    }
    // The two extra lines at 120 and 134 would run into a legend at 130, so it moves down to 160.
    DrawReachLegend(canvas, 6, letGo ? 160 : 130, 2);
    if (!WritePicture(request.file, pixels, canvas.width, canvas.height, trace.failure)) {
        return;
    }
    if (trace.options->timing) {
        // Both times count from the same start, so the second includes the first; the factor 1e3
        // turns seconds into milliseconds.
        std::fprintf(stderr,
                     "kestrel-trace: reach %lld: %zu paths (holds 0 to %d%s) simulated in "
                     "%.2f ms, %.1f ms in all\n",
                     static_cast<long long>(request.frame), paths.size(), longestHold,
                     letGo ? ", after letting go of X" : "", simulated * 1e3,
                     SecondsSince(start) * 1e3);
    }
}

}  // namespace

bool TakeReach(Options& options, const std::string& value, std::string& error) {
    int64_t frame = 0;
    std::string path;
    // Frame 0 is valid here, unlike for --shot: it is the record before the first update, and
    // paths can start from it.
    if (!ParseFramesAndPath(value, 1, &frame, path)) {
        error = "bad --reach '" + Printable(value) + "' (expected FRAME:FILE.png, FRAME from 0)";
        return false;
    }
    options.reaches.push_back({frame, {path}});
    return true;
}

void ReachFiles(Options& options, std::vector<PictureFile>& pictures) {
    // Iterates by reference because the addresses must be those of the elements in options, not of
    // copies.
    for (FramePicture& reach : options.reaches) {
        pictures.push_back({&reach.file, ".png"});
    }
}

bool PrepareReaches(TraceRun& trace, int64_t frames, std::string& error) {
    const std::vector<FramePicture>& reaches = trace.options->reaches;
    for (size_t i = 0; i < reaches.size(); ++i) {
        // With a script of 12 frames, 0 to 12 are accepted and 13 is refused.
        if (reaches[i].frame > frames) {
            return Beyond("--reach", reaches[i].frame, frames, error);
        }
        // Keeps the index rather than the request, so several pictures can share a frame.
        trace.reachesAt[reaches[i].frame].push_back(i);
        // Besides having the textures loaded, this makes main call AfterStep for frame 0, without
        // which a reach from 0 would not be drawn.
        trace.composeNeeded = true;
    }
    return true;
}

void ReachAfterStep(TraceRun& trace, int64_t frame, FrameKeys) {
    // Uses find, since indexing the map would add an empty entry for each frame without a request.
    if (auto found = trace.reachesAt.find(frame); found != trace.reachesAt.end()) {
        for (size_t i : found->second) {
            DrawReachPicture(trace, trace.options->reaches[i]);
            // Stops at the first failure, so a later picture cannot replace its message.
            if (!trace.failure.empty()) {
                return;
            }
        }
    }
}
