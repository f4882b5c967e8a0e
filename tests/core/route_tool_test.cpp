// kestrel-route, run as a user runs it: every route it writes replays
// through the real kestrel-trace to its goal in exactly the frames it
// claims; its errors are one line with status 2; its files are whole or
// absent.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/player/states.h"
#include "lib/pictures/sensitivity_chart.h"
#include "lib/sim/route_search.h"
#include "lib/sim/standing_change.h"
#include "lib/sim/tuning_goal.h"
#include "lib/tuning/tuning_file.h"
#include "tests/core/tool_run.h"

namespace {

namespace fs = std::filesystem;

// Fixture of the tool's tests. GoogleTest builds a new one for each test, so each starts with
// lead.keys in the folder, and the destructor removes the folder with all that the tools wrote
// there.
struct RouteToolTest : testing::Test {
    fs::path dir;
    RouteToolTest() {
        dir = MakeTestFolder("kestrel-route-test");
        // A lead: run right, then stand; 60 frames.
        std::ofstream(dir / "lead.keys") << "50 RIGHT\n10 -\n";
    }
    ~RouteToolTest() override { fs::remove_all(dir); }

    // Runs a tool of the build with args (@DIR: the test's folder).
    ToolRun Run(const std::string& tool, std::string args) {
        // The search starts again from the front after each replacement, so several @DIR in one
        // line are all filled in. The folder's own path must not contain "@DIR", or the loop would
        // never end.
        for (size_t at; (at = args.find("@DIR")) != std::string::npos;) {
            args.replace(at, 4, dir.string());
        }
        // The command is one shell line and args go into it unquoted, so spaces separate
        // arguments; a path in args must hold no blanks or shell characters.
        return RunInFolder(std::string(KESTREL_BUILD_DIR) + "/" + tool + " " + args, dir);
    }

    // Names what the tools left in the folder, skipping out, err and the fixture's lead.keys, so
    // that a test can compare the whole list and notice a stray file.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name != "out" && name != "err" && name != "lead.keys") {
                names.push_back(name);
            }
        }
        // A directory iterator gives entries in no fixed order; sorting lets tests compare with a
        // literal list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// One row of a trace: the fields a goal looks at.
struct TraceRow {
    // Filled from fields 0, 1, 12 and 13 of a trace line. x and y are the player's position, from
    // which Goal works out the foot.
    int64_t frame;
    int32_t state;
    double x, y;
};

// Turns a trace's CSV into rows, in the order of its lines. The replay test uses the index in the
// result as the frame number, so no line may be dropped here. Every line needs at least 14 fields;
// a field that is not a number makes the conversion throw.
std::vector<TraceRow> TraceRows(const std::string& csv) {
    std::vector<TraceRow> rows;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::istringstream fieldStream(line);
        for (std::string field; std::getline(fieldStream, field, ',');) {
            fields.push_back(field);
        }
        rows.push_back({std::stoll(fields[0]), std::stoi(fields[1]), std::stod(fields[12]),
                        std::stod(fields[13])});
    }
    return rows;
}

// The goals of the cases, as the trace's rows show them.
struct Goal {
    // Each of the three conditions is off by default: the tile while column is negative, the box
    // while right is less than left, the state while it is negative. The conditions that are on
    // must all hold. The cases fill the fields by position, so {-1, -1, 0, 0, 511, 250, 4} is a
    // box together with state 4, and the order of the fields must stay.
    int32_t column = -1, row = -1;  // standing, the foot in this tile
    double left = 0, top = 0, right = -1, bottom = -1;
    int32_t state = -1;
    bool Met(const TraceRow& r) const {
        // The foot lies 32 right of and 60 below the position. The start at x 0, y 324 has its
        // foot at 32, 384, which is tile 1,12 after dividing by 32.
        const double footX = r.x + 32, footY = r.y + 60;
        // Being in the tile is not enough: state 0, the stand, is needed too, so a jump or a run
        // through the tile does not meet the goal.
        if (column >= 0 &&
            (r.state != 0 || std::floor(footX / 32) != column || std::floor(footY / 32) != row)) {
            return false;
        }
        // All four edges belong to the box: a foot at exactly 511, 250 is inside 0,0,511,250.
        if (right >= left && (footX < left || footX > right || footY < top || footY > bottom)) {
            return false;
        }
        return state < 0 || r.state == state;
    }
};

