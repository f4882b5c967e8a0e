// kestrel-trace: runs the game headless on scripted keys and prints what the
// character did, frame by frame, as CSV. It can compare the run with a
// stored trace, and draw it: single frames, the path of the whole run, the
// reach of a jump from any frame, and an animation. Each option's work is
// in the file of its job; the option table (programs/trace/options.cpp) lists them.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "game/frame/frame_sequence.h"
#include "game/gfx/display.h"
#include "lib/files/printable.h"
#include "platform/common/frame_loop.h"
#include "platform/null/null_backend.h"
#include "platform/platform.h"
#include "programs/trace/jobs.h"
#include "programs/trace/options.h"
#include "programs/trace/trace_run.h"

namespace {

constexpr int EXIT_DIFFERS = 1;
constexpr int EXIT_BAD_INPUT = 2;

int Fail(const std::string& message) {
    // The message may hold any byte; it is written whole, as one line.
    const std::string line = "kestrel-trace: " + message + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    return EXIT_BAD_INPUT;
}

void DiscardAll(Options& options) {
    for (size_t i = 0; i < OPTION_COUNT; ++i) {
        if (OPTION_TABLE[i].discard != nullptr) {
            OPTION_TABLE[i].discard(options);
        }
    }
    for (const PictureFile& picture : AllPictures(options)) {
        DiscardOutput(*picture.file);
    }
}

// Checks the frames against the script and creates the pictures' temporary
// files, so that nothing fails for a reason known before the first row.
bool PrepareOutputs(TraceRun& trace, int64_t frames, std::string& error) {
    for (size_t i = 0; i < OPTION_COUNT; ++i) {
        if (OPTION_TABLE[i].prepare != nullptr && !OPTION_TABLE[i].prepare(trace, frames, error)) {
            return false;
        }
    }
    const std::vector<PictureFile> files = AllPictures(*trace.options);
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& path = files[i].file->path;
        if (!HasSuffix(path, files[i].suffix)) {
            error = "'" + Printable(path) + "': the name must end in " + files[i].suffix;
            return false;
        }
        std::string reason;
        if (!PrepareOutput(*files[i].file, reason)) {
            error = CannotWrite(path, reason);
            return false;
        }
        for (size_t j = 0; j < i; ++j) {
            if (SameTarget(*files[j].file, *files[i].file)) {
                error = "'" + Printable(path) + "' is given for two pictures";
                return false;
            }
        }
    }
    for (size_t i = 0; i < OPTION_COUNT; ++i) {
        if (OPTION_TABLE[i].open != nullptr && !OPTION_TABLE[i].open(trace, error)) {
            return false;
        }
    }
    return true;
}

// The whole script is checked before the first row; it is then played from
// the spool, which holds a fixed memory for any length.
bool ReadScript(const Options& options, SpooledScript& script, std::string& error) {
    return options.scriptPath.empty() ? script.Read(std::cin, error)
                                      : script.ReadFile(options.scriptPath, error);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    bool help = false;
    std::string error;
    if (!ParseOptions(argc, argv, options, help, error)) {
        return Fail(error);
    }
    if (help) {
        std::fputs(Usage().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : Fail("cannot write standard output");
    }
    if (options.writeTuning) {
        return WriteTuningFile(options, error) ? 0 : Fail(error);
    }
    SpooledScript script;
    if (!ReadScript(options, script, error)) {
        return Fail(error);
    }

    TraceRun trace;
    trace.script = &script;
    trace.options = &options;
    if (!options.expectPath.empty()) {
        trace.expect.emplace();
        trace.expect->path = options.expectPath;
        if (std::string reason; !OpenForReading(options.expectPath, trace.expect->in, reason)) {
            return Fail("cannot read '" + Printable(options.expectPath) + "': " + reason);
        }
    }
    // From here on an interrupt ends the frame loop early, so the temporary
    // files are removed rather than left behind.
    InstallStopSignals();
    if (!PrepareOutputs(trace, script.frames(), error)) {
        DiscardAll(options);
        return Fail(error);
    }

    // The trace runs on the null backend's frame loop: no window, no
    // sound, a fake clock; each frame's keys come from the script.
    ConnectScriptedKeys(trace.game, trace.keys);
    NullUseKeys(trace.game.keys);
    trace.game.keys = LiveKeyReader();
    if (trace.composeNeeded) {
        LoadTextures(trace.display);
        CreateSpriteBatch(trace.display);
    }
    static char outputBuffer[1 << 16];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof(outputBuffer));
    if (trace.expect) {
        trace.expect->Compare(CSV_HEADER, Expectation::HEADER);
        trace.expect->recent.clear();  // "the rows before" are rows
    } else if (!trace.other &&
               (std::fputs(CSV_HEADER, stdout) < 0 || std::fputc('\n', stdout) == EOF)) {
        trace.failure = std::string("cannot write standard output: ") + std::strerror(errno);
    }
    if (trace.failure.empty()) {
        EmitRow(trace, 0, 0);
    }
    if (trace.failure.empty() && trace.composeNeeded) {
        AfterStep(trace, 0, 0);
    }

    if (trace.failure.empty() && script.frames() > 0) {
        std::string windowError;
        PlatformWindow* window = CreateMainWindow(WINDOW_WIDTH, WINDOW_HEIGHT, &windowError);
        PlatformScreen* screen =
            CreateScreen(window, BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT, &windowError);
        const int64_t ran =
            RunFrameLoop(screen, FrameCallback{TraceFrame, &trace}, script.frames());
        DestroyScreen(screen);
        DestroyMainWindow(window);
        if (trace.failure.empty() && ran < script.frames()) {
            trace.failure = "interrupted after frame " + std::to_string(trace.frame);
        }
    }
    if (trace.failure.empty() && trace.expect) {
        trace.expect->Finish(trace.frame);
    }
    for (size_t i = 0; i < OPTION_COUNT && trace.failure.empty(); ++i) {
        if (OPTION_TABLE[i].finish != nullptr) {
            OPTION_TABLE[i].finish(trace);
        }
    }
    if (trace.failure.empty() && !trace.expect && std::fflush(stdout) != 0) {
        trace.failure = std::string("cannot write standard output: ") + std::strerror(errno);
    }
    // An interrupt after the last frame (while the pictures were finished)
    // stops the run too: nothing has been committed yet.
    if (trace.failure.empty() && StopSignalled()) {
        trace.failure = "interrupted after frame " + std::to_string(trace.frame);
    }
    // The pictures go into place only when the whole run succeeded.
    for (const PictureFile& picture : AllPictures(options)) {
        if (trace.failure.empty() && !CommitOutput(*picture.file, error)) {
            trace.failure = CannotWrite(picture.file->path, error);
        }
    }
    if (!trace.failure.empty()) {
        DiscardAll(options);
        // The rows written so far stay on standard output; the line says
        // how far the run got.
        if (trace.failure.rfind("interrupted after frame ", 0) != 0) {
            trace.failure += " (after frame " + std::to_string(trace.frame) + ")";
        }
        return Fail(trace.failure);
    }
    if (trace.other) {
        std::fputs(trace.comparison.c_str(), stdout);
        return std::fflush(stdout) != 0  ? Fail("cannot write standard output")
               : trace.comparisonDiffers ? EXIT_DIFFERS
                                         : 0;
    }
    if (trace.expect && trace.expect->differed) {
        std::fputs(trace.expect->report.c_str(), stdout);
        std::fflush(stdout);
        return EXIT_DIFFERS;
    }
    return 0;
}
