// --tuning FILE and --write-tuning FILE: the movement's numbers from a file,
// and the game's own written as one.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "lib/tuning/tuning_file.h"
#include "programs/trace/jobs.h"
#include "programs/trace/trace_run.h"

// The flag is set before the file is read, so it records that the option was given, not that
// loading worked; a failed load is reported through the return value.
bool TakeTuning(Options& options, const std::string& value, std::string& error) {
    if (options.tuned) {
        error = "--tuning is given twice";
        return false;
    }
    options.tuned = true;
    options.tuningPath = value;
    return LoadTuningFile(value, options.tuning, error);
}

bool TakeWriteTuning(Options& options, const std::string& value, std::string& error) {
    if (options.writeTuning) {
        error = "--write-tuning is given twice";
        return false;
    }
    options.writeTuning = OutputFile{value};
    return true;
}

// --tuning is absent from the list, so both options may be combined: the loaded numbers are then
// the ones written.
bool CheckWriteTuning(const Options& options, std::string& error) {
    if (options.writeTuning &&
        (!options.scriptPath.empty() || !options.expectPath.empty() || !options.shots.empty() ||
         !options.reaches.empty() || options.arc || options.anim || options.plot ||
         !options.comparePath.empty() || !options.compareTuningPath.empty())) {
        error = "--write-tuning runs nothing: it takes no script, pictures, --expect or --compare";
        return false;
    }
    return true;
}

bool PrepareTuning(TraceRun& trace, int64_t, std::string&) {
    // Without --tuning the game keeps pointing at its own numbers.
    if (trace.options->tuned) {
        // Only the address is stored, so the options must outlive the game's use of it.
        trace.game.tuning = &trace.options->tuning;
    }
    return true;
}

bool WriteTuningFile(Options& options, std::string& error) {
    // Requires writeTuning to be set.
    OutputFile& file = *options.writeTuning;
    std::string reason;
    if (!PrepareOutput(file, reason)) {
        error = CannotWrite(file.path, reason);
        return false;
    }
    const std::string text = TuningFileText(options.tuning);
    // Cleared so that an older error is not reported as this file's.
    errno = 0;
    std::FILE* out = OpenOutput(file);
    const bool written =
        out != nullptr && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // Saved before fclose, which may change errno.
    const int writeError = errno;
    // Closing flushes buffered text, so a write error may first show here.
    const bool closed = out != nullptr && std::fclose(out) == 0;
    // The order matters: the output is committed only after a complete write and a successful
    // close; otherwise it is discarded.
    if (!written || !closed || !CommitOutput(file, reason)) {
        DiscardOutput(file);
        // The reason from the output helpers wins over the saved errno text, and with neither the
        // reason stays empty.
        error = CannotWrite(file.path, !reason.empty()   ? reason
                                       : writeError != 0 ? std::strerror(writeError)
                                                         : "");
        return false;
    }
    return true;
}