struct ReplayCase {
    const char* name;
    const char* args;
    Goal goal;
    // The frame of the lead script from which the search goes on; 0 for a route from the start.
    // The written script holds the lead's frames too, so the trace is longer by this many.
    int64_t fromFrame;
    // With 0 the count is not pinned, and the case checks only that the claim and the replay
    // agree.
    int64_t frames;  // the fewest frames, as found before
};

// Cases that share a goal also pin how options affect it: all keys gain nothing over the usual
// ones to tile 4,12 (34 both times), and asking for the fewest changes costs no frames to tile
// 9,10 (93 both times).
const ReplayCase REPLAY_CASES[] = {
    {"floor", "--to-tile 4,12", {4, 12}, 0, 34},
    {"first_block", "--to-tile 9,10", {9, 10}, 0, 93},
    {"all_keys", "--all-keys --to-tile 4,12", {4, 12}, 0, 34},
    {"high_in_a_jump", "--to-box 0,0,511,250 --to-state JUMP", {-1, -1, 0, 0, 511, 250, 4}, 0, 103},
    {"on_the_ladder", "--to-state LADDER", {-1, -1, 0, 0, -1, -1, 8}, 0, 126},
    {"from_a_script", "--from @DIR/lead.keys --from-frame 55 --to-tile 2,12", {2, 12}, 55, 0},
    {"within_a_window", "--to-tile 8,12 --min-window 3", {8, 12}, 0, 79},
    {"fewest_changes", "--to-tile 9,10 --fewest-changes", {9, 10}, 0, 93},
    {"through_waypoints", "--to-tile 9,10 --via 4,12 --via 2,12", {9, 10}, 0, 0},
};

class RouteReplay : public RouteToolTest, public testing::WithParamInterface<ReplayCase> {};

