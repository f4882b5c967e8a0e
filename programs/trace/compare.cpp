// --compare OTHER and --align MOMENT: this run and another side by side.
#include "programs/trace/compare.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <vector>

#include "lib/files/output_file.h"
#include "lib/files/printable.h"
#include "lib/tuning/tuning_file.h"
#include "programs/trace/csv_rows.h"
#include "programs/trace/jobs.h"
#include "programs/trace/trace_run.h"

namespace {

// Succeeds only when the whole text is one number that fits T. "12x" fails because parsing stops
// before the end of the text, and an empty text or an out-of-range value fails too.
template <class T>
bool Parse(const std::string& text, T& value) {
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && status == std::errc() && end == text.data() + text.size();
}

// What --compare-tuning calls the run under the first numbers.
std::string OwnTuningName(const Options& options) {
    return options.tuned ? RunName(options.tuningPath) : "own numbers";
}

}  // namespace

// Plays the script in a Game of its own, apart from any run in progress. The first entry is the
// record before the first step and each step adds one, so a script of 10 frames gives 11 entries
// and frames[n] is the state after n updates. The game keeps only a pointer to tuning, which must
// live until this returns.
RecordedRun RecordScript(const KeyScript& script, const Tuning& tuning, const std::string& name) {
    RecordedRun run;
    run.name = name;
    run.answersKnown = run.keysKnown = true;
    ScriptedKeys keys;
    Game game;
    game.tuning = &tuning;
    ConnectScriptedKeys(game, keys);
    run.frames.reserve(size_t(script.frames) + 1);
    run.frames.push_back({game.player, 0, 0, {}});
    for (const ScriptRun& r : script.runs) {
        for (int64_t i = 0; i < r.count; ++i) {
            // The game is connected to keys, so this frame's keys must be in place before the
            // step.
            keys.current = r.keys;
            run.frames.push_back(StepRecorded(game, r.keys));
        }
    }
    return run;
}

// Stops at the first bad line. A failure after the file is opened can leave earlier rows in run,
// so run is of use only when this returns true.
bool ReadTraceCsv(const std::string& path, RecordedRun& run, std::string& error) {
    const std::string shown = "'" + Printable(path) + "'";
    std::ifstream in;
    if (std::string reason; !OpenForReading(path, in, reason)) {
        error = "cannot read " + shown + ": " + reason;
        return false;
    }
    run = {};
    run.name = RunName(path);
    std::string line;
    int64_t lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // getline takes off the newline only; a file with CRLF line ends would otherwise fail the
        // header test and the last field of each row.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::string where = shown + " line " + std::to_string(lineNumber) + ": ";
        if (lineNumber == 1) {
            if (line != CSV_HEADER) {
                error = where + "not the header of a trace";
                return false;
            }
            continue;
        }
        const std::vector<std::string> f = SplitCsvRow(line);
        if (f.size() != 17) {
            error = where + std::to_string(f.size()) + " fields, not 17";
            return false;
        }
        int64_t frame = -1;
        int32_t ints[15] = {};  // the fields but frame, x and y; sound last
        float x = 0.0f, y = 0.0f;
        bool good = Parse(f[0], frame) && Parse(f[12], x) && Parse(f[13], y);
        // The fields that go into ints, by column. Columns 0, 12 and 13 (frame, x, y) are parsed
        // above, so the positions shift after them: ints[11] is column 14, cellX, and ints[13] is
        // column 16, the sound count.
        const int columns[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16};
        for (size_t i = 0; i < std::size(columns); ++i) {
            good = good && Parse(f[size_t(columns[i])], ints[i]);
        }
        if (!good) {
            error = where + "a field is not a number (a trace written with --names cannot be read)";
            return false;
        }
        // Rows must count up from 0 without gaps, since a frame's number is also its index in
        // run.frames. After rows 0, 1 and 2 the size is 3, so the next row must be frame 3.
        if (frame != int64_t(run.frames.size())) {
            error = where + "frame " + std::to_string(frame) + ", expected " +
                    std::to_string(run.frames.size());
            return false;
        }
        // Frame 0 comes before the first update, so a run of the full 100000 frames has rows 0 to
        // 100000, and row 100001 is the first refused.
        if (frame > COMPARE_MAX_FRAMES) {
            error = where + "more than " + std::to_string(COMPARE_MAX_FRAMES) + " frames";
            return false;
        }
        // A row has no column for the held keys, so only the record and the sound count are filled
        // in.
        RunFrame rf;
        Player& p = rf.record;
        p.state = ints[0];
        p.prevState = ints[1];
        p.facing = ints[2];
        p.counter = ints[3];
        p.running = ints[4];
        p.jumpLatch = ints[5];
        p.jumpPhase = ints[6];
        p.jumpStart = ints[7];
        p.fullRiseDone = ints[8];
        p.hopIndex = ints[9];
        p.hopReset = ints[10];
        p.x = x;
        p.y = y;
        p.cellX = ints[11];
        p.cellY = ints[12];
        rf.sounds = ints[13];
        run.frames.push_back(rf);
    }
    // The loop ends both at the end of the file and on a read error; bad() tells them apart. The
    // line that failed was not counted, hence the + 1.
    if (in.bad()) {
        error = "cannot read " + shown + " at line " + std::to_string(lineNumber + 1);
        return false;
    }
    // An empty file gets here as well as one with only a header, since neither fails inside the
    // loop.
    if (run.frames.empty()) {
        error = shown + " holds no rows";
        return false;
    }
    return true;
}

