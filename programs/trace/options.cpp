/*
 * Turns the command line into an Options value in stages, and builds the usage from the same rows.
 * ParseOptions gives cli::Parse callbacks made from OPTION_TABLE; a callback either writes into
 * Options at once or, for a row with takenLast, queues the value. The queue is read after parsing
 * has succeeded, and the rows' check functions then see the finished Options. Once parsing is
 * over, AllPictures walks the table again and collects pointers into that same object, so it has
 * to stay in place while they are in use.
 */
#include "programs/trace/options.h"

#include "lib/cli/options.h"
#include "lib/files/printable.h"
#include "lib/keys/key_script.h"
#include "programs/trace/csv_rows.h"
#include "programs/trace/jobs.h"

namespace {

// A flag carries no value, so both strings are ignored. Setting it a second time changes nothing,
// and it cannot fail.
bool TakeNames(Options& options, const std::string&, std::string&) {
    options.names = true;
    return true;
}

// ShotFinish and DrawReachPicture read this and report on standard error, which keeps the CSV on
// standard output unchanged.
bool TakeTiming(Options& options, const std::string&, std::string&) {
    options.timing = true;
    return true;
}

// What the usage says before the options.
const char* const USAGE_HEAD =
    "usage: kestrel-trace [OPTION]... [SCRIPT]\n"
    "\n"
    "Runs the game headless on a scripted input and prints, as CSV, the character's\n"
    "record before the first frame (frame 0) and after each frame's update. The\n"
    "script comes from the file SCRIPT, or from standard input.\n"
    "\n"
    "Script: one line per frame, or COUNT frames when the first token is a positive\n"
    "integer; the other tokens are the keys held during those frames. '#' starts a\n"
    "comment; empty lines are not frames. Example: '12 X RIGHT'.\n"
    "Keys: H L K J X LEFT RIGHT UP DOWN (any case), or a single - for no key.\n"
    "H/LEFT is left, L/RIGHT right, K/UP up, J/DOWN down, X jump.\n"
    "\n"
    "Options:\n";

// The behaviour promised here lives in main: status 2 is its EXIT_BAD_INPUT, and the frame is
// added to trace.failure before Fail prints it. A change there has to be matched here.
const char* const USAGE_TAIL =
    "Errors print one line on standard error, with status 2 and nothing on standard\n"
    "output; the script and the options are checked before the first row. A failure\n"
    "after it (output that cannot be written, an interrupt) leaves the rows written\n"
    "so far, commits no picture and names the frame the run stopped after.\n";

// The table the parser reads and the usage is built from. A picture's
// option is only noted in last, to be read once every argument is known.
struct Pending {
    // Points into OPTION_TABLE, which lives as long as the program, so the pointer cannot dangle.
    const OptionRow* row;
    // A copy, because the callback gets its value by reference and the queue is read after the
    // parser has returned.
    std::string value;
};

// The callbacks in the returned table keep references to options and last, so both must outlive
// it.
cli::Table CliTable(Options& options, std::vector<Pending>& last) {
    cli::Table table;
    for (size_t i = 0; i < OPTION_COUNT; ++i) {
        // The callback captures this pointer by value. Capturing i by reference instead would
        // leave it dangling once the loop ends.
        const OptionRow* row = &OPTION_TABLE[i];
        table.push_back(
            {.name = row->name,
             .value = row->value,
             .help = row->help,
             .take = [row, &options, &last](const std::string& value, std::string& error) {
                 // A queued value counts as accepted for now, even a bad one. With '--shot
                 // 0:a.png' followed by a wrong option, the wrong option is reported; TakeShot
                 // would refuse the 0 only in ParseOptions' later loop.
                 if (row->takenLast) {
                     last.push_back({row, value});
                     return true;
                 }
                 return row->take(options, value, error);
             }});
    }
    return table;
}

// Takes the one argument that is not an option. With 'a.txt b.txt' the first call stores a.txt and
// the second fails, naming b.txt.
bool TakeScript(Options& options, const std::string& arg, std::string& error) {
    // An empty scriptPath means standard input to ReadScript and 'none given yet' to the test
    // below, so an empty argument must not be stored as a path.
    if (arg.empty()) {
        error = "empty path for the script";
        return false;
    }
    if (!options.scriptPath.empty()) {
        error = "more than one script given: '" + Printable(arg) + "'";
        return false;
    }
    options.scriptPath = arg;
    return true;
}

}  // namespace

