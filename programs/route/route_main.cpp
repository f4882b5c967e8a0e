// kestrel-route: every record the character can reach from a start, the
// fewest frames to a goal and the keys that get there, written as a script
// that kestrel-trace and kestrel-lab replay; how exact each key change must
// be; and the map of the fewest frames to stand on each tile.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/player/game.h"
#include "game/player/player.h"
#include "game/player/states.h"
#include "lib/cli/options.h"
#include "lib/files/output_file.h"
#include "lib/files/printable.h"
#include "lib/keys/frame_keys.h"
#include "lib/keys/key_script.h"
#include "lib/keys/key_script_writer.h"
#include "lib/sim/reach.h"
#include "lib/sim/route_plan.h"
#include "lib/sim/route_search.h"
#include "lib/sim/standing_change.h"
#include "lib/sim/why_unreachable.h"
#include "lib/tuning/tuning_file.h"
#include "programs/route/route_pictures.h"
#include "programs/route/route_playable.h"
#include "programs/route/route_sensitivity.h"
#include "programs/route/route_why.h"

namespace {

// A search that finds no way has still given an answer, so it has a status of its own. What goes
// through Fail ends in EXIT_BAD_INPUT, including a file that cannot be written and memory running
// out.
constexpr int EXIT_UNREACHABLE = 1;
constexpr int EXIT_BAD_INPUT = 2;

const char* const USAGE_HEAD =
    "usage: kestrel-route [OPTION]...\n"
    "\n"
    "Searches every record the character can reach from a start, breadth first,\n"
    "each frame holding one of a set of key choices, and answers with the fewest\n"
    "frames: to a goal, with the keys that reach it, or to every tile it can stand on.\n"
    "Records are compared whole (all 17 fields), so the answers are exact.\n"
    "\n";

const char* const USAGE_TAIL =
    "\n"
    "With a goal it prints the route, one line per run of keys, and beside each\n"
    "change of keys its leniency: the frames in which that change may come, the\n"
    "others staying, while the goal is still reached in the same number of frames,\n"
    "and in one frame more (the last keys held a frame longer). Frames are counted\n"
    "from the game's start, as kestrel-trace numbers them. Then the tricks of the\n"
    "rules the route uses, each with its frame: a landing that keeps the run\n"
    "counter, a take-off that skips the start-up, both directions held, a stand in\n"
    "mid-air, the ladder let go of by X. Without a goal it prints what the search\n"
    "found: distinct records, the deepest frame, the tiles stood on.\n"
    "\n"
    "A tile is the one under the foot, the middle of the hit box's bottom edge (the\n"
    "game's overlay names the tile of the box's top-left corner instead); a tile\n"
    "under the start's hit box counts as stood on in 0 frames.\n"
    "\n"
    "Exit status: 0 when answered; 1 when the goal cannot be reached (it says so,\n"
    "says why where the search and the stage prove it: no surface, no room for the\n"
    "hit box, higher than any run gets, or only with both directions held; and\n"
    "gives the nearest standing place of every one found); 2 on bad input, with one\n"
    "line on standard error. Files are written whole or not at all.\n";

// What the command line asked for. An empty optional, an empty path, -1 in maxFrames and 0 in
// threads stand for an option not given, and the readers in OptionTable test these same values to
// refuse a repeat. Those readers hold references into the object, so it must stay in place while a
// table made from it is in use.
struct Options {
    std::string fromPath;
    std::optional<int64_t> fromFrame;
    bool allKeys = false;
    // May hold a tile, a box and a state at once, each with a flag of its own that says whether it
    // counts.
    RouteGoal goal;
    std::optional<OutputFile> script, arc, map, mapCsv;
    bool sensitivity = false;
    std::optional<OutputFile> sensitivityCsv, sensitivityPng;
    std::vector<std::string> sensitivityOf;  // empty: every value
    // Filled at the end of parsing, because the steps depend on the tuning that was loaded.
    std::vector<TuningStep> sensitivitySteps;
    std::optional<RouteGoal> tuneFor;  // --tune-for's tile
    int32_t tuneForFrames = 0;
    std::optional<OutputFile> writeTuning;
    // -1 is no limit; 0 is a real limit, so tests for a given limit use >= 0.
    int32_t maxFrames = -1;
    int32_t threads = 0;
    std::string tuningPath;  // empty: the game's own numbers
    Tuning tuning = DEFAULT_TUNING;
    std::string comparePath;  // --compare-tuning
    Tuning other = DEFAULT_TUNING;
    PlayableAsk playable;
};

// printf into a string of any length.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The arguments are gone through twice, once to measure and once to write. A va_list cannot be
    // used again after vsnprintf has read it, so the copy is made before the first pass.
    va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // A failed measure comes back negative and counts as 0. The extra byte is for the terminator
    // that vsnprintf writes, and pop_back takes it off again.
    std::string text(size_t(std::max(size, 0)) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    text.pop_back();
    return text;
}

// Returns the status so that a failing path can end in one return statement. It leaves prepared
// output files alone: once PrepareFiles has run, call DiscardFiles before it. The message must be
// a single line without its newline, which is added here.
int Fail(const std::string& message) {
    const std::string line = "kestrel-route: " + message + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    return EXIT_BAD_INPUT;
}

// Exactly count numbers separated by commas.
bool ParseNumbers(const std::string& text, size_t count, std::vector<double>& out) {
    out.clear();
    size_t at = 0;
    while (true) {
        const size_t comma = text.find(',', at);
        // After the last comma the length is npos, which takes the rest of the text.
        const std::string part = text.substr(at, comma == std::string::npos ? comma : comma - at);
        // strtod by itself would also take leading spaces, exponents, hexadecimal, inf and nan.
        // The character test leaves signs, points and digits, and the end test after the
        // conversion refuses what is still no number, such as 1-2 or 1.2.3.
        if (part.empty() || part.size() > 12 ||
            part.find_first_not_of("+-.0123456789") != std::string::npos) {
            return false;
        }
        char* end = nullptr;
        errno = 0;
        const double value = std::strtod(part.c_str(), &end);
        if (errno != 0 || end != part.c_str() + part.size() || !std::isfinite(value)) {
            return false;
        }
        out.push_back(value);
        if (comma == std::string::npos) {
            // The count is looked at only here, so 1,2,3 with a count of 2 gives false and leaves
            // three numbers in out. A trailing comma does not get this far: it leaves an empty
            // part, which is refused above.
            return out.size() == count;
        }
        at = comma + 1;
    }
}

// --to-state's help line, naming every state of the table.
const char* StateHelp() {
    // Static, so that the pointer handed out stays valid after the call, for as many tables as are
    // built. The text is put together on the first call.
    static const std::string help = "in this state: " + StateTraceNames(", ", ", ");
    return help.c_str();
}

// Leaves state as it was when no row has the name.
bool ParseState(const std::string& text, int32_t& state) {
    const StateRow* row = FindStateNamed(text);
    if (row != nullptr) {
        state = row->value;
    }
    return row != nullptr;
}

// Reads both parts as decimals and then asks for whole ones, so 3.0,5 passes and 3.5,5 does not.
// The numbers are looked at only after ParseNumbers has said that there are exactly two. On
// failure goal is untouched, which matters because goal.tile also serves as the mark that the
// option was given.
bool ParseTile(const char* option, const std::string& value, RouteGoal& goal, std::string& error) {
    std::vector<double> numbers;
    if (!ParseNumbers(value, 2, numbers) || numbers[0] != std::trunc(numbers[0]) ||
        numbers[1] != std::trunc(numbers[1]) || numbers[0] < 0 || numbers[0] >= STAGE_COLUMNS ||
        numbers[1] < 0 || numbers[1] >= STAGE_ROWS) {
        error = cli::BadValue(option, Printable(value), "COL,ROW: a column 0-15 and a row 0-13");
        return false;
    }
    goal.tile = true;
    goal.column = int32_t(numbers[0]);
    goal.row = int32_t(numbers[1]);
    return true;
}

// Both ends of the range are allowed. The number is read straight into out, so after false out may
// hold a value outside the range and must not be used; the callers read into a local variable and
// copy it only on success.
bool ParseCount(const std::string& option, const std::string& value, int64_t lowest,
                int64_t highest, int64_t& out, std::string& error) {
    if (!ParseFrameNumber(value, out) || out < lowest || out > highest) {
        error = "bad " + option + " '" + Printable(value) + "' (expected a number from " +
                std::to_string(lowest) + " to " + std::to_string(highest) + ")";
        return false;
    }
    return true;
}

// False with the error when the option was given before.
bool Once(const char* name, bool given, std::string& error) {
    // The callers work out given from the value they have stored so far, and ask before they parse
    // the new one. A repeat is therefore reported as a repeat, even when its value is bad as well.
    if (given) {
        error = std::string(name) + " is given twice";
    }
    return !given;
}

// Makes the reader of an output option. It stores the path and no more: the name's ending, whether
// the file can be written and clashes with other outputs are left to PrepareFiles, after all
// options are known to fit together. The reader keeps name as a pointer and file as a reference,
// so both must outlive it.
cli::Take TakeFile(const char* name, std::optional<OutputFile>& file) {
    return [name, &file](const std::string& value, std::string& error) {
        if (!Once(name, file.has_value(), error)) {
            return false;
        }
        file = OutputFile{value};
        return true;
    };
}

// Loads the file while the arguments are being read, so the numbers are in place before
// ParseOptions works out the sensitivity steps. path is set only after a load that worked, and a
// path that is not empty is what marks the option as given.
cli::Take TakeTuning(const char* name, std::string& path, Tuning& tuning) {
    return [name, &path, &tuning](const std::string& value, std::string& error) {
        if (!Once(name, !path.empty(), error) || !LoadTuningFile(value, tuning, error)) {
            return false;
        }
        path = value;
        return true;
    };
}

// The options as the usage lists them, each reading into options.
cli::Table OptionTable(Options& options) {
    // The readers below capture references into options, so the table must not outlive it. One
    // table is built to parse the arguments and another for the usage text; an option added here
    // appears in both.
    RouteGoal& goal = options.goal;
    return {
        cli::Heading("Start:"),
        {.name = "--from",
         .value = "SCRIPT",
         .help = "from the record after a script (the trace tool's\n"
                 "format) instead of the game's start",
         .take =
             [&options](const std::string& value, std::string& error) {
                 if (!Once("--from", !options.fromPath.empty(), error)) {
                     return false;
                 }
                 options.fromPath = value;
                 return true;
             }},
        {.name = "--from-frame",
         .value = "N",
         .help = "... after its frame N (default: its last frame)",
         .take =
             [&options](const std::string& value, std::string& error) {
                 // 0 is allowed and gives the record before the script's first frame. Whether the
                 // script is long enough is checked in RouteMain after it has been read, since
                 // --from may come later on the command line than this option.
                 int64_t count = 0;
                 if (!Once("--from-frame", options.fromFrame.has_value(), error) ||
                     !ParseCount("--from-frame", value, 0, SCRIPT_MAX_FRAMES, count, error)) {
                     return false;
                 }
                 options.fromFrame = count;
                 return true;
             }},
        cli::Heading("Keys:"),
        {.name = "--all-keys",
         .help = "all 32 sets of the five keys, both directions or up\n"
                 "and down at once included, in place of the default's\n"
                 "18: {none, left, right} x {none, up, down} x {none, X}",
         .take =
             [&options](const std::string&, std::string&) {
                 options.allKeys = true;
                 return true;
             }},
        cli::Heading("Goal (each one given must hold):"),
        {.name = "--to-tile",
         .value = "COL,ROW",
         .help = "standing (STOP) on the tile (columns 0-15, rows\n"
                 "0-13) that holds the foot: the middle of the hit\n"
                 "box's bottom edge; on the floor that is row 12",
         .take =
             [&goal](const std::string& value, std::string& error) {
                 return Once("--to-tile", goal.tile, error) &&
                        ParseTile("--to-tile", value, goal, error);
             }},
        {.name = "--to-box",
         .value = "X0,Y0,X1,Y1",
         .help = "the foot within this box of playfield pixels, edges\n"
                 "included (the playfield is 512x448, y downwards)",
         .take =
             [&goal](const std::string& value, std::string& error) {
                 std::vector<double> numbers;
                 if (!Once("--to-box", goal.box, error)) {
                     return false;
                 }
                 // Edges may be equal, as the box includes them: 100,50,100,50 is a single point.
                 // The order of the tests matters, because the four numbers exist only when
                 // ParseNumbers has returned true.
                 if (!ParseNumbers(value, 4, numbers) || numbers[0] > numbers[2] ||
                     numbers[1] > numbers[3] || std::fabs(numbers[0]) > 1e6 ||
                     std::fabs(numbers[1]) > 1e6 || std::fabs(numbers[2]) > 1e6 ||
                     std::fabs(numbers[3]) > 1e6) {
                     error = cli::BadValue("--to-box", Printable(value),
                                           "X0,Y0,X1,Y1 with X0 <= X1 and Y0 <= Y1");
                     return false;
                 }
                 goal.box = true;
                 goal.left = float(numbers[0]);
                 goal.top = float(numbers[1]);
                 goal.right = float(numbers[2]);
                 goal.bottom = float(numbers[3]);
                 return true;
             }},
        {.name = "--to-state",
         .value = "STATE",
         .help = StateHelp(),
         .take =
             [&goal](const std::string& value, std::string& error) {
                 if (!Once("--to-state", goal.state, error)) {
                     return false;
                 }
                 // The value goes into the goal directly, but goal.state, which makes it count, is
                 // set only after the name has been found.
                 if (!ParseState(value, goal.stateValue)) {
                     error = cli::BadValue("--to-state", Printable(value),
                                           StateTraceNames(", ", " or "));
                     return false;
                 }
                 goal.state = true;
                 return true;
             }},
        cli::Heading("Routes a person can play (each exact over every record found):"),
        {.name = "--min-window",
         .value = "K",
         .help = "the fastest route in which every key change may come\n"
                 "anywhere in a window of at least K frames (its leniency,\n"
                 "in the same frames)",
         .take =
             [&options](const std::string& value, std::string& error) {
                 int64_t k = 0;
                 if (!Once("--min-window", options.playable.window > 1, error) ||
                     !ParseCount("--min-window", value, 1, PLAYABLE_MOST_WINDOW, k, error)) {
                     return false;
                 }
                 options.playable.window = int32_t(k);
                 return true;
             }},
        {.name = "--curve",
         .help = "the fewest frames at each least window K from 1 up to\n"
                 "the largest that still reaches the goal (at most 64),\n"
                 "or to the first K whose search stops short",
         .take =
             [&options](const std::string&, std::string&) {
                 options.playable.curve = true;
                 return true;
             }},
        {.name = "--fewest-changes",
         .help = "of the routes of the fewest frames (at --min-window K),\n"
                 "one with the fewest key changes",
         .take =
             [&options](const std::string&, std::string&) {
                 options.playable.fewestChanges = true;
                 return true;
             }},
        {.name = "--via",
         .value = "COL,ROW",
         .help = "stand on this tile on the way, before the goal; given\n"
                 "again, the waypoints are met in the order given",
         .take =
             [&options](const std::string& value, std::string& error) {
                 // Each use fills a goal of its own and appends it, so repeats are not refused
                 // here and the vector's order is the order of the waypoints.
                 RouteGoal waypoint;
                 if (!ParseTile("--via", value, waypoint, error)) {
                     return false;
                 }
                 options.playable.via.push_back(waypoint);
                 return true;
             }},
        cli::Heading("Output:"),
        {.name = "--script",
         .value = "FILE.keys",
         .help = "the route as a key script from the game's start (the\n"
                 "--from script's frames first): kestrel-trace FILE.keys\n"
                 "reaches the goal in its last frame",
         .take = TakeFile("--script", options.script)},
        {.name = "--arc",
         .value = "FILE.png",
         .help = "the route's path over the stage, as kestrel-trace\n"
                 "--arc draws it, with each key change's window",
         .take = TakeFile("--arc", options.arc)},
        {.name = "--map",
         .value = "FILE.png",
         .help = "the fewest frames to stand on each tile (the tile\n"
                 "under the foot), over the stage; the tiles never stood\n"
                 "on darkened, each with the letter of its reason: C the\n"
                 "foot never in its column, S no surface, F the hit box\n"
                 "does not fit, H above the highest foot there, B only\n"
                 "with both directions held (from a second search with\n"
                 "all 32 key choices), ? not proven",
         .take = TakeFile("--map", options.map)},
        {.name = "--map-csv",
         .value = "FILE.csv",
         .help = "the same as CSV: column,row,code,frames,x,y,why\n"
                 "(frames empty for a tile never stood on; x, y the\n"
                 "record's; why its reason: column-never-reached,\n"
                 "no-surface, box-does-not-fit, above-highest-foot,\n"
                 "both-directions or not-proven)",
         .take = TakeFile("--map-csv", options.mapCsv)},
        cli::Heading("Tuning:"),
        {.name = "--tuning",
         .value = "FILE",
         .help = "search with the movement's numbers from a tuning file\n"
                 "(see kestrel-trace --write-tuning) instead of the\n"
                 "game's own; the start script is played with them too",
         .take = TakeTuning("--tuning", options.tuningPath, options.tuning)},
        {.name = "--compare-tuning",
         .value = "OTHER",
         .help = "search again with the numbers of the tuning file OTHER\n"
                 "and print, for every tile, where the fewest frames to\n"
                 "stand on it changed: tiles that became reachable or\n"
                 "unreachable, and quicker or slower ones; with --map\n"
                 "the map shows those changes instead",
         .take = TakeTuning("--compare-tuning", options.comparePath, options.other)},
        {.name = "--sensitivity",
         .help = "search again for every tuning value (each table entry by\n"
                 "itself) one step up and one step down, side by side on\n"
                 "the threads, and print what each changed: tiles that\n"
                 "became reachable or unreachable, quicker or slower, the\n"
                 "full jump's rise and the run jump's carry (on an open\n"
                 "floor: the stage's floor alone, no block to cut a jump)",
         .take =
             [&options](const std::string&, std::string&) {
                 options.sensitivity = true;
                 return true;
             }},
        {.name = "--sensitivity-csv",
         .value = "FILE.csv",
         .help = "the same as CSV (implies --sensitivity)",
         .take = TakeFile("--sensitivity-csv", options.sensitivityCsv)},
        {.name = "--sensitivity-png",
         .value = "FILE.png",
         .help = "the same as a chart: a line per value and step, a cell\n"
                 "per tile coloured by its change (implies --sensitivity)",
         .take = TakeFile("--sensitivity-png", options.sensitivityPng)},
        {.name = "--sensitivity-of",
         .value = "NAME,...",
         .help = "only these values (run.fast_step, jump.full_rise[3])\n"
                 "or tables (run) (implies --sensitivity)",
         .take =
             [&options](const std::string& value, std::string& error) {
                 if (!Once("--sensitivity-of", !options.sensitivityOf.empty(), error)) {
                     return false;
                 }
                 // getline yields an empty name between two commas but nothing after a last one:
                 // run,,jump is refused, while run, is taken as run. An empty value yields no name
                 // at all and is caught after the loop. SensitivitySteps gets the names later,
                 // once the tuning is loaded.
                 std::istringstream names(value);
                 for (std::string name; std::getline(names, name, ',');) {
                     if (name.empty()) {
                         error = "--sensitivity-of: an empty name";
                         return false;
                     }
                     options.sensitivityOf.push_back(name);
                 }
                 if (options.sensitivityOf.empty()) {
                     error = "--sensitivity-of: no name";
                     return false;
                 }
                 return true;
             }},
        {.name = "--tune-for",
         .value = "COL,ROW:FRAMES",
         .help = "the fewest tuning values moved (one step each: every\n"
                 "single step, then every two) under which the tile is\n"
                 "stood on within FRAMES frames",
         .take =
             [&options](const std::string& value, std::string& error) {
                 const size_t colon = value.find(':');
                 RouteGoal tile;
                 int64_t frames = 0;
                 if (!Once("--tune-for", options.tuneFor.has_value(), error)) {
                     return false;
                 }
                 // For example, 3,5:120 asks for column 3, row 5 within 120 frames. The missing
                 // colon is tested first, before the text is cut at it. ParseTile's own message is
                 // replaced by one that shows the whole value, so the form expected after the
                 // colon is named too.
                 if (colon == std::string::npos ||
                     !ParseTile("--tune-for", value.substr(0, colon), tile, error) ||
                     !ParseFrameNumber(value.substr(colon + 1), frames) || frames < 1 ||
                     frames > 100000) {
                     error =
                         cli::BadValue("--tune-for", Printable(value),
                                       "COL,ROW:FRAMES: a tile and a number of frames 1-100000");
                     return false;
                 }
                 options.tuneFor = tile;
                 options.tuneForFrames = int32_t(frames);
                 return true;
             }},
        {.name = "--write-tuning",
         .value = "FILE.toml",
         .help = "--tune-for's answer as a tuning file",
         .take = TakeFile("--write-tuning", options.writeTuning)},
        {.name = "--max-frames",
         .value = "N",
         .help = "search no deeper than N frames",
         .take =
             [&options](const std::string& value, std::string& error) {
                 // The count is read into 64 bits and copied once it is in range. The limit 0 is
                 // accepted, which is why the test for a repeat is >= 0 and not > 0.
                 int64_t count = 0;
                 if (!Once("--max-frames", options.maxFrames >= 0, error) ||
                     !ParseCount("--max-frames", value, 0, 1000000, count, error)) {
                     return false;
                 }
                 options.maxFrames = int32_t(count);
                 return true;
             }},
        {.name = "--threads",
         .value = "N",
         .help = "threads to search on (default: one per core)",
         .take =
             [&options](const std::string& value, std::string& error) {
                 // The least count is 1, so 0 stays free in options.threads for a number that was
                 // not given.
                 int64_t count = 0;
                 if (!Once("--threads", options.threads > 0, error) ||
                     !ParseCount("--threads", value, 1, 1024, count, error)) {
                     return false;
                 }
                 options.threads = int32_t(count);
                 return true;
             }},
    };
}

std::string Usage() {
    // The table has to be bound to some Options, but its readers are not run here, so an object
    // with the defaults will do.
    Options options;
    return USAGE_HEAD + cli::Usage(OptionTable(options)) + USAGE_TAIL;
}

// Reads the arguments in whatever order they come, then checks what only the whole set can tell:
// options that need another and options that exclude one another. On false error holds the
// message. With help set it returns true, and the caller must look at help before it uses options.
bool ParseOptions(int argc, char** argv, Options& options, bool& help, std::string& error) {
    const cli::Operand stray = [](const std::string& arg, std::string& error) {
        error = "unexpected argument '" + Printable(arg) + "' (a start script goes after --from)";
        return false;
    };
    if (!cli::Parse(OptionTable(options), argc, argv, stray, Printable, help, error)) {
        return false;
    }
    // Leaves before the checks below, so that --help is answered beside an incomplete set of
    // options.
    if (help) {
        return true;
    }
    if (options.fromFrame && options.fromPath.empty()) {
        error = "--from-frame needs --from";
        return false;
    }
    // Must come before the tests below: they look at this one flag, and three other options switch
    // it on as well.
    options.sensitivity = options.sensitivity || options.sensitivityCsv.has_value() ||
                          options.sensitivityPng.has_value() || !options.sensitivityOf.empty();
    if (options.sensitivity && (!options.comparePath.empty() || options.maxFrames >= 0)) {
        error = "--sensitivity searches every record: not with --compare-tuning or --max-frames";
        return false;
    }
    // Done here and not in the option's own reader because the steps start from options.tuning,
    // and --tuning may follow --sensitivity-of on the command line.
    if (options.sensitivity &&
        !SensitivitySteps(options.tuning, options.sensitivityOf, options.sensitivitySteps, error)) {
        return false;
    }
    if (options.writeTuning && !options.tuneFor) {
        error = "--write-tuning needs --tune-for";
        return false;
    }
    if (PlayableAsked(options.playable) && !HasGoal(options.goal)) {
        error =
            "--min-window, --curve, --fewest-changes and --via need a goal (--to-tile, "
            "--to-box or --to-state)";
        return false;
    }
    if (!options.playable.via.empty() &&
        (options.playable.window > 1 || options.playable.fewestChanges || options.playable.curve)) {
        error =
            "--via is answered in the fewest frames only, not with --min-window, --curve or "
            "--fewest-changes";
        return false;
    }
    if ((options.script || options.arc) && !HasGoal(options.goal)) {
        error = std::string(options.script ? "--script" : "--arc") +
                " needs a goal (--to-tile, --to-box or --to-state)";
        return false;
    }
    return true;
}

// Every file asked for, with the ending its name must have.
std::vector<std::pair<OutputFile*, const char*>> AllFiles(Options& options) {
    // The pointers lead into the optionals inside options, so they hold only while those are not
    // reset and options stays in place. This one list serves preparing, committing and discarding:
    // a new output option has to be added here, or its file would go through none of the three.
    std::vector<std::pair<OutputFile*, const char*>> files;
    if (options.script) {
        files.push_back({&*options.script, ".keys"});
    }
    if (options.arc) {
        files.push_back({&*options.arc, ".png"});
    }
    if (options.map) {
        files.push_back({&*options.map, ".png"});
    }
    if (options.mapCsv) {
        files.push_back({&*options.mapCsv, ".csv"});
    }
    if (options.sensitivityCsv) {
        files.push_back({&*options.sensitivityCsv, ".csv"});
    }
    if (options.sensitivityPng) {
        files.push_back({&*options.sensitivityPng, ".png"});
    }
    if (options.writeTuning) {
        files.push_back({&*options.writeTuning, ".toml"});
    }
    return files;
}

// Runs before the searches, so that a long one does not end at a path that turns out to be
// unusable. It stops at the first file that fails, with earlier ones already prepared, and leaves
// it to the caller to discard them.
bool PrepareFiles(Options& options, std::string& error) {
    auto files = AllFiles(options);
    for (size_t i = 0; i < files.size(); ++i) {
        OutputFile& file = *files[i].first;
        if (!HasSuffix(file.path, files[i].second)) {
            error = "'" + Printable(file.path) + "': the name must end in " + files[i].second;
            return false;
        }
        std::string reason;
        if (!PrepareOutput(file, reason)) {
            error = CannotWrite(file.path, reason);
            return false;
        }
        // Each file is held against the earlier ones, so each pair is compared once and both have
        // been through PrepareOutput by then. The comparison is by target and not by the path as
        // typed. Without it two outputs could be committed to the same place.
        for (size_t j = 0; j < i; ++j) {
            if (files[j].first->target == file.target) {
                error = "'" + Printable(file.path) + "' is given for two files";
                return false;
            }
        }
    }
    return true;
}

// Meets files in several stages: not yet prepared when PrepareFiles stops early, written but not
// committed after an error, and already committed at the end of a good run. DiscardOutput has to
// cope with each of them.
void DiscardFiles(Options& options) {
    for (auto& file : AllFiles(options)) {
        DiscardOutput(*file.first);
    }
}

bool WriteText(const OutputFile& file, const std::string& text, std::string& error) {
    // Cleared so that an older error is not given as the reason for a failure here. The value is
    // taken before fclose, which may set errno itself.
    errno = 0;
    std::FILE* out = OpenOutput(file);
    const bool written =
        out != nullptr && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    const int reason = errno;
    // The file is closed even after a short write. A failing fclose counts as a failed write,
    // because buffered bytes may go out only then. In that case the reason taken above can still
    // be 0, and the message goes without one.
    const bool closed = out != nullptr && std::fclose(out) == 0;
    if (!written || !closed) {
        error = CannotWrite(file.path, reason != 0 ? std::strerror(reason) : "");
        return false;
    }
    return true;
}

// The record after the first frames of a script, played on the core under
// tuning.
Player PlayScript(const KeyScript& script, int64_t frames, const Tuning& tuning) {
    // A new game starts from the character's start, so 0 frames or a script without runs gives
    // that record. The game points at tuning and at the local keys, and only the player's record
    // is returned. The same keys can lead to another record under other numbers, which is why the
    // callers play the script again for each tuning.
    Game game;
    game.tuning = &tuning;
    ScriptedKeys keys;
    ConnectScriptedKeys(game, keys);
    int64_t played = 0;
    for (const ScriptRun& run : script.runs) {
        // The limit is tested within a run as well: with runs of 10 and 5 and a limit of 12, ten
        // frames of the first and two of the second are played. A limit beyond the script's end
        // plays the whole script, so the caller has to check the length.
        for (int64_t i = 0; i < run.count && played < frames; ++i, ++played) {
            keys.current = run.keys;
            UpdatePlayer(game);
        }
    }
    return game.player;
}

// One number for a single frame, otherwise a range: 7 and 7 give 7, while 7 and 9 give 7-9.
std::string FramesText(int64_t first, int64_t last) {
    return first == last ? std::to_string(first)
                         : std::to_string(first) + "-" + std::to_string(last);
}

// Worded to follow "from" in a sentence. fromFrame counts only when a script was given.
std::string StartText(const Options& options, int64_t fromFrame) {
    return options.fromPath.empty()
               ? "the game's start"
               : "frame " + std::to_string(fromFrame) + " of '" + Printable(options.fromPath) + "'";
}

// The route's runs, the first frame of each counted from the game's start,
// with the change of keys that starts it (null for none).
struct RouteRun {
    // first counts from the game's start, the offset included, while the frames in change count
    // from the route's start.
    int64_t first, count;
    FrameKeys keys;
    // Points into the vector handed to RouteRuns, which must outlive the runs and not be resized
    // meanwhile. first less change->frame gives the route's offset back.
    const KeyChange* change;
};

std::vector<RouteRun> RouteRuns(const std::vector<uint32_t>& route,
                                const std::vector<KeyChange>& changes, int64_t offset) {
    std::vector<RouteRun> runs;
    // A cursor into changes, moved on when the route reaches that change's frame, so changes must
    // be in ascending order. With an offset of 10, five frames and one change at frame 4, the runs
    // are frames 11 to 13 and 14 to 15.
    size_t next = 0;
    for (size_t i = 0; i < route.size(); ++i) {
        const int32_t frame = int32_t(i) + 1;
        const KeyChange* change =
            next < changes.size() && changes[next].frame == frame ? &changes[next++] : nullptr;
        // A run begins at the first frame and at a listed change, and nowhere else. The keys are
        // not compared here, so the list has to hold each place where they differ, or a run would
        // show the keys of its first frame for frames that hold others.
        if (runs.empty() || change != nullptr) {
            runs.push_back({offset + frame, 0, route[i], change});
        }
        ++runs.back().count;
    }
    return runs;
}

// Moves a window counted from the route's start to the game's own frame numbers. more picks the
// window that holds when the route may take one frame longer.
std::string WindowText(const KeyChange& c, int64_t offset, bool more) {
    return more ? FramesText(offset + c.earliestMore, offset + c.latestMore)
                : FramesText(offset + c.earliest, offset + c.latest);
}

// The script from the game's start: the start script's frames, then the route.
std::string RouteScriptText(const KeyScript& from, int64_t fromFrame,
                            const std::vector<RouteRun>& runs, const std::string& heading) {
    std::string text = heading;
    // Frames of the start script still to be copied. With 12 of runs 10 and 5, lines of 10 and 2
    // come out; once it is down to 0, later runs give a count of 0 and write nothing.
    int64_t left = fromFrame;
    for (const ScriptRun& run : from.runs) {
        const int64_t count = std::min(left, run.count);
        if (count > 0) {
            text += std::to_string(count) + " " + ScriptKeysText(run.keys) + "\n";
        }
        left -= count;
    }
    for (const RouteRun& run : runs) {
        std::string line = std::to_string(run.count) + " " + ScriptKeysText(run.keys);
        if (run.change != nullptr) {
            // Pads the line to 16 characters so that the remarks line up, and by at least one
            // space when the keys are longer than that.
            line.resize(std::max<size_t>(line.size() + 1, 16), ' ');
            // first less the change's own frame is the offset of the route, so the frames in the
            // remark count from the game's start, as the lines of the finished script do.
            line += "# frame " + std::to_string(run.first) + ", may come in " +
                    WindowText(*run.change, run.first - run.change->frame, false) +
                    "; with one frame more in " +
                    WindowText(*run.change, run.first - run.change->frame, true);
        }
        text += line + "\n";
    }
    return text;
}

std::string MapCsv(const RouteSearchResult& result, const UnreachableMap& why) {
    std::string text = "column,row,code,frames,x,y,why\n";
    for (int32_t row = 0; row < STAGE_ROWS; ++row) {
        for (int32_t column = 0; column < STAGE_COLUMNS; ++column) {
            const RouteNode node = result.tiles[row][column];
            text += std::to_string(column) + "," + std::to_string(row) + "," +
                    std::to_string(StageMap[row][column]) + ",";
            // A negative frame marks a tile that was not stood on; 0 is a real answer, for a tile
            // stood on at the start.
            if (node.frame >= 0) {
                const Player p = RecordAt(result, node);
                text += std::to_string(node.frame) + "," + std::to_string(int64_t(p.x)) + "," +
                        std::to_string(int64_t(p.y));
            } else {
                // These two commas and the one before the reason leave frames, x and y empty, so
                // each line has seven fields. Column 3, row 5 with code 0 and no surface gives
                // 3,5,0,,,,no-surface.
                text += ",,";
            }
            text += std::string(",") + UnreachableCsvName(why.tiles[row][column].kind) + "\n";
        }
    }
    return text;
}

// A tuning as a picture labels it: its file's name, or GAME for the game's
// own numbers.
std::string ShortName(const std::string& path) {
    // Directories are left out, so two files of the same name in different places get the same
    // label.
    return path.empty() ? "GAME" : Printable(std::filesystem::path(path).filename().string());
}

// Counts what the result holds at the time of the call. CountStartTiles may change the result
// later, so the number printed in the summary leaves out the tiles it adds.
int32_t TilesStoodOn(const RouteSearchResult& result) {
    int32_t count = 0;
    for (const auto& row : result.tiles) {
        for (const RouteNode& node : row) {
            count += node.frame >= 0 ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

// Goes through fixed stages: options, start script, preparing the files, the main search, the
// answers drawn from it, writing and committing the files, and standard output last. Text gathers
// in out and is printed once the files are in place, so an earlier failure prints its one line and
// no partial answer. status starts at 0 and turns to EXIT_UNREACHABLE when a question has no
// answer; later stages read it to tell whether there is a route to write.
int RouteMain(int argc, char** argv) {
    Options options;
    bool help = false;
    std::string error;
    if (!ParseOptions(argc, argv, options, help, error)) {
        return Fail(error);
    }
    if (help) {
        std::fputs(Usage().c_str(), stdout);
        // fputs may only fill the buffer, so the flush is what shows whether the text went out.
        return std::fflush(stdout) == 0 ? 0 : Fail("cannot write standard output");
    }
    KeyScript from;
    int64_t fromFrame = 0;
    if (!options.fromPath.empty()) {
        if (!ReadKeyScriptFile(options.fromPath, from, error)) {
            return Fail(error);
        }
        // Without --from-frame the whole script is played. The limit can be checked only now that
        // the script has been read; PlayScript would quietly stop at the script's end, and frame
        // numbers counted from fromFrame would then be wrong.
        fromFrame = options.fromFrame.value_or(from.frames);
        if (fromFrame > from.frames) {
            return Fail("--from-frame " + std::to_string(fromFrame) + ": '" +
                        Printable(options.fromPath) + "' has only " + std::to_string(from.frames) +
                        " frames");
        }
    }
    if (!PrepareFiles(options, error)) {
        DiscardFiles(options);
        return Fail(error);
    }

    RouteSearchOptions search;
    // Without --from the script has no runs and fromFrame is 0, so this gives the game's start.
    search.start = PlayScript(from, fromFrame, options.tuning);
    search.tuning = &options.tuning;
    search.keys = options.allKeys ? ROUTE_KEYS_ALL : ROUTE_KEYS_PLAIN;
    search.threads = options.threads;
    search.maxFrames = options.maxFrames;
    const RouteGoal goal = options.goal;
    // Without a goal no goal test is set, and the search goes on through what it can reach, up to
    // --max-frames.
    if (HasGoal(goal)) {
        // Stopping at the goal leaves records unexplored, so it is ruled out when a later stage is
        // handed the result for more than its route: the map, the comparison, the playable routes
        // and the sensitivity. --tune-for is not in the condition because TuneFor does not take
        // this result.
        search.goal = GoalTestFrom(goal, search.start, options.tuning);
        // Every tile's fewest frames are wanted for a map or a comparison.
        search.stopAtGoal = !options.map && !options.mapCsv && options.comparePath.empty() &&
                            !PlayableAsked(options.playable) && !options.sensitivity;
    }
    RouteSearchResult result = SearchRoutes(search);
    if (!result.error.empty()) {
        DiscardFiles(options);
        return Fail(result.error);
    }

    const std::string keysText = std::to_string(result.choices.size()) + " key choices";
    const std::string startText = StartText(options, fromFrame);
    std::string out;
    std::string line;
    // The longer line, with the deepest frame and the tiles stood on, is for a search that was not
    // ended by its goal. When the goal was found and the search is not complete, the tiles counted
    // would depend on where it happened to stop, so the shorter line leaves them out.
    if (result.complete || !HasGoal(goal) || result.goal.frame < 0) {
        line = Format(
            "searched: %lld distinct records from %s with %s, the last first reached "
            "after %d frames%s; %d tiles stood on; %.2f s on %d threads, %lld frames "
            "simulated\n",
            static_cast<long long>(result.records), startText.c_str(), keysText.c_str(),
            result.deepest, result.complete ? "" : " (the search was cut short there)",
            TilesStoodOn(result), result.seconds, result.threads,
            static_cast<long long>(result.steps));
    } else {
        line = Format(
            "searched: %lld distinct records from %s with %s, to %d frames; %.2f s on "
            "%d threads\n",
            static_cast<long long>(result.records), startText.c_str(), keysText.c_str(),
            result.deepest, result.seconds, result.threads);
    }
    out += line;

    int status = 0;
    std::string scriptText;
    std::vector<uint32_t> route;
    std::vector<KeyChange> changes;
    std::vector<RouteTrick> tricks;
    if (HasGoal(goal) && result.goal.frame < 0) {
        status = EXIT_UNREACHABLE;
        // A search that was cut short proves nothing beyond its limit, so the message names the
        // limit in that case.
        const std::string within =
            result.complete ? "" : " within " + std::to_string(options.maxFrames) + " frames";
        out += "unreachable: no route to " + DescribeGoal(goal) + within + " from " + startText +
               " with " + keysText + "\n";
        out += UnreachableWhyText(result, search, goal);
        const StandingPlace place = NearestStandingPlace(result, goal);
        // Negative when no standing place was found at all; there is then no record to look up.
        if (place.node.frame >= 0) {
            const Player p = RecordAt(result, place.node);
            // node.frame counts from the search's start, so fromFrame is added to give the game's
            // own frame: 30 frames after a start at frame 40 is printed as 70.
            line = Format(
                "nearest standing place: tile %d,%d (x %lld, y %lld, the foot %.0f "
                "pixels from the goal) after %lld frames\n",
                place.column, place.row, static_cast<long long>(p.x), static_cast<long long>(p.y),
                place.distance, static_cast<long long>(fromFrame + place.node.frame));
            out += line;
        } else {
            out += "nearest standing place: none (the search stood nowhere)\n";
        }
    }
    PlayableAnswer playable;
    // Asked only when the plain search has reached the goal; if that fails, stricter routes have
    // no chance either.
    if (status == 0 && PlayableAsked(options.playable)) {
        // Copied here because --max-frames and --threads may stand anywhere on the command line,
        // before or after the options that fill playable.
        options.playable.maxFrames = options.maxFrames;
        options.playable.threads = options.threads;
        playable = AnswerPlayable(result, goal, options.tuning, options.playable, fromFrame);
        if (!playable.error.empty()) {
            DiscardFiles(options);
            return Fail(playable.error);
        }
        out += playable.text;
        // A goal within reach may still have no route with the window or the waypoints asked for,
        // so status can turn here after a successful search.
        status = playable.found ? 0 : EXIT_UNREACHABLE;
    }
    // status is tested again because the playable answer may just have changed it. From here on
    // route, changes, tricks and scriptText are filled; in other cases they stay empty.
    if (status == 0 && HasGoal(goal)) {
        route = PlayableAsked(options.playable) ? playable.keys : RouteKeysTo(result, result.goal);
        changes = RouteLeniency(search.start, route, goal, options.tuning);
        // Both ends of a window count: a change that may come in frames 12 to 15 has a window of
        // 4, enough for a --min-window of 4 and too little for 5.
        for (const KeyChange& change : changes) {
            // Measured again by the same trials the windows are printed from.
            if (change.latest - change.earliest + 1 < options.playable.window) {
                DiscardFiles(options);
                return Fail("the route found has a window of " +
                            std::to_string(change.latest - change.earliest + 1) +
                            " frames at frame " + std::to_string(fromFrame + change.frame) +
                            ", fewer than --min-window; this is a fault in kestrel-route");
            }
        }
        // The runs keep pointers into changes, so changes must not be altered while they are in
        // use.
        const std::vector<RouteRun> runs = RouteRuns(route, changes, fromFrame);
        out += "route: " + DescribeGoal(goal) + " in " + std::to_string(route.size()) +
               " frames from " + startText + ", after frame " +
               std::to_string(fromFrame + int64_t(route.size())) + " of the game\n";
        line = Format("  %-11s %-14s %-18s %s\n", "frames", "keys", "change may come",
                      "with one frame more");
        out += line;
        for (const RouteRun& run : runs) {
            const std::string keys = ScriptKeysText(run.keys);
            // Gives fromFrame back for a run that starts with a change. For a run without one the
            // value is not used, as both window columns are then left empty.
            const int64_t offset = run.first - (run.change ? run.change->frame : 0);
            line = Format("  %-11s %-14s %-18s %s\n",
                          FramesText(run.first, run.first + run.count - 1).c_str(), keys.c_str(),
                          run.change ? WindowText(*run.change, offset, false).c_str() : "",
                          run.change ? WindowText(*run.change, offset, true).c_str() : "");
            out += line;
        }
        // The start can meet the goal in 0 frames. There are then no runs, and the table would be
        // a heading with nothing under it.
        if (route.empty()) {
            out += "  (the start meets the goal already)\n";
        }
        tricks = FindRouteTricks(search.start, route, options.tuning, fromFrame);
        out += RouteTricksText(tricks);
        // Put together here while the runs exist, and written near the end if --script was given.
        // The heading lines start with #, so they are remarks in the script.
        scriptText = RouteScriptText(
            from, fromFrame, runs,
            "# kestrel-route: " + DescribeGoal(goal) + " in " + std::to_string(route.size()) +
                " frames from " + startText + " (" + keysText + ")\n" +
                (fromFrame > 0 ? "# the first " + std::to_string(fromFrame) +
                                     " frames are the start script's\n"
                               : "") +
                RouteTricksComment(tricks));
    }

    // The same search under the other tuning, for every tile's fewest frames.
    StandingFrames own, other;
    const std::string ownName =
        options.tuningPath.empty() ? "the game's own" : Printable(options.tuningPath);
    const std::string otherName = Printable(options.comparePath);
    if (!options.comparePath.empty()) {
        // Keeps the keys, threads and frame limit of the first search, so that the tuning is what
        // differs. The start script is played again under the other numbers. The goal is dropped
        // because its test was made from the first start and tuning, and the comparison needs the
        // tiles and no route.
        RouteSearchOptions again = search;
        again.start = PlayScript(from, fromFrame, options.other);
        again.tuning = &options.other;
        again.goal = nullptr;
        const RouteSearchResult second = SearchRoutes(again);
        if (!second.error.empty()) {
            DiscardFiles(options);
            return Fail(second.error);
        }
        // Each result is read with the tuning it was searched under; mixing them up would measure
        // one tuning's records with the other's numbers.
        own = StandingFramesOf(result, options.tuning);
        other = StandingFramesOf(second, options.other);
        out += StandingChangesText(own, other, ownName, otherName);
    }

    std::string sensitivityCsv;
    SensitivityReport sensitivity;
    if (options.sensitivity) {
        // The start is passed as a function and not as a record, since the start script has to be
        // played again under each tuning that is tried.
        sensitivity = Sensitivity(
            result, options.tuning, options.sensitivitySteps,
            [&](const Tuning& tuning) { return PlayScript(from, fromFrame, tuning); }, search.keys,
            options.threads);
        if (!sensitivity.error.empty()) {
            DiscardFiles(options);
            return Fail(sensitivity.error);
        }
        out += sensitivity.text;
        sensitivityCsv = sensitivity.csv;
    }

    std::string tunedText;
    if (options.tuneFor) {
        const RouteGoal tile = *options.tuneFor;
        // The tile of --tune-for is independent of the goal options: it has its own test, and this
        // stage runs whether or not a goal was given or reached.
        const TuneForAnswer tuned =
            TuneFor([&tile](const Player& p) { return MeetsGoal(tile, p); }, options.tuneForFrames,
                    options.tuning,
                    [&](const Tuning& tuning) { return PlayScript(from, fromFrame, tuning); },
                    search.keys, options.threads);
        if (!tuned.error.empty()) {
            DiscardFiles(options);
            return Fail(tuned.error);
        }
        const std::string what =
            DescribeGoal(tile) + " within " + std::to_string(options.tuneForFrames) + " frames";
        if (tuned.found) {
            std::string moved;
            for (const std::string& m : tuned.moved) {
                moved += (moved.empty() ? "" : ", ") + m;
            }
            out += "tuned to " + what + ": " + moved + " (" + std::to_string(tuned.frames) +
                   " frames; " + std::to_string(tuned.searches) + " searches)\n";
            // Stays empty when no tuning was found. The stages below take the empty text as the
            // sign that there is no tuning file to write or commit.
            tunedText = TuningFileText(tuned.tuning);
        } else {
            out += "no tuning of one value, or of two values by one step each, reaches " + what +
                   " (" + std::to_string(tuned.searches) + " searches)\n";
            // Holds even when a route to the goal was found above, and the script and the arc are
            // then not written either, since they depend on status being 0.
            status = EXIT_UNREACHABLE;
        }
    }

    // Why each tile never stood on is so, for the map; a tile with no
    // surface is looked for again with all 32 key choices.
    std::optional<UnreachableMap> why;
    // With --compare-tuning the picture shows the changes between two tunings and needs no
    // reasons, while the CSV has a column for them in either case.
    if ((options.map && options.comparePath.empty()) || options.mapCsv) {
        // The map answers as --to-tile does: the start's own tiles are
        // stood on. (Everything above counted the tiles by the foot alone,
        // under both tunings alike.)
        CountStartTiles(result, options.tuning);
        std::optional<RouteSearchResult> all;
        // With --all-keys the first search has already tried the full set of key choices, so a
        // second one could add nothing.
        if (search.keys == ROUTE_KEYS_PLAIN) {
            RouteSearchOptions again = search;
            again.keys = ROUTE_KEYS_ALL;
            // Cleared so that the second search covers the tiles and is not tied to the goal.
            // stopAtGoal is already false here, as a map or its CSV was asked for.
            again.goal = nullptr;
            all = SearchRoutes(again);
            if (!all->error.empty()) {
                DiscardFiles(options);
                return Fail(all->error);
            }
        }
        // The null tells that there was no second search to compare with. all is a local of this
        // block, so its result must be used before the block ends.
        why = WhyUnreachableEverywhere(result, options.tuning, all ? &*all : nullptr);
    }

    // The files, each whole or not at all.
    bool ok = true;
    // From here each step runs only while ok holds, so error keeps the text of the first failure.
    // Committing waits until the writes have all worked.
    if (options.script && status == 0) {
        ok = WriteText(*options.script, scriptText, error);
    }
    if (ok && options.arc && status == 0) {
        ok = WriteRouteArc(*options.arc, search.start, route, changes, tricks, goal, fromFrame,
                           options.tuning, error);
    }
    if (ok && options.map) {
        // why has a value when it is read here: it is filled above under the same condition, a map
        // without --compare-tuning. own and other are filled when there is a file to compare with.
        ok = options.comparePath.empty()
                 ? WriteStandingMap(*options.map, result, *why, startText, error)
                 : WriteStandingChangeMap(*options.map, own, other, ShortName(options.tuningPath),
                                          ShortName(options.comparePath), error);
    }
    // A CSV asked for is enough by itself to have why filled above, whatever the other options
    // say.
    if (ok && options.mapCsv) {
        ok = WriteText(*options.mapCsv, MapCsv(result, *why), error);
    }
    if (ok && options.writeTuning && !tunedText.empty()) {
        ok = WriteText(*options.writeTuning, tunedText, error);
    }
    if (ok && options.sensitivityCsv) {
        ok = WriteText(*options.sensitivityCsv, sensitivityCsv, error);
    }
    if (ok && options.sensitivityPng) {
        ok = WriteSensitivityChart(
            *options.sensitivityPng, sensitivity,
            "ONE STEP OF EACH VALUE OF " +
                (options.tuningPath.empty() ? "THE GAME'S TUNING" : ShortName(options.tuningPath)) +
                ", FROM " + startText,
            error);
    }
    // Taken to be compared with the entries of AllFiles, which gives the same addresses on each
    // call because they lead into options itself.
    const OutputFile* map = options.map ? &*options.map : nullptr;
    const OutputFile* mapCsv = options.mapCsv ? &*options.mapCsv : nullptr;
    const OutputFile* table = options.sensitivityCsv ? &*options.sensitivityCsv : nullptr;
    const OutputFile* chart = options.sensitivityPng ? &*options.sensitivityPng : nullptr;
    for (auto& file : AllFiles(options)) {
        // Without a route only the map and the table are written.
        const bool written = status == 0 || file.first == map || file.first == mapCsv ||
                             file.first == table || file.first == chart;
        // Nothing was written to the tuning file without an answer, so there is nothing to commit.
        if (options.writeTuning && file.first == &*options.writeTuning && tunedText.empty()) {
            continue;
        }
        // After a commit that fails, ok is false and the remaining files are passed over; the
        // failure is reported after the loop.
        if (ok && written && !CommitOutput(*file.first, error)) {
            // error goes in as the reason and comes out as the whole message with the path.
            error = CannotWrite(file.first->path, error);
            ok = false;
        }
    }
    if (!ok) {
        DiscardFiles(options);
        return Fail(error);
    }
    DiscardFiles(options);  // what was not written (no route) leaves nothing behind
    if (status == EXIT_UNREACHABLE && (options.script || options.arc)) {
        out += "no script or arc written\n";
    }
    // fputs may only fill the buffer, so the flush shows whether the text really went out, for
    // instance to a full disk. The files are in place by now, and a failure here changes the
    // message and the exit status but not them.
    if (std::fputs(out.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        return Fail(std::string("cannot write standard output: ") + std::strerror(errno));
    }
    return status;
}

// Memory short of what a search or a picture takes: one line, not an abort.
int main(int argc, char** argv) {
    // Only bad_alloc is caught. Errors that the searches foresee come back as text in their
    // results, and other exceptions still end the program.
    try {
        return RouteMain(argc, argv);
    } catch (const std::bad_alloc&) {
        return Fail("out of memory");
    }
}
