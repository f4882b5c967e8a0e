// --plot FILE.svg: the graph of the motion over the frames; with --compare,
// of both runs, lined up by --align.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "lib/pictures/motion_plot.h"
#include "programs/trace/compare.h"
#include "programs/trace/jobs.h"
#include "programs/trace/trace_run.h"

// The optional itself records that the option was given. The name is stored unchecked;
// PrepareOutputs tests its suffix later, through the entry PlotFiles adds.
bool TakePlot(Options& options, const std::string& value, std::string& error) {
    if (options.plot) {
        error = "--plot is given twice";
        return false;
    }
    options.plot = OutputFile{value};
    return true;
}

void PlotFiles(Options& options, std::vector<PictureFile>& pictures) {
    if (options.plot) {
        pictures.push_back({&*options.plot, ".svg"});
    }
}

bool PreparePlot(TraceRun& trace, int64_t frames, std::string& error) {
    // Refused before the first row rather than after a long run. A script of exactly
    // COMPARE_MAX_FRAMES frames still passes.
    if (trace.options->plot && frames > COMPARE_MAX_FRAMES) {
        error = "--plot takes at most " + std::to_string(COMPARE_MAX_FRAMES) +
                " frames; the script has " + std::to_string(frames);
        return false;
    }
    return true;
}

void PlotFinish(TraceRun& trace) {
    const Options& options = *trace.options;
    if (!options.plot) {
        return;
    }
    const RecordedRun& run = RecordedThisRun(trace);
    // Fetching the recorded run can leave a failure, and then there is nothing sound to draw.
    if (!trace.failure.empty()) {
        return;
    }
    std::vector<PlotRun> runs = {{&run, 0}};
    std::string title = run.name;
    if (trace.other) {
        int64_t at = 0, otherAt = 0;
        const bool aligned =
            AlignmentFrames(run, *trace.other, options.align.value_or(ALIGN_FRAME), at, otherAt);
        // The offset carries the other run's moment onto this one's: with at 30 and otherAt 42 it
        // is -12. Without a common moment both runs keep their own frame numbers.
        runs.push_back({&*trace.other, aligned ? at - otherAt : 0});
        title += " and " + trace.other->name;
    }
    const std::string svg = MotionPlotSvg(runs, title);
    // Cleared so that an error left by earlier calls is not given as the reason.
    errno = 0;
    std::FILE* out = OpenOutput(*options.plot);
    const bool written =
        out != nullptr && std::fwrite(svg.data(), 1, svg.size(), out) == svg.size();
    // Saved before fclose, which may change errno.
    const int reason = errno;
    // Closes the file even after a short write. fclose also flushes what is still buffered, so its
    // result counts as part of the write.
    const bool closed = out != nullptr && std::fclose(out) == 0;
    if (!written || !closed) {
        trace.failure = CannotWrite(options.plot->path, reason != 0 ? std::strerror(reason) : "");
    }
}