// Takes the frame count from the tool's "route:" line, then has kestrel-trace play the written
// script and judges the goal on the trace's rows, so the search is checked by another program and
// not by its own word.
TEST_P(RouteReplay, TheWrittenRouteReachesItsGoalInTheFramesClaimed) {
    const ReplayCase& c = GetParam();
    const ToolRun route =
        Run("kestrel-route", std::string(c.args) + " --script @DIR/route.keys --threads 3");
    ASSERT_EQ(route.status, 0) << route.out << route.err;
    EXPECT_EQ(route.err, "");
    std::smatch found;
    // An assertion and not an expectation, as found[1] is read next and has no digits to convert
    // without a match.
    ASSERT_TRUE(std::regex_search(route.out, found, std::regex(R"(route: .* in (\d+) frames)")))
        << route.out;
    const int64_t frames = std::stoll(found[1]);
    if (c.frames > 0) {
        EXPECT_EQ(frames, c.frames);
    }
    const ToolRun trace = Run("kestrel-trace", "@DIR/route.keys");
    ASSERT_EQ(trace.status, 0) << trace.err;
    const std::vector<TraceRow> rows = TraceRows(trace.out);
    // A trace has a row for frame 0 as well, hence the 1: 34 frames from the start give 35 rows.
    // It must stop the test on failure, because the loop below indexes rows by frame.
    ASSERT_EQ(int64_t(rows.size()), c.fromFrame + frames + 1) << "the script's frames";
    EXPECT_TRUE(c.goal.Met(rows.back())) << "the goal at the last frame";
    // A route is only the quickest if no earlier frame meets the goal. The check begins at
    // fromFrame because the lead may have passed through the goal before the search took over.
    for (int64_t f = c.fromFrame; f < c.fromFrame + frames; ++f) {
        EXPECT_FALSE(c.goal.Met(rows[size_t(f)])) << "the goal met before, at frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Goals, RouteReplay, testing::ValuesIn(REPLAY_CASES),
                         [](const testing::TestParamInfo<ReplayCase>& info) {
                             // The name becomes part of the test's name, so each case's must be
                             // unique and made of letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST_F(RouteToolTest, BadInputIsOneLineWithStatusTwo) {
    // A folder with a script's extension: the case that writes to it passes any check of the name
    // and must fail because it is no file.
    fs::create_directories(dir / "folder.keys");
    // Each row is wrong in one way: values outside the stage (its columns end at 15), a box whose
    // right is less than its left, frame 61 of the 60-frame lead, one file named for two outputs,
    // or options that do not go together or lack the one they need.
    const char* const cases[] = {
        "--bogus",
        "stray",
        "--to-tile 16,3",
        "--to-tile 3",
        "--to-tile 3,4,5",
        "--to-box 10,10,5,20",
        "--to-state FLYING",
        "--script @DIR/a.keys",
        "--arc @DIR/a.png --to-state STOP --arc @DIR/b.png",
        "--to-tile 4,12 --script @DIR/a.txt",
        "--to-tile 4,12 --script @DIR/folder.keys",
        "--to-tile 4,12 --script @DIR/same.keys --map-csv @DIR/same.keys",
        "--from @DIR/missing.keys",
        "--from @DIR/lead.keys --from-frame 61",
        "--from-frame 3",
        "--threads 0",
        "--max-frames x",
        "--to-tile",
        "--min-window 2",
        "--to-tile 4,12 --min-window 0",
        "--to-tile 4,12 --min-window 65",
        "--to-tile 4,12 --via 16,2",
        "--to-tile 4,12 --via 2,12 --fewest-changes",
        "--sensitivity --max-frames 5",
        "--sensitivity-csv @DIR/s.txt",
        "--sensitivity-png @DIR/s.csv",
        "--sensitivity-of run.no_such_value",
        "--sensitivity-of ,run",
        "--sensitivity-of run --sensitivity-of jump",
        "--sensitivity-of run --max-frames 5",
        "--tune-for 1,2",
        "--tune-for 1,2:0",
        "--write-tuning @DIR/t.toml",
    };
    for (const char* args : cases) {
        const ToolRun run = Run("kestrel-route", args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_EQ(run.out, "") << args;
        // rfind with position 0 can match only at the front, so this tests for a prefix; the tests
        // below use the same form.
        EXPECT_EQ(run.err.rfind("kestrel-route: ", 0), 0u) << args << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << args << ": " << run.err;
    }
    // Several cases name output files that could have been written. Only the folder made above may
    // be there, so a refused command leaves nothing behind.
    EXPECT_EQ(Listing(), std::vector<std::string>{"folder.keys"});
}

// Short of memory, wherever the search runs out (its table, a level, a
// helper thread's stack, the records of a chunk), the tool says so in one
// line with status 2; with enough it finishes. Never an abort.
TEST_F(RouteToolTest, OutOfMemoryIsOneLineWithStatusTwo) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Skipping returns from the test here, so nothing below runs under these sanitizers.
    GTEST_SKIP() << "the sanitizers reserve more address space than the limits leave";
#endif
    int failures = 0;
    for (const int kilobytes : {60000, 100000, 150000, 200000, 300000}) {
        // Different thread counts and key sets change how much memory is wanted and when, so that
        // the limits cut the search off at different points.
        for (const char* args : {"--threads 2", "--threads 4", "--all-keys --threads 3"}) {
            const std::string what = std::to_string(kilobytes) + " KB, " + args;
            const ToolRun run =
                RunInFolder("ulimit -v " + std::to_string(kilobytes) + "; exec " +
                                std::string(KESTREL_BUILD_DIR) + "/kestrel-route " + args,
                            dir);
            // Which limits suffice depends on the machine, so either status will do for a single
            // run. An abort or a crash gives neither.
            ASSERT_TRUE(run.status == 0 || run.status == 2) << what << ": " << run.err;
            if (run.status == 2) {
                ++failures;
                EXPECT_EQ(run.err.rfind("kestrel-route: out of memory", 0), 0u)
                    << what << ": " << run.err;
                EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << what;
            }
        }
    }
    // Without this the test would pass even if no run ever met its limit.
    EXPECT_GT(failures, 0);  // the smallest limits do run out
}

TEST_F(RouteToolTest, HelpListsTheOptionsOfTheParsersTableAndTheStatuses) {
    const ToolRun help = Run("kestrel-route", "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: kestrel-route [OPTION]...\n", 0), 0u);
    EXPECT_NE(help.out.find("\nExit status: "), std::string::npos);
    // The lambda lets the shared check run the tool with arguments of its own choosing.
    ExpectUsageOptionsKnown(help.out, "kestrel-route",
                            [this](const std::string& args) { return Run("kestrel-route", args); });
}

// The goal states are the state table's: each by its trace name in any
// case, each named on the help's --to-state line and in the error of a bad one.
TEST_F(RouteToolTest, TheGoalStatesAreTheTablesStates) {
    const std::string help = Run("kestrel-route", "--help").out;
    const size_t at = help.find("  --to-state STATE ");
    ASSERT_NE(at, std::string::npos) << help;
    // Only the option's own line is kept, so a state's name elsewhere in the help cannot satisfy
    // the checks below.
    const std::string line = help.substr(at, help.find('\n', at) - at);
    const std::string error = Run("kestrel-route", "--to-state NONE").err;
    for (int32_t i = 0; i < STATE_COUNT; ++i) {
        const std::string name = StateTable[i].traceName;
        std::string lower = name;
        for (char& c : lower) {
            // tolower is undefined for negative values, which a plain char may hold, hence the
            // cast.
            c = char(std::tolower(static_cast<unsigned char>(c)));
        }
        // Compares addresses: the lookup must return the table's own entry, and the right one if
        // two were alike.
        EXPECT_EQ(FindStateNamed(lower), &StateTable[i]) << lower;
        // The space in front keeps a name from being found as the tail of a longer word.
        EXPECT_NE(line.find(" " + name), std::string::npos) << name << " in " << line;
        EXPECT_NE(error.find(name), std::string::npos) << name << " in " << error;
    }
    // Near misses: an empty name, a trailing blank and longer words must not match, so the lookup
    // takes whole names and not prefixes.
    for (const char* notOne : {"", "RUN", "STOP ", "JUMPS", "RUN-LEFT"}) {
        EXPECT_EQ(FindStateNamed(notOne), nullptr) << notOne;
    }
    // The names are put in place of {states}; the mark itself must not reach the user.
    EXPECT_EQ(line.find("{states}"), std::string::npos) << line;
}

TEST_F(RouteToolTest, AnUnreachableGoalGivesItsReasonAndTheNearestStandingPlace) {
    // The foot is never in column 0: at x 0 it is at 32.
    const ToolRun run =
        Run("kestrel-route", "--to-tile 0,2 --max-frames 20 --script @DIR/u.keys --arc @DIR/u.png");
    // Status 1 is a sound question whose answer is no route, apart from 2 for bad input.
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("unreachable: no route to stand on tile 0,2 within 20 frames"),
              std::string::npos)
        << run.out;
    // The bounds follow from the foot's offset of 32: 0 + 32 = 32 and 448 + 32 = 480. Column 0
    // ends at 31, one pixel short.
    EXPECT_NE(run.out.find("why: the foot never gets to column 0: x stays from 0 to 448, so the "
                           "foot stays from 32 to 480\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("nearest standing place: tile 1,12"), std::string::npos) << run.out;
    // Both outputs were asked for, yet without a route neither the script nor the picture is made.
    EXPECT_EQ(Listing(), std::vector<std::string>{});
    // Yet the start stands over tile 0,12, under its hit box's left half.
    const ToolRun start = Run("kestrel-route", "--to-tile 0,12");
    EXPECT_EQ(start.status, 0) << start.out << start.err;
    EXPECT_NE(start.out.find("route: stand on tile 0,12 in 0 frames"), std::string::npos)
        << start.out;
    // The blocks of row 10 leave no room for the hit box under them.
    const ToolRun gap = Run("kestrel-route", "--to-tile 9,12");
    EXPECT_EQ(gap.status, 1) << gap.out << gap.err;
    // The blocks of row 10 end at y 352 and the floor of row 12 begins at 384, which leaves 32
    // pixels for a box of 56.
    EXPECT_NE(gap.out.find("why: the hit box (56 pixels high) does not fit the 32-pixel gap"),
              std::string::npos)
        << gap.out;
    // At x 241 the foot is at 273, in column 8, and column 9 begins at 288: 15 pixels away.
    EXPECT_NE(gap.out.find("nearest standing place: tile 8,12 (x 241, y 324, the foot 15 pixels"),
              std::string::npos)
        << gap.out;
}

TEST_F(RouteToolTest, ARouteNamesTheTricksItUsesBesideItsScript) {
    const ToolRun run = Run("kestrel-route", "--to-tile 8,12 --script @DIR/t.keys");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("tricks:\n  frame 1: a take-off from a stand that lands running"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("  frame 17: a landing with a direction held runs on at counter 8"),
              std::string::npos)
        << run.out;
    // The tricks must be in the script as well, as comment lines, so that the file explains itself
    // without the printed output.
    const std::string script = ReadFile(dir / "t.keys");
    EXPECT_NE(script.find("# trick, frame 17: a landing"), std::string::npos) << script;
}

// Reads only the header. libpng wants the structure zeroed with its version set; after a
// successful start png_image_free must release what it holds, since no pixels are read. On failure
// width and height keep their values.
bool PngSize(const fs::path& path, int& width, int& height) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return false;
    }
    width = int(image.width);
    height = int(image.height);
    png_image_free(&image);
    return true;
}