bool LoadOtherRun(const std::string& path, const Tuning& tuning, RecordedRun& run,
                  std::string& error) {
    if (HasSuffix(path, ".csv")) {
        return ReadTraceCsv(path, run, error);
    }
    KeyScript script;
    if (!ReadKeyScriptFile(path, script, error)) {
        return false;
    }
    // Checked before the script is played, so that a script too long is refused without recording
    // its frames. A stored trace has its own check while it is read.
    if (script.frames > COMPARE_MAX_FRAMES) {
        error = "--compare: '" + Printable(path) + "' has " + std::to_string(script.frames) +
                " frames; at most " + std::to_string(COMPARE_MAX_FRAMES) + " are compared";
        return false;
    }
    run = RecordScript(script, tuning, RunName(path));
    return true;
}

// Only the last part of the path is kept, so "a/run.txt" and "b/run.txt" get the same name;
// PrepareCompare then falls back on the whole path.
std::string RunName(const std::string& path) {
    return path.empty() ? "standard input"
                        : Printable(std::filesystem::path(path).filename().string());
}

// ---------------------------------------------------------------------------
// The options
// ---------------------------------------------------------------------------

bool TakeCompare(Options& options, const std::string& value, std::string& error) {
    // The stored path doubles as the mark that the option was given; CheckCompare and
    // PrepareCompare test it the same way.
    if (!options.comparePath.empty()) {
        error = "--compare is given twice";
        return false;
    }
    options.comparePath = value;
    return true;
}

bool TakeCompareTuning(Options& options, const std::string& value, std::string& error) {
    if (!options.compareTuningPath.empty()) {
        error = "--compare-tuning is given twice";
        return false;
    }
    options.compareTuningPath = value;
    // The numbers are loaded while the options are read, so a bad tuning file is reported before
    // any run starts. They stay in options, where PrepareCompare and CompareFinish use them.
    return LoadTuningFile(value, options.compareTuning, error);
}

bool TakeAlign(Options& options, const std::string& value, std::string& error) {
    RunAlign align = ALIGN_FRAME;
    if (options.align) {
        error = "--align is given twice";
        return false;
    }
    if (!ParseRunAlign(value, align)) {
        error = "bad --align '" + Printable(value) + "' (expected frame, takeoff, apex or landing)";
        return false;
    }
    // Set only when the option is given, so CheckCompare can refuse --align without a second run
    // even for "frame", the value CompareFinish falls back on.
    options.align = align;
    return true;
}

bool CheckCompare(const Options& options, std::string& error) {
    if (!options.comparePath.empty() && !options.expectPath.empty()) {
        error = "--compare and --expect both compare the run: give one of them";
        return false;
    }
    const bool tunings = !options.compareTuningPath.empty();
    if (tunings && !options.comparePath.empty()) {
        error = "--compare and --compare-tuning both name the other run: give one of them";
        return false;
    }
    if (tunings && !options.expectPath.empty()) {
        error = "--compare-tuning and --expect both compare the run: give one of them";
        return false;
    }
    if (options.align && options.comparePath.empty() && !tunings) {
        error = "--align needs --compare or --compare-tuning";
        return false;
    }
    return true;
}

namespace {

// The script whole, for the runs a comparison records: their frames are few
// enough to hold (COMPARE_MAX_FRAMES). The spool is left at its first run,
// to be played from there.
bool HeldScript(TraceRun& trace, KeyScript& script, std::string& error) {
    // Starts from the first run wherever the spool stands. Runs are appended and their counts
    // added up, so script must come in empty.
    if (!trace.script->Rewind(error)) {
        return false;
    }
    for (ScriptRun run{}; trace.script->Next(run, error);) {
        script.runs.push_back(run);
        script.frames += run.count;
    }
    // Next ends the loop both at the end of the script and on an error, and only the error text
    // tells which. It must therefore be empty when this is called.
    return error.empty() && trace.script->Rewind(error);
}

}  // namespace

