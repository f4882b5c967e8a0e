// --shot FRAME:FILE.png: the whole frame FRAME as the game shows it.
#include <cstdio>

#include "lib/files/printable.h"
#include "lib/pictures/stage_picture.h"
#include "programs/trace/jobs.h"
#include "programs/trace/trace_run.h"

bool TakeShot(Options& options, const std::string& value, std::string& error) {
    int64_t frame = 0;
    std::string path;
    // Frame 0 is refused because it is the record before the first update, when no frame has been
    // shown. The comparison runs only after a successful parse.
    if (!ParseFramesAndPath(value, 1, &frame, path) || frame < 1) {
        error = "bad --shot '" + Printable(value) + "' (expected FRAME:FILE.png, FRAME from 1)";
        return false;
    }
    options.shots.push_back({frame, {path}});
    return true;
}

void ShotFiles(Options& options, std::vector<PictureFile>& pictures) {
    for (FramePicture& shot : options.shots) {
        pictures.push_back({&shot.file, ".png"});
    }
}

bool PrepareShots(TraceRun& trace, int64_t frames, std::string& error) {
    const std::vector<FramePicture>& shots = trace.options->shots;
    for (size_t i = 0; i < shots.size(); ++i) {
        // The last frame itself can be pictured: with 12 frames, 12 passes and 13 fails.
        if (shots[i].frame > frames) {
            return Beyond("--shot", shots[i].frame, frames, error);
        }
        // Two shots of the same frame share one entry, so ShotAfterStep fetches the pixels once
        // for both.
        trace.shotsAt[shots[i].frame].push_back(i);
        trace.composeNeeded = true;
    }
    return true;
}

void ShotAfterStep(TraceRun& trace, int64_t frame, FrameKeys) {
    const auto shots = trace.shotsAt.find(frame);
    if (shots == trace.shotsAt.end()) {
        return;
    }
    const std::vector<uint32_t>& pixels = ComposedFrame(trace, frame);
    // The clock starts after ComposedFrame returns, so shotSeconds covers encoding and writing but
    // not composing.
    const auto shotStart = std::chrono::steady_clock::now();
    for (size_t i : shots->second) {
        if (!WritePicture(trace.options->shots[i].file, pixels, BACK_BUFFER_WIDTH,
                          BACK_BUFFER_HEIGHT, trace.failure)) {
            // Leaves with trace.failure set by WritePicture. The time is not added, but ShotFinish
            // does not run after a failure anyway.
            return;
        }
    }
    trace.shotSeconds += SecondsSince(shotStart);
}

// Reports totals for the whole run. Pictures and composed frames are counted apart and can differ:
// two shots of frame 5 are two pictures of one frame.
void ShotFinish(TraceRun& trace) {
    const Options& options = *trace.options;
    if (options.timing && !options.shots.empty()) {
        std::fprintf(stderr,
                     "kestrel-trace: shots: %zu pictures; %lld frames composed in %.1f ms, "
                     "PNG encoding and writing %.1f ms\n",
                     options.shots.size(), static_cast<long long>(trace.composed),
                     trace.composeSeconds * 1e3, trace.shotSeconds * 1e3);
    }
}