TEST_F(RouteToolTest, TheMapAndItsCsvGiveTheFewestFramesOfEachTile) {
    const ToolRun run = Run("kestrel-route",
                            "--max-frames 60 --map @DIR/map.png --map-csv @DIR/map.csv "
                            "--to-tile 4,12 --script @DIR/r.keys --arc @DIR/r.png");
    ASSERT_EQ(run.status, 0) << run.err;
    int width = 0, height = 0;
    ASSERT_TRUE(PngSize(dir / "map.png", width, height));
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 960);
    ASSERT_TRUE(PngSize(dir / "r.png", width, height));
    const std::string csv = ReadFile(dir / "map.csv");
    // The header and one line for each of the 16 x 14 tiles, 225 in all, whether the tile is
    // reached or not.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 16 * 14);
    EXPECT_EQ(csv.rfind("column,row,code,frames,x,y,why\n", 0), 0u);
    // The line break in front ties the text to the start of a row; without it, 4,12 would also be
    // found in 14,12.
    EXPECT_NE(csv.find("\n4,12,2,34,"), std::string::npos);
    // Never stood on, each with its reason; within 60 frames the floor
    // beyond column 4 is not reached yet, and no more is proven. Tile 0,12,
    // under the start's hit box though the foot is never in its column, is
    // stood on in 0 frames, as --to-tile 0,12 answers.
    EXPECT_NE(csv.find("\n0,12,2,0,0,324,\n"), std::string::npos);
    EXPECT_NE(csv.find("\n9,12,2,,,,box-does-not-fit\n"), std::string::npos);
    EXPECT_NE(csv.find("\n5,5,10,,,,no-surface\n"), std::string::npos);
    EXPECT_NE(csv.find("\n12,12,2,,,,above-highest-foot\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n1,12,2,0,0,324,\n"), std::string::npos);
    EXPECT_NE(run.out.find("route: stand on tile 4,12 in 34 frames"), std::string::npos);
    // One run wrote all four outputs, and no temporary file is left. The extra parentheses keep
    // the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(Listing(), (std::vector<std::string>{"map.csv", "map.png", "r.keys", "r.png"}));
}

