// --arc FILE.png and --arc-every N: the path of the whole run over the
// stage, drawn after it.
#include <cstdio>

#include "lib/files/printable.h"
#include "lib/pictures/stage_picture.h"
#include "programs/trace/jobs.h"
#include "programs/trace/trace_run.h"

namespace {

// A path is drawn from the records of every frame; past this many the
// picture is a smear anyway, and the records would cost memory.
constexpr int64_t ARC_MAX_FRAMES = 100000;

}  // namespace

bool TakeArc(Options& options, const std::string& value, std::string& error) {
    if (options.arc) {
        error = "--arc is given twice";
        return false;
    }
    options.arc = OutputFile{value};
    return true;
}

bool TakeArcEvery(Options& options, const std::string& value, std::string& error) {
    return ParseEvery("--arc-every", value, options.arcEvery, error);
}

bool CheckArcEvery(const Options& options, std::string& error) {
    if (options.arcEvery > 0 && !options.arc) {
        error = "--arc-every needs --arc";
        return false;
    }
    return true;
}

void ArcFiles(Options& options, std::vector<PictureFile>& pictures) {
    if (options.arc) {
        pictures.push_back({&*options.arc, ".png"});
    }
}

bool PrepareArc(TraceRun& trace, int64_t frames, std::string& error) {
    if (!trace.options->arc) {
        return true;
    }
    if (frames > ARC_MAX_FRAMES) {
        error = "--arc draws at most " + std::to_string(ARC_MAX_FRAMES) +
                " frames; the script has " + std::to_string(frames);
        return false;
    }
    trace.composeNeeded = true;
    return true;
}

void ArcAfterStep(TraceRun& trace, int64_t frame, FrameKeys keys) {
    const Options& options = *trace.options;
    if (options.arc) {
        const Player& p = trace.game.player;
        trace.path.push_back(PointOf(p, keys));
        if (options.arcEvery > 0 && frame % options.arcEvery == 0) {
            trace.ghosts.push_back(p);
        }
    }
}

void ArcFinish(TraceRun& trace) {
    Options& options = *trace.options;
    if (!options.arc) {
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    std::vector<uint32_t> pixels = StagePicture(trace.display, trace.ghosts, 0x60FFFFFFu);
    trace.composedFrame = -1;
    PathCanvas canvas = BigCanvas(pixels);
    PathLabels labels;
    labels.Take(0, 0, int32_t(canvas.originX), canvas.height);  // the legend's column
    canvas.labels = &labels;
    if (trace.other) {
        // The other run of --compare first, faint, without its key changes:
        // this run's path is read over it.
        std::vector<PathPoint> other;
        for (const RunFrame& f : trace.other->frames) {
            other.push_back(PointOf(f.record, f.keys));
        }
        PathStyle faint;
        faint.alpha = 0x70;
        faint.keyChanges = false;
        DrawPath(canvas, other, faint);
        DrawLabel(canvas, 6, 20,
                  FitLabel("FAINT: " + trace.other->name, int32_t(canvas.originX) - 8, 2),
                  0xFFD0D0D0u, 2);
    }
    DrawPath(canvas, trace.path);
    DrawLabel(canvas, 6, 40, "PATH", 0xFFFFFFFFu, 2);
    DrawLabel(canvas, 6, 60, std::to_string(trace.path.size() - 1) + " FRAMES", 0xFFFFFFFFu, 2);
    DrawLeftOut(canvas, 6, DrawPathLegend(canvas, 6, 90, 2) + 8);
    if (!WritePicture(*options.arc, pixels, canvas.width, canvas.height, trace.failure)) {
        return;
    }
    if (options.timing) {
        std::fprintf(stderr, "kestrel-trace: arc: %zu frames drawn and written in %.1f ms\n",
                     trace.path.size() - 1, SecondsSince(start) * 1e3);
    }
}