// The usage lists the options in this order, then --help, which the parser
// reads itself.
const OptionRow OPTION_TABLE[] = {
    {.name = "--shot",
     .value = "FRAME:FILE.png",
     .help = "the whole 640x480 frame FRAME (from 1), as the game\n"
             "shows it",
     .take = TakeShot,
     .takenLast = true,
     .files = ShotFiles,
     .prepare = PrepareShots,
     .afterStep = ShotAfterStep,
     .finish = ShotFinish},
    {.name = "--arc",
     .value = "FILE.png",
     .help = "the path of the run over the stage (1280x960): a mark\n"
             "per frame at the foot centre, coloured by state; a\n"
             "tick and the frame number every 10 frames; the apex\n"
             "(triangle, with its y) and touch-down (cross) of each\n"
             "jump; a ring and the keys where the held keys change;\n"
             "for scripts of up to 100000 frames",
     .take = TakeArc,
     .takenLast = true,
     .files = ArcFiles,
     .prepare = PrepareArc,
     .afterStep = ArcAfterStep,
     .finish = ArcFinish},
    {.name = "--arc-every",
     .value = "N",
     .help = "also draw the character's cell faintly every N frames",
     .take = TakeArcEvery,
     .check = CheckArcEvery},
    {.name = "--reach",
     .value = "FRAME:FILE.png",
     .help = "every path from the record after FRAME (from 0): each\n"
             "jump-key hold from 0 frames to the longest that still\n"
             "changes a path, each with no steering, left, right,\n"
             "and right then left or left then right from halfway;\n"
             "dots at the apexes, crosses at the landings",
     .take = TakeReach,
     .takenLast = true,
     .files = ReachFiles,
     .prepare = PrepareReaches,
     .afterStep = ReachAfterStep},
    {.name = "--anim",
     .value = "FROM:TO:FILE.gif",
     .help = "an animated GIF of frames FROM to TO at the game's\n"
             "60 frames a second, looping",
     .take = TakeAnim,
     .takenLast = true,
     .files = AnimFiles,
     .prepare = PrepareAnim,
     .open = OpenAnim,
     .afterStep = AnimAfterStep,
     .finish = AnimFinish,
     .discard = AnimDiscard},
    {.name = "--anim-every",
     .value = "N",
     .help = "keep every Nth frame of the animation, same pace (web\n"
             "browsers show delays under 2/100 s slowly: use 2)",
     .take = TakeAnimEvery,
     .check = CheckAnimEvery},
    {.name = "--expect",
     .value = "FILE.csv",
     .help = "compare the run with a stored trace instead of\n"
             "printing it: silent with status 0 when identical;\n"
             "otherwise status 1 and the first differing frame, each\n"
             "differing field (expected, actual), the 3 rows before",
     .take = TakeExpect},
    {.name = "--tuning",
     .value = "FILE",
     .help = "run with the movement's numbers from a tuning file\n"
             "(TOML) instead of the game's own",
     .take = TakeTuning,
     .prepare = PrepareTuning},
    {.name = "--write-tuning",
     .value = "FILE",
     .help = "write the game's own numbers (or those of --tuning) as\n"
             "a tuning file, each entry with what it does and its\n"
             "unit, and run nothing",
     .take = TakeWriteTuning,
     .check = CheckWriteTuning},
    {.name = "--compare",
     .value = "OTHER",
     .help = "compare the run with another instead of printing it:\n"
             "OTHER is a key script, or a stored trace (.csv). Prints\n"
             "the take-off, apex and landing of each one's jumps\n"
             "and the first frame where the records part, with the\n"
             "state handler that ran and the first key poll or probe\n"
             "it asked that was answered differently, then what\n"
             "followed: the first tile one run met that the other\n"
             "did not and the first change of state one run made\n"
             "that the other did not, each with its frame; status 0\n"
             "when the records are the same, 1 when not. With --arc both\n"
             "paths are drawn, with --plot both graphs. Up to 100000\n"
             "frames",
     .take = TakeCompare,
     .check = CheckCompare,
     .prepare = PrepareCompare,
     .finish = CompareFinish},
    {.name = "--compare-tuning",
     .value = "FILE",
     .help = "compare the run with the same script under the numbers\n"
             "of a tuning file (against those of --tuning, or the\n"
             "game's own), as --compare does; the first question\n"
             "answered differently may be a number read, named as\n"
             "the tuning file names it",
     .take = TakeCompareTuning},
    {.name = "--align",
     .value = "MOMENT",
     .help = "line the runs up by frame (the default), takeoff, apex\n"
             "or landing (of the first jump) for --compare and --plot;\n"
             "aligned by a moment, positions are compared from it",
     .take = TakeAlign},
    {.name = "--plot",
     .value = "FILE.svg",
     .help = "a graph of the motion over the frames: x, y and their\n"
             "change per frame, the state and the keys as bands, the\n"
             "frame numbers on the axis; up to 100000 frames",
     .take = TakePlot,
     .files = PlotFiles,
     .prepare = PreparePlot,
     .finish = PlotFinish},
    {.name = "--names", .help = "write the coded fields as names (see below)", .take = TakeNames},
    {.name = "--timing",
     .help = "report on standard error how long each picture took",
     .take = TakeTiming},
};
// The header declares the array without a bound, so sizeof can count the rows only here, where
// they are defined. The loops in main's file use this value, and a new row is counted without
// further edits.
const size_t OPTION_COUNT = sizeof(OPTION_TABLE) / sizeof(OPTION_TABLE[0]);