TEST_F(RouteToolTest, TheScriptCarriesEachChangesWindowsAsComments) {
    const ToolRun run = Run("kestrel-route", "--to-tile 4,12 --script @DIR/r.keys");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string script = ReadFile(dir / "r.keys");
    EXPECT_EQ(script.rfind("# kestrel-route: stand on tile 4,12 in 34 frames", 0), 0u) << script;
    EXPECT_NE(script.find("# frame 1, may come in 1"), std::string::npos) << script;
    // Every line of keys of the printed route is a line of the script.
    std::istringstream lines(run.out);
    int routeLines = 0;
    for (std::string line; std::getline(lines, line);) {
        // Lines of keys are indented by two spaces; an indented line that speaks of "frames" is
        // not one of them. The comparison adds 1 or 0.
        routeLines += line.rfind("  ", 0) == 0 && line.find("frames") == std::string::npos;
    }
    // The script has one line more than the route printed: its heading.
    EXPECT_EQ(routeLines, std::count(script.begin(), script.end(), '\n') - 1);
}

}  // namespace

namespace {

// --compare-tuning's report, counted: reachable, unreachable, quicker (the
// most frames), slower (the most).
StandingSummary CountedReport(const std::string& out) {
    // Rebuilds the summary from the printed lines, to be held against the sensitivity's figures. A
    // line such as ": 93 -> 90 frames (-3)" adds one to quicker and raises mostQuicker to at least
    // 3. Lines of no such form are passed over.
    StandingSummary s;
    std::istringstream lines(out);
    std::string line;
    const std::regex moved(R"(: \d+ -> \d+ frames \(([-+])(\d+)\))");
    while (std::getline(lines, line)) {
        std::smatch m;
        if (line.find("became reachable") != std::string::npos) {
            ++s.reachable;
        } else if (line.find("became unreachable") != std::string::npos) {
            ++s.unreachable;
        } else if (std::regex_search(line, m, moved)) {
            // The sign is captured apart from the digits, so the size is positive for both
            // directions and max works for either.
            const int32_t d = std::stoi(m[2]);
            if (m[1] == "-") {
                ++s.quicker;
                s.mostQuicker = std::max(s.mostQuicker, d);
            } else {
                ++s.slower;
                s.mostSlower = std::max(s.mostSlower, d);
            }
        }
    }
    return s;
}

// The fewest frames of each tile under the game's tuning, from --map-csv.
StandingFrames MapFrames(const std::string& csv) {
    // The CSV gives the column first, while the array is indexed by row and then column. A tile
    // without frames keeps the value that StandingFrames starts with, which must agree with the -1
    // that Apply writes for an unreachable tile.
    StandingFrames frames;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream fieldStream(line);
        for (std::string field; std::getline(fieldStream, field, ',');) {
            fields.push_back(field);
        }
        if (fields.size() > 3 && !fields[3].empty()) {
            frames.frames[std::stoi(fields[1])][std::stoi(fields[0])] = std::stoi(fields[3]);
        }
    }
    return frames;
}