// Fills trace.other before the run; with neither option it stays unset, which is how CompareFinish
// knows there is nothing to do. trace.game.tuning must already point at the tuning in use, as a
// key script given to --compare is played under it.
bool PrepareCompare(TraceRun& trace, int64_t frames, std::string& error) {
    const Options& options = *trace.options;
    const bool tunings = !options.compareTuningPath.empty();
    if (options.comparePath.empty() && !tunings) {
        return true;
    }
    // This limits the run itself. With --compare-tuning it covers the second run too, as both play
    // the same script; with --compare the other file is checked when it is loaded.
    if (frames > COMPARE_MAX_FRAMES) {
        error = std::string(tunings ? "--compare-tuning" : "--compare") + " takes at most " +
                std::to_string(COMPARE_MAX_FRAMES) + " frames; the script has " +
                std::to_string(frames);
        return false;
    }
    trace.other.emplace();
    if (tunings) {
        // One script, two tunings: the runs are named by their tunings.
        KeyScript script;
        if (!HeldScript(trace, script, error)) {
            return false;
        }
        *trace.other =
            RecordScript(script, options.compareTuning, RunName(options.compareTuningPath));
        // Both tunings can have the same file name, as with "a/fast.txt" and "b/fast.txt"; the
        // other run then takes its whole path so the report can tell them apart.
        if (trace.other->name == OwnTuningName(options)) {
            trace.other->name = Printable(options.compareTuningPath);
        }
        return true;
    }
    if (!LoadOtherRun(options.comparePath, *trace.game.tuning, *trace.other, error)) {
        return false;
    }
    // Two files of one name are told apart by their paths.
    if (trace.other->name == RunName(options.scriptPath)) {
        trace.other->name = Printable(options.comparePath);
    }
    return true;
}

// Records on the first call and hands out the same recording afterwards. The reference points into
// trace, so it holds as long as trace.recorded is left alone.
const RecordedRun& RecordedThisRun(TraceRun& trace) {
    if (!trace.recorded) {
        const Options& options = *trace.options;
        std::string name = trace.other && trace.other->name == Printable(options.comparePath)
                               ? Printable(options.scriptPath)
                               : RunName(options.scriptPath);
        if (!options.compareTuningPath.empty()) {
            name = OwnTuningName(options);
            // Still equal when the other path is a bare file name: with --tuning a/fast.txt and
            // --compare-tuning fast.txt both are "fast.txt", so this run takes its path,
            // "a/fast.txt".
            if (name == trace.other->name) {
                name = Printable(options.tuningPath);
            }
        }
        KeyScript script;
        // After a failed read the recording is still made, from the runs read so far. Callers must
        // look at trace.failure before they use it, as CompareFinish does.
        if (std::string error; !HeldScript(trace, script, error)) {
            trace.failure = error;
        }
        trace.recorded = RecordScript(script, *trace.game.tuning, name);
    }
    return *trace.recorded;
}

void CompareFinish(TraceRun& trace) {
    if (!trace.other) {
        return;
    }
    const RecordedRun& run = RecordedThisRun(trace);
    if (!trace.failure.empty()) {
        return;
    }
    const RunAlign align = trace.options->align.value_or(ALIGN_FRAME);
    int64_t at = 0, otherAt = 0;
    const bool aligned = AlignmentFrames(run, *trace.other, align, at, otherAt);
    trace.comparison.clear();
    const Options& options = *trace.options;
    if (!options.compareTuningPath.empty()) {
        // The differing numbers go ahead of the report, one line each with this run's value first;
        // with no difference the heading itself ends in "none".
        const std::vector<TuningChange> changes =
            TuningChanges(*trace.game.tuning, options.compareTuning);
        trace.comparison = "the numbers that differ (" + run.name + ", " + trace.other->name +
                           "):" + (changes.empty() ? " none" : "") + "\n";
        for (const TuningChange& c : changes) {
            trace.comparison += "  " + c.key + ": " + c.before + ", " + c.after + "\n";
        }
    }
    trace.comparison += CompareReport(run, *trace.other, align);
    // When the runs cannot be aligned they count as different, and FindDivergence is not called,
    // as at and otherAt would have no meaning for it.
    trace.comparisonDiffers =
        !aligned || FindDivergence(run, *trace.other, at, otherAt, align).found;
}