// The options and the queue are throwaway objects: CliTable needs something to refer to, and
// nothing is parsed into them.
std::string Usage() {
    Options options;
    std::vector<Pending> last;
    // USAGE_HEAD ends with the line 'Options:', so the option list has to follow it directly.
    std::string text = USAGE_HEAD + cli::Usage(CliTable(options, last));
    text += "Pictures are written whole or not at all, and only once the run succeeded.\n";
    // The help of --names says 'see below', so the help on the columns must come after the option
    // list.
    text += "\n" + CsvColumnsHelp() + "\n" + USAGE_TAIL;
    return text;
}

// Works in three passes: parse, take the queued pictures, check. On false, options may be partly
// filled and should not be used; main stops with the error.
bool ParseOptions(int argc, char** argv, Options& options, bool& help, std::string& error) {
    std::vector<Pending> last;
    // The inner error parameter hides the outer one; the message goes wherever the parser directs
    // it.
    const cli::Operand script = [&options](const std::string& arg, std::string& error) {
        return TakeScript(options, arg, error);
    };
    if (!cli::Parse(CliTable(options, last), argc, argv, script, Printable, help, error)) {
        return false;
    }
    // Leaves before the queue is read and before the checks, so '--shot 0:a.png --help' prints the
    // usage instead of complaining about frame 0.
    if (help) {
        return true;
    }
    // Queued values are taken in the order they were queued, which is also the order of requests
    // within options.shots and options.reaches. The first bad one ends the parse.
    for (const Pending& p : last) {
        if (!p.row->take(options, p.value, error)) {
            return false;
        }
    }
    // Runs after both kinds of value are in, so a check sees the same Options whether --arc came
    // before or after --arc-every. The checks go in table order: if two would fail, the earlier
    // row's error is the one reported.
    for (size_t i = 0; i < OPTION_COUNT; ++i) {
        if (OPTION_TABLE[i].check != nullptr && !OPTION_TABLE[i].check(options, error)) {
            return false;
        }
    }
    return true;
}

// The list holds pointers to OutputFile objects inside options, so adding a shot or a reach
// afterwards could move them and leave the list dangling. main builds it afresh to prepare, commit
// and discard. The file of --write-tuning is not in it, as that row has no files function.
std::vector<PictureFile> AllPictures(Options& options) {
    std::vector<PictureFile> files;
    for (size_t i = 0; i < OPTION_COUNT; ++i) {
        if (OPTION_TABLE[i].files != nullptr) {
            OPTION_TABLE[i].files(options, files);
        }
    }
    return files;
}

// The result is false in every case, so a prepare function can fail with 'return Beyond(...)'. For
// '--shot', 50 and 12 the message is '--shot 50: the script has only 12 frames'.
bool Beyond(const char* option, int64_t frame, int64_t frames, std::string& error) {
    error = std::string(option) + " " + std::to_string(frame) + ": the script has only " +
            std::to_string(frames) + " frames";
    return false;
}

// Shared reader for a count in an option such as --arc-every; option is the name put in the
// message. n is meaningful only when the result is true.
bool ParseEvery(const char* option, const std::string& value, int64_t& n, std::string& error) {
    // The parse comes first, so n is compared only once it has been read. 1 and 1000000 are
    // accepted, 0 and 1000001 refused; the upper bound also fits Options::animEvery, which has 32
    // bits.
    if (!ParseFrameNumber(value, n) || n < 1 || n > 1000000) {
        error =
            std::string("bad ") + option + " '" + Printable(value) + "' (expected a count from 1)";
        return false;
    }
    return true;
}