// before moved as --compare-tuning's report says, tile by tile.
StandingFrames Apply(StandingFrames frames, const std::string& report) {
    const std::regex line(
        R"(column (\d+), row (\d+): (?:became reachable, (\d+) frames|became unreachable|\d+ -> (\d+) frames))");
    for (std::sregex_iterator m(report.begin(), report.end(), line), end; m != end; ++m) {
        const std::smatch& found = *m;
        // Group 3 is the count of a tile that became reachable, group 4 the new count of one that
        // moved. If neither matched, the tile became unreachable: "column 9, row 10: became
        // unreachable" sets frames[10][9] to -1.
        const std::string after = found[3].matched   ? found[3].str()
                                  : found[4].matched ? found[4].str()
                                                     : std::string("-1");
        frames.frames[std::stoi(found[2])][std::stoi(found[1])] = std::stoi(after);
    }
    return frames;
}

// Reads a whole picture as one word per pixel, rows packed from the top, so pixel x, y is at y *
// width + x. Finishing the read also frees libpng's state, so no separate free is needed.
bool PngPixels(const fs::path& path, std::vector<uint32_t>& pixels, int& width) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return false;
    }
    image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB words on a little-endian machine
    pixels.assign(size_t(image.width) * image.height, 0);
    width = int(image.width);
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

}  // namespace

// The sensitivity of run.fast_step, as the tool prints it, writes it as CSV
// and draws it, is what --compare-tuning says of a file with that one step:
// the counts, and the colour of every tile's cell from its frames before
// and after.
TEST_F(RouteToolTest, TheSensitivityRowsOfFastStepAreTheComparisonOfTheSameChange) {
    const ToolRun sensitivity = Run("kestrel-route",
                                    "--sensitivity-of run.fast_step --sensitivity-csv @DIR/s.csv "
                                    "--sensitivity-png @DIR/s.png --threads 3");
    ASSERT_EQ(sensitivity.status, 0) << sensitivity.err;
    const std::string csv = ReadFile(dir / "s.csv");
    // The header and two rows, one for each direction of the step.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3) << csv;
    std::vector<uint32_t> pixels;
    int width = 0;
    ASSERT_TRUE(PngPixels(dir / "s.png", pixels, width));
    size_t line = 0;  // the chart's lines; both steps change tiles, so neither is folded
    for (const TuningStep& step : TuningSteps(DEFAULT_TUNING)) {
        if (step.key != "run.fast_step") {
            continue;
        }
        SCOPED_TRACE(step.delta);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the tool opens it.
        std::ofstream(dir / "step.toml") << TuningFileText(step.tuning);
        const ToolRun compared = Run(
            "kestrel-route", "--compare-tuning @DIR/step.toml --map-csv @DIR/own.csv --threads 3");
        ASSERT_EQ(compared.status, 0) << compared.err;
        const StandingSummary tool = CountedReport(compared.out);
        const JumpFigures jumps = MeasureJumps(step.tuning);
        char row[128];
        // The row has a line break at both ends, so the search matches a whole line and no longer
        // one. %+d writes the plus sign that the CSV carries.
        std::snprintf(row, sizeof(row), "\nrun.fast_step,%+d,%d,%d,%d,%d,%d,%d,%d,%d\n", step.delta,
                      tool.reachable, tool.unreachable, tool.quicker, tool.mostQuicker, tool.slower,
                      tool.mostSlower, jumps.apex, jumps.runJump);
        EXPECT_NE(csv.find(row), std::string::npos) << row << csv;
        // The printed table pads its columns, so any run of spaces is accepted between them; the
        // plus of +1 and the parentheses are escaped as they are part of the text.
        const std::regex text(
            "run\\.fast_step +" + std::string(step.delta > 0 ? "\\+1" : "-1") + " +" +
            std::to_string(tool.reachable) + " +" + std::to_string(tool.unreachable) + " +" +
            std::to_string(tool.quicker) + " \\(" + std::to_string(tool.mostQuicker) + "\\) +" +
            std::to_string(tool.slower) + " \\(" + std::to_string(tool.mostSlower) + "\\) ");
        EXPECT_TRUE(std::regex_search(sensitivity.out, text)) << sensitivity.out;

        const StandingFrames before = MapFrames(ReadFile(dir / "own.csv"));
        const StandingFrames after = Apply(before, compared.out);
        int32_t changed = 0;
        for (int32_t r = 0; r < STAGE_ROWS; ++r) {
            for (int32_t c = 0; c < STAGE_COLUMNS; ++c) {
                const int32_t b = before.frames[r][c], a = after.frames[r][c];
                changed += a != b;
                int32_t x = 0, y = 0;
                // The centre of the cell is sampled, away from its borders. The colour expected
                // there comes from the frames that the comparison gives, independent of the
                // chart's own data.
                SensitivityCellCentre(line, r, c, x, y);
                ASSERT_LT(size_t(y) * size_t(width) + size_t(x), pixels.size());
                EXPECT_EQ(pixels[size_t(y) * size_t(width) + size_t(x)],
                          SensitivityCellColour(b, a))
                    << "column " << c << ", row " << r << ": " << b << " -> " << a;
            }
        }
        // Ties the two readings of the report together: a changed line that only CountedReport or
        // only Apply understood would make the sums differ.
        EXPECT_EQ(changed, tool.reachable + tool.unreachable + tool.quicker + tool.slower);
        EXPECT_GT(changed, 0);
        // Moves on only after a step of this key, so it counts the chart's lines and not all
        // tuning steps.
        ++line;
    }
    EXPECT_EQ(line, 2u) << "one step up and one down";
}

// The tuning --tune-for writes reaches the tile in the frames asked, moved by
// exactly the values it names, and the route under it replays there.
TEST_F(RouteToolTest, TheTuningTuneForWritesReachesTheGoalWhenReplayed) {
    const ToolRun tuned =
        Run("kestrel-route", "--tune-for 1,2:170 --write-tuning @DIR/tuned.toml --threads 3");
    ASSERT_EQ(tuned.status, 0) << tuned.out << tuned.err;
    std::smatch found;
    // Captures the key and the step of 1 up or down that the tool names, to be compared with what
    // the file really holds.
    ASSERT_TRUE(std::regex_search(tuned.out, found,
                                  std::regex(R"(within 170 frames: ([a-z_.\[\]0-9]+) ([-+]1) \()")))
        << tuned.out;
    Tuning tuning;
    std::string error;
    ASSERT_TRUE(LoadTuningFile((dir / "tuned.toml").string(), tuning, error)) << error;
    const std::vector<TuningChange> changes = TuningChanges(DEFAULT_TUNING, tuning);
    // Exactly one value may differ from the defaults, so the file changes nothing that the output
    // does not mention. It also guards changes[0].
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].key, found[1].str());
    // The values are kept as text; their difference must be the printed step, sign included.
    EXPECT_EQ(std::stoi(changes[0].after) - std::stoi(changes[0].before), std::stoi(found[2]));

    const ToolRun route = Run("kestrel-route",
                              "--tuning @DIR/tuned.toml --to-tile 1,2 --script "
                              "@DIR/tuned.keys --threads 3");
    ASSERT_EQ(route.status, 0) << route.err;
    // The trace needs the same tuning file as the search, or the keys would play out under other
    // numbers.
    const ToolRun trace = Run("kestrel-trace", "--tuning @DIR/tuned.toml @DIR/tuned.keys");
    ASSERT_EQ(trace.status, 0) << trace.err;
    const std::vector<TraceRow> rows = TraceRows(trace.out);
    // Row 0 is the start, so the frames are one fewer than the rows. The goal was within 170
    // frames, so a quicker route is fine.
    EXPECT_LE(int64_t(rows.size()) - 1, 170);
    EXPECT_TRUE((Goal{1, 2}).Met(rows.back()));
}
