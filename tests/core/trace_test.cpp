// The trace tool, run as a user runs it: script in, CSV out, frames as PNG.
#include <fcntl.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/frame/frame_sequence.h"
#include "game/gfx/display.h"
#include "game/player/player.h"
#include "game/player/sheet_cells.h"
#include "game/player/states.h"
#include "lib/keys/key_script.h"
#include "lib/pictures/path_marks.h"
#include "lib/sim/reach.h"
#include "test_support.h"
#include "tests/core/tool_run.h"

namespace {

namespace fs = std::filesystem;

using TraceRun = ToolRun;

// The built kestrel-trace program is run as a separate process, and its exit status, CSV, error
// text, pictures and leftover files are checked. Run puts the script in the test's own folder and
// goes through a shell; Rows splits the CSV, and Listing shows what the run left behind. For
// expected values RunCore plays the same script through the core inside the test, and its records
// are compared with rows, PNG pixels and GIF frames. Tests that need a signal at a certain moment
// fork and exec the program themselves, using a pipe to know how far it has come.
struct TraceTest : testing::Test {
    fs::path dir;
    TraceTest() { dir = MakeTestFolder("kestrel-trace-test"); }
    ~TraceTest() override { fs::remove_all(dir); }

    // Runs kestrel-trace with args (@DIR stands for the test's folder), the
    // script on standard input, standard output to stdoutPath or a file,
    // after the shell commands in setUp (such as a ulimit).
    TraceRun Run(std::string args, const std::string& script, std::string stdoutPath = "",
                 const std::string& setUp = "") {
        // Each round replaces one @DIR, until none is found; this ends because the folder's own
        // path does not contain that text. The arguments then pass through the shell, so quotes in
        // them are the shell's: '' reaches the program as an empty argument.
        for (size_t at; (at = args.find("@DIR")) != std::string::npos;) {
            args.replace(at, 4, dir.string());
        }
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before the program opens it. It is written by length, which keeps a NUL byte
        // inside a script.
        std::ofstream(dir / "script.txt", std::ios::binary) << script;
        // From the test's folder, so relative paths land in it.
        return RunInFolder("cd '" + dir.string() + "' && " + setUp +
                               std::string(KESTREL_BUILD_DIR) + "/kestrel-trace " + args + " < " +
                               (dir / "script.txt").string(),
                           dir, stdoutPath);
    }

    // The names in the test's folder, so a run can be seen to leave nothing
    // behind.
    std::set<std::string> Listing() const {
        // Leaves out the three files that Run itself makes. Links and pipes are listed like files,
        // but only by name, so a test that cares about the contents must read them as well.
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name != "out" && name != "err" && name != "script.txt") {
                names.insert(name);
            }
        }
        return names;
    }
};

// Splits a trace into fields with no quoting. Row 0 is the header and row 1 is frame 0, the state
// before any key, so frame n is at index n + 1 throughout these tests.
std::vector<std::vector<std::string>> Rows(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(csv);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::istringstream fieldStream(line);
        std::string field;
        while (std::getline(fieldStream, field, ',')) {
            fields.push_back(field);
        }
        rows.push_back(fields);
    }
    return rows;
}

// Zero-based positions in a row, in the order of the header line. The x column is 12, just before
// COLUMN_Y.
constexpr int COLUMN_STATE = 1, COLUMN_COUNTER = 4, COLUMN_Y = 13, COLUMN_CELL_X = 14,
              COLUMN_SOUND = 16;

TEST_F(TraceTest, FullJumpRowsMatchTheJumpTable) {
    const TraceRun run = Run("", "42 X\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto rows = Rows(run.out);
    // The header, frame 0 and 42 played frames make 44 rows.
    ASSERT_EQ(rows.size(), 44u);
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
              "frame,state,prevState,facing,counter,running,jumpLatch,jumpPhase,jumpStart,"
              "fullRiseDone,hopIndex,hopReset,x,y,cellX,cellY,sound");
    // Frame 0 is the state before any key has been applied: standing at x 0 and y 324, with the
    // jump latch at 2, which the help calls ARMED.
    const std::vector<std::string> start = {"0", "0", "0", "0", "0",   "0",  "2", "5", "1",
                                            "0", "0", "1", "0", "324", "64", "0", "0"};
    EXPECT_EQ(rows[1], start);
    for (int frame = 1; frame <= 42; ++frame) {
        // Two offsets meet here: the row is one further on because of the header, while
        // FULL_JUMP_Y starts at frame 1. Frame 20 is rows[21] and FULL_JUMP_Y[19], which is 217.
        const auto& row = rows[frame + 1];
        ASSERT_EQ(row.size(), 17u);
        EXPECT_EQ(row[0], std::to_string(frame));
        EXPECT_EQ(row[COLUMN_Y], std::to_string(int(FULL_JUMP_Y[frame - 1]))) << "frame " << frame;
        // The sound column is set in a single frame of the jump, the last one, when the character
        // stands again.
        EXPECT_EQ(row[COLUMN_SOUND], frame == 42 ? "1" : "0") << "frame " << frame;
    }
    EXPECT_EQ(rows[40][COLUMN_COUNTER], "20");  // frame 39: touch-down
    EXPECT_EQ(rows[43][COLUMN_STATE], "0");
}

TEST_F(TraceTest, LadderClimbTakes129FramesWith18CellChanges) {
    // Run to the row-10 blocks, jump onto them, run on and drop beside the
    // ladder, then climb.
    const TraceRun run = Run("", "90 RIGHT\n20 RIGHT X\n30 RIGHT\n60 -\nUP\n140 UP\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto rows = Rows(run.out);
    // The lines before the single UP last 90 + 20 + 30 + 60 = 200 frames, so the climb is entered
    // in frame 201. A change to the approach in the script has to be carried over to this number.
    const int entry = 201;
    ASSERT_EQ(rows[entry + 1][COLUMN_STATE], "8");
    EXPECT_EQ(rows[entry + 1][COLUMN_Y], "324");
    int changes = 0;
    // These are the 128 frames after the entry, each two units higher than the last: frame 202 is
    // at 322 and frame 329 at 68. The next frame, 330, ends the climb and puts the character at
    // 36, so it is checked apart from the loop.
    for (int frame = entry + 1; frame < entry + 129; ++frame) {
        ASSERT_EQ(rows[frame + 1][COLUMN_STATE], "8") << frame;
        EXPECT_EQ(std::stoi(rows[frame + 1][COLUMN_Y]), 324 - 2 * (frame - entry)) << frame;
        // Compares this frame's cell with the one before, which is rows[frame] because of the
        // header. The comparison adds 1 for a change and 0 otherwise.
        changes += rows[frame + 1][COLUMN_CELL_X] != rows[frame][COLUMN_CELL_X];
    }
    EXPECT_EQ(changes, 18);
    EXPECT_EQ(rows[entry + 129 + 1][COLUMN_STATE], "0");
    EXPECT_EQ(rows[entry + 129 + 1][COLUMN_Y], "36");
}

TEST_F(TraceTest, ScriptCommentsCountsAndCaseAreOneFormat) {
    const TraceRun compact = Run("", "# a jump to the right\n\n3 x right  # held\nLeft\n-\n   \n");
    const TraceRun spelled = Run("", "X RIGHT\nX RIGHT\nX RIGHT\nLEFT\n-\n");
    ASSERT_EQ(compact.status, 0) << compact.err;
    EXPECT_EQ(compact.out, spelled.out);
    // The comment and blank lines play no frame. Three frames of X and RIGHT, one of LEFT and one
    // with no key make 5, and the header and frame 0 bring the rows to 7.
    EXPECT_EQ(Rows(compact.out).size(), 7u);
}

TEST_F(TraceTest, ReadsTheScriptFromAFile) {
    std::ofstream(dir / "jump.txt") << "5 X\n";
    // The script on standard input is empty here, so equal traces show that the named file was
    // played.
    const TraceRun fromFile = Run((dir / "jump.txt").string(), "");
    const TraceRun fromStdin = Run("", "5 X\n");
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_EQ(fromFile.out, fromStdin.out);
}

// One run that must be refused. message is a part of the expected error line and may hold @DIR
// once. script is a std::string because one case has a NUL byte in the middle, where a plain C
// string would end.
struct BadInput {
    const char* name;
    std::string args;
    std::string script;
    std::string message;
};

// TraceTest already derives from testing::Test, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second testing::Test base.
class TraceErrors : public TraceTest, public testing::WithParamInterface<BadInput> {};

TEST_P(TraceErrors, OneLineOnStderrNothingOnStdoutStatus2) {
    const BadInput& c = GetParam();
    // What is there already: a folder, a file its owner made read-only, a
    // file and a link to it.
    fs::create_directories(dir / "folder.png");
    std::ofstream(dir / "readonly.png") << "old";
    // Replaces the permissions with exactly 0440, the mode that the read-only case expects to see
    // in its message.
    fs::permissions(dir / "readonly.png", fs::perms::owner_read | fs::perms::group_read);
    std::ofstream(dir / "old.png") << "old";
    // A relative link target is looked up from the link's own folder, so link.png and old.png name
    // the same file. The case of two pictures through a link depends on that.
    fs::create_symlink("old.png", dir / "link.png");
    const TraceRun run = Run(c.args, c.script);
    std::string message = c.message;
    if (const size_t at = message.find("@DIR"); at != std::string::npos) {
        message.replace(at, 4, dir.string());
    }
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    // The first newline is also the last byte, so the message is exactly one line. The check above
    // has already shown that the text is not empty.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(run.err.rfind("kestrel-trace: ", 0), 0u) << run.err;
    // No control byte of the input reaches the terminal.
    for (size_t i = 0; i + 1 < run.err.size(); ++i) {
        // The cast keeps bytes from 0x80 up from counting as negative where char is signed. The
        // loop stops before the closing newline, the one control byte allowed.
        EXPECT_GE(static_cast<unsigned char>(run.err[i]), 0x20) << "byte " << i << ": " << run.err;
    }
    // Nothing was left in the folder: no picture, no temporary file, and
    // what was there is as it was.
    EXPECT_EQ(Listing(),
              (std::set<std::string>{"folder.png", "link.png", "old.png", "readonly.png"}));
    // The listing compares only names, so the contents are read as well to show that neither file
    // was rewritten.
    EXPECT_EQ(ReadFile(dir / "readonly.png"), "old");
    EXPECT_EQ(ReadFile(dir / "old.png"), "old");
}

// Several numbers sit one step past a limit. Frames 0 to 200000 in steps of 2 are 100001 pictures,
// one more than the 100000 allowed, and a step of 39322 is one above the longest that a GIF delay
// can hold. The NUL case gives its length of 4, since the literal would otherwise end after the L.
// /dev/zero never sends a newline, so the limit on the length of a line is what ends the reading.
INSTANTIATE_TEST_SUITE_P(
    Cases, TraceErrors,
    testing::Values(
        BadInput{"UnknownKey", "", "X\n- \nQ\n", "line 3: unknown key 'Q'"},
        BadInput{"ZeroCount", "", "0 X\n", "line 1: bad count '0'"},
        BadInput{"CountWithLetters", "", "\n12a X\n", "line 2: bad count '12a'"},
        BadInput{"HugeCount", "", "99999999999999999999 X\n", "line 1: bad count"},
        BadInput{"DashWithKeys", "", "- X\n", "line 1: '-'"},
        BadInput{"ShotBeyondScript", "--shot 4:@DIR/a.png", "3 X\n", "--shot 4"},
        BadInput{"ShotZero", "--shot 0:@DIR/a.png", "3 X\n", "--shot '0:"},
        BadInput{"UnreadableScript", "@DIR/missing.txt", "", "missing.txt"},
        BadInput{"UnwritablePng", "--shot 1:@DIR/no/such/dir/a.png", "3 X\n", "/no/such/dir/a.png"},
        BadInput{"UnknownOption", "--fast", "X\n", "unknown option '--fast'"},
        BadInput{"NulInKey", "", std::string("L\0X\n", 4), "unknown key 'L\\x00X'"},
        BadInput{"EscapeInKey", "", "\033[7mQ\n", "unknown key '\\x1b[7mQ'"},
        BadInput{"NegativeCount", "", "-3 X\n", "line 1: bad count '-3'"},
        BadInput{"FolderAsScript", "@DIR", "", "'@DIR': it is a folder"},
        BadInput{"ShotNotPng", "--shot 3:@DIR/a.jpg", "5 X\n", "must end in .png"},
        BadInput{"AnimNotGif", "--anim 1:3:@DIR/a.png", "5 X\n", "must end in .gif"},
        BadInput{"ShotOntoAFolder", "--shot 1:@DIR/folder.png", "5 X\n",
                 "folder.png': it exists and is not a regular file"},
        BadInput{"SamePictureTwice", "--shot 1:@DIR/a.png --reach 2:@DIR/a.png", "5 X\n",
                 "given for two pictures"},
        BadInput{"SamePictureDotSlash", "--shot 1:a.png --shot 3:./a.png", "5 X\n",
                 "'./a.png' is given for two pictures"},
        BadInput{"SamePictureDotDot", "--shot 1:a.png --shot 3:folder.png/../a.png", "5 X\n",
                 "'folder.png/../a.png' is given for two pictures"},
        BadInput{"SamePictureAbsolute",
                 "--shot 1:a.png --anim 1:3:@DIR/a.gif "
                 "--reach 2:@DIR/a.png",
                 "5 X\n", "/a.png' is given for two pictures"},
        BadInput{"SamePictureThroughALink", "--shot 1:old.png --shot 2:link.png", "5 X\n",
                 "'link.png' is given for two pictures"},
        BadInput{"EndlessScript", "/dev/zero", "",
                 "script '/dev/zero', line 1: longer than 4096 bytes"},
        BadInput{"LongLine", "", "X\n# " + std::string(5000, '-') + "\n",
                 "line 2: longer than 4096 bytes"},
        BadInput{"ShotOverAReadOnlyFile", "--shot 1:readonly.png", "5 X\n",
                 "cannot write 'readonly.png': it is read-only (mode 0440)"},
        BadInput{"ReachBeyondScript", "--reach 6:@DIR/r.png", "5 X\n", "--reach 6"},
        BadInput{"AnimBackwards", "--anim 4:2:@DIR/a.gif", "5 X\n", "bad --anim"},
        BadInput{"AnimBeyondScript", "--anim 2:9:@DIR/a.gif", "5 X\n", "--anim 9"},
        BadInput{"ArcEveryAlone", "--arc-every 5", "5 X\n", "--arc-every needs --arc"},
        BadInput{"MissingExpected", "--expect @DIR/none.csv", "5 X\n", "none.csv"},
        BadInput{"ExpectedIsAFolder", "--expect @DIR", "5 X\n", "it is a folder"},
        BadInput{"EmptyScriptPath", "''", "5 X\n", "empty path for the script"},
        BadInput{"EmptyExpectedPath", "--expect ''", "5 X\n", "empty path for --expect"},
        BadInput{"EndlessExpected", "--expect /dev/zero", "5 X\n",
                 "--expect '/dev/zero', line 1: longer than 4096 bytes"},
        BadInput{"UnreadableExpected", "--expect /proc/self/mem", "5 X\n",
                 "cannot read '/proc/self/mem' at line 1"},
        BadInput{"AnimPastTheMostFrames", "--anim 0:200000:a.gif --anim-every 2", "200000 X\n",
                 "--anim keeps at most 100000 frames"},
        BadInput{"AnimDelayPastAGifs", "--anim 0:3:a.gif --anim-every 39322", "5 X\n",
                 "bad --anim-every '39322'"}),
    [](const testing::TestParamInfo<BadInput>& info) { return info.param.name; });

TEST_F(TraceTest, AFailedShotLeavesNoPictureBehind) {
    // Frame 1 can be written and frame 2 cannot, as its folder does not exist. The first picture
    // must not appear either: the pictures of a run are kept together or not at all.
    const TraceRun run = Run("--shot 1:" + (dir / "first.png").string() +
                                 " --shot 2:" + (dir / "no/such/dir/second.png").string(),
                             "3 X\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_FALSE(fs::exists(dir / "first.png"));
}

TEST_F(TraceTest, HelpNamesEveryColumnAndCode) {
    const TraceRun run = Run("--help", "");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.err.empty());
    std::vector<std::string> wanted = {"usage: kestrel-trace [OPTION]... [SCRIPT]",
                                       "H L K J X LEFT RIGHT UP DOWN",
                                       "STOP 0, RUN_RIGHT 2, RUN_LEFT 3, JUMP 4, LADDER 8",
                                       "RIGHT 0, LEFT 1",
                                       "RISE 5, FALL 6, LAND 7",
                                       "USED 1",
                                       "ARMED 2",
                                       "cellX, cellY"};
    // Every column of the header is explained, each at the start of a line.
    for (const char* column :
         {"frame", "state", "prevState", "facing", "counter", "running", "jumpLatch", "jumpPhase",
          "jumpStart", "fullRiseDone", "hopIndex", "hopReset", "x, y", "cellX, cellY", "sound"}) {
        // The line start and two spaces in front, and the space behind, make the match exact:
        // looking for "state" is not satisfied by the line of prevState.
        wanted.push_back(std::string("\n  ") + column + " ");
    }
    for (const std::string& text : wanted) {
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
    }
}

TEST_F(TraceTest, HelpListsTheOptionsOfTheParsersTable) {
    const TraceRun help = Run("--help", "");
    ASSERT_EQ(help.status, 0);
    // The script is valid, so the misused option is the only reason for the status 2 that the
    // helper expects.
    ExpectUsageOptionsKnown(help.out, "kestrel-trace",
                            [this](const std::string& args) { return Run(args, "5 X\n"); });
}

// The help's codes come from the state table and the sheet's cells: every
// row is there, under its trace name.
TEST_F(TraceTest, HelpNamesEveryStateAndCellOfTheTables) {
    const TraceRun run = Run("--help", "");
    ASSERT_EQ(run.status, 0);
    const size_t stateLine = run.out.find("\n  state         ");
    ASSERT_NE(stateLine, std::string::npos);
    // Only the text between the state and prevState lines is searched. Names such as JUMP may
    // occur elsewhere in the help, and finding them there would prove nothing about the list of
    // states.
    const std::string states = run.out.substr(stateLine, run.out.find("\n  prevState") - stateLine);
    for (int32_t i = 0; i < STATE_COUNT; ++i) {
        const std::string code =
            std::string(StateTable[i].traceName) + " " + std::to_string(StateTable[i].value);
        EXPECT_NE(states.find(code), std::string::npos) << code;
    }
    for (int32_t f = 0; f < FRAME_COUNT; ++f) {
        // A numbered series is written "RUN_RIGHT_1 to _3".
        const std::string name = FrameTable[f].traceName;
        // Swaps the last character for a 1, so RUN_RIGHT_3 becomes "RUN_RIGHT_1 to _". This works
        // for one-digit series; a name such as CLIMB_A gives a text that the help need not have,
        // and is then found by its full name.
        const std::string first = name.substr(0, name.size() - 1) + "1 to _";
        EXPECT_TRUE(run.out.find(name) != std::string::npos ||
                    run.out.find(first) != std::string::npos)
            << name;
    }
}

TEST_F(TraceTest, NamesWriteTheCodesOfTheHelp) {
    // Runs right, jumps, lands, turns left and stops, so that nearly every code turns up in the
    // rows. No ladder is climbed, which is why LADDER and the climbing cells are missing from the
    // names required at the end.
    const std::string script = "30 RIGHT\n20 RIGHT X\n25 RIGHT\n30 LEFT\n40 -\n";
    const TraceRun numbers = Run("", script);
    const TraceRun names = Run("--names", script);
    ASSERT_EQ(names.status, 0) << names.err;
    const auto a = Rows(numbers.out), b = Rows(names.out);
    ASSERT_EQ(a.size(), b.size());
    const std::map<std::string, std::string> state = {
        {"STOP", "0"}, {"RUN_RIGHT", "2"}, {"RUN_LEFT", "3"}, {"JUMP", "4"}, {"LADDER", "8"}};
    // The outer key is a column of the trace: 1 state, 2 prevState, 3 facing, 6 jumpLatch, 7
    // jumpPhase. Each inner map turns a written name back into its number, so one name may mean
    // different things in different columns, as RIGHT and RUN_RIGHT do not share a map.
    const std::map<int, std::map<std::string, std::string>> codes = {
        {1, state},
        {2, state},
        {3, {{"RIGHT", "0"}, {"LEFT", "1"}}},
        {6, {{"USED", "1"}, {"ARMED", "2"}}},
        {7, {{"RISE", "5"}, {"FALL", "6"}, {"LAND", "7"}}}};
    std::set<std::string> seen;
    for (size_t r = 1; r < a.size(); ++r) {
        for (size_t c = 0; c < a[r].size(); ++c) {
            if (codes.count(int(c)) != 0) {
                ASSERT_EQ(codes.at(int(c)).count(b[r][c]), 1u) << r << ":" << c << " " << b[r][c];
                EXPECT_EQ(codes.at(int(c)).at(b[r][c]), a[r][c]) << r << ":" << c;
                seen.insert(b[r][c]);
            } else if (int(c) == COLUMN_CELL_X) {
                // The frame's name, whose cell is the row's cellX and cellY.
                bool found = false;
                // The order must be that of FrameTable, because f indexes both, and there must be
                // an entry for each of its rows.
                const char* const frames[] = {"STAND_RIGHT", "RUN_RIGHT_1", "RUN_RIGHT_2",
                                              "RUN_RIGHT_3", "STAND_LEFT",  "RUN_LEFT_1",
                                              "RUN_LEFT_2",  "RUN_LEFT_3",  "JUMP_RIGHT",
                                              "JUMP_LEFT",   "CLIMB_A",     "CLIMB_B"};
                for (int f = 0; f < FRAME_COUNT; ++f) {
                    if (b[r][c] == frames[f]) {
                        found = true;
                        EXPECT_EQ(a[r][c], std::to_string(FrameTable[f].cellX));
                        // Only the cellX column carries a name. cellY stays a number in both
                        // traces and is compared again as an ordinary column in the next round.
                        EXPECT_EQ(a[r][c + 1], std::to_string(FrameTable[f].cellY));
                    }
                }
                EXPECT_TRUE(found) << b[r][c];
                seen.insert(b[r][c]);
            } else {
                // Columns without codes must be the same text in both traces.
                EXPECT_EQ(a[r][c], b[r][c]) << r << ":" << c;
            }
        }
    }
    // Without this the comparison could pass on a run in which hardly any code occurred.
    for (const char* name : {"STOP", "RUN_RIGHT", "RUN_LEFT", "JUMP", "LEFT", "RIGHT", "USED",
                             "ARMED", "RISE", "FALL", "LAND", "JUMP_RIGHT", "RUN_LEFT_1"}) {
        EXPECT_EQ(seen.count(name), 1u) << name;
    }
}

// ---------------------------------------------------------------------------
// Output that fails, and what it must not harm
// ---------------------------------------------------------------------------

TEST_F(TraceTest, AFullStandardOutputIsStatus2AndOneLine) {
    // At once, and after many rows have gone out.
    // The line says which frame the run stopped after.
    const struct {
        const char* script;
        const char* after;
    } cases[] = {{"5 L\n", "(after frame 5)\n"}, {"200000 L\n", "(after frame "}};
    // /dev/full refuses every write for lack of space. Five rows are few enough that the failure
    // is told after the last frame, so its number is known; with 200000 rows it comes at some
    // earlier frame, and only the start of the text is compared.
    for (const auto& c : cases) {
        const TraceRun run = Run("", c.script, "/dev/full");
        EXPECT_EQ(run.status, 2) << c.script;
        EXPECT_EQ(run.err.rfind("kestrel-trace: cannot write standard output: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.after), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    }
}

TEST_F(TraceTest, APictureThatCannotBeWrittenWholeSaysWhyInTheSystemsWords) {
    // Files may not grow past 4 KB: the first picture of either kind fails.
    for (const char* picture : {"--shot 2:a.png", "--anim 0:20:a.gif"}) {
        // The limit counts blocks of 512 bytes, so 8 of them are 4096. Passing it normally raises
        // SIGXFSZ, which would kill the program; ignored in the shell, it stays ignored after the
        // exec, and the write fails with an error instead. The thirty short rows of the trace stay
        // below the limit, so the picture is what fails.
        const TraceRun run = Run(picture, "30 L\n", "", "ulimit -f 8 && trap '' XFSZ && ");
        EXPECT_EQ(run.status, 2) << picture;
        EXPECT_EQ(run.err.find("kestrel-trace: cannot write 'a."), 0u) << run.err;
        EXPECT_NE(run.err.find("': File too large (after frame "), std::string::npos) << run.err;
        // A picture cut short must not stay behind, under its own name or a temporary one.
        EXPECT_TRUE(Listing().empty()) << picture;
    }
}

TEST_F(TraceTest, APictureOverAnythingButAFileIsRefusedAndLeftAlone) {
    // A pipe stands in for a device node: not a regular file, and not ours.
    for (const char* name : {"n", "n.png"}) {
        ASSERT_EQ(mkfifo((dir / name).c_str(), 0600), 0);
        const TraceRun run = Run(std::string("--shot 1:@DIR/") + name, "5 L\n");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        // lstat looks at the entry itself, so a pipe that had been replaced by a picture would be
        // seen here.
        struct stat info = {};
        ASSERT_EQ(lstat((dir / name).c_str(), &info), 0) << name << " was removed";
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
        // With the pipe gone, anything still listed was left by the run. It also clears the folder
        // for the next name.
        fs::remove(dir / name);
        EXPECT_TRUE(Listing().empty());
    }
}

TEST_F(TraceTest, AFailedRunKeepsTheOldPicturesAndLeavesNoTemporaryFile) {
    std::ofstream(dir / "keep.png") << "old";
    // Three pictures at different stages: one over an existing file, one for a frame that is far
    // off, and an animation that is complete after frame 3. None of them may reach its final name
    // once the output fails.
    const TraceRun run =
        Run("--shot 1:@DIR/keep.png --shot 150000:@DIR/new.png "
            "--anim 1:3:@DIR/a.gif",
            "200000 L\n", "/dev/full");
    EXPECT_EQ(run.status, 2);
    // It failed midway, after the first shot and the animation were made.
    EXPECT_NE(run.err.find("cannot write standard output"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(dir / "keep.png"), "old");
    EXPECT_EQ(Listing(), std::set<std::string>{"keep.png"});
}

TEST_F(TraceTest, ASuccessfulRunReplacesTheFileALinkNames) {
    std::ofstream(dir / "real.png") << "old";
    fs::create_symlink(dir / "real.png", dir / "link.png");
    const TraceRun run = Run("--shot 2:@DIR/link.png", "5 L\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
    // A PNG file starts with one byte that is not text, followed by the letters PNG, so bytes 1 to
    // 3 tell that the old contents were replaced.
    EXPECT_EQ(ReadFile(dir / "real.png").substr(1, 3), "PNG");
    EXPECT_EQ(Listing(), (std::set<std::string>{"link.png", "real.png"}));
}

TEST_F(TraceTest, AnInterruptAfterTheLastFrameCommitsNoPicture) {
    // The stored trace comes through a pipe that this test feeds: the run
    // waits on it with its stop signals in place, so the interrupt comes
    // after them and before the pictures are committed, whatever the pace.
    const std::string trace = Run("", "").out;  // the header and frame 0
    // The pipe is made after the plain run above, which supplies the trace to be sent through it
    // later.
    ASSERT_EQ(mkfifo((dir / "expected.csv").c_str(), 0600), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int nothing = open("/dev/null", O_RDWR);
        dup2(nothing, STDIN_FILENO);
        // Standard input from /dev/null is an empty script, so the program plays no frames and its
        // trace is the header and frame 0, the same as the text recorded above.
        dup2(nothing, STDOUT_FILENO);
        dup2(open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
        const std::string tool = std::string(KESTREL_BUILD_DIR) + "/kestrel-trace";
        const std::string arc = (dir / "arc.png").string();
        const std::string expected = (dir / "expected.csv").string();
        execl(tool.c_str(), tool.c_str(), "--arc", arc.c_str(), "--expect", expected.c_str(),
              nullptr);
        // Reached only when the exec fails. _exit ends the child at once, without the test's
        // destructor, which would delete the folder the parent is still using; 127 cannot be taken
        // for the expected status 2.
        _exit(127);
    }
    // Opening a pipe for writing waits until someone opens it for reading, so this returns once
    // the program has got as far as opening its --expect file.
    const int feed = open((dir / "expected.csv").c_str(), O_WRONLY);
    ASSERT_GE(feed, 0);
    // The stop signals are in place once SIGINT is caught.
    auto caught = [child] {
        std::ifstream status("/proc/" + std::to_string(child) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("SigCgt:", 0) == 0) {
                // The field is a hexadecimal mask in which signal n is bit n - 1. SIGINT is 2, so
                // its bit is the one with value 2. The 7 characters skipped are "SigCgt:", and the
                // tab after them is ignored by stoull.
                return (std::stoull(line.substr(7), nullptr, 16) & (1ull << (SIGINT - 1))) != 0;
            }
        }
        return false;
    };
    // Waits at most 2000 times 5 ms, about 10 seconds, before the assertion below gives up.
    for (int i = 0; i < 2000 && !caught(); ++i) {
        usleep(5000);
    }
    ASSERT_TRUE(caught());
    // The signal must go before the trace is written. The program is still waiting for the pipe,
    // so it cannot have finished its comparison and stored the picture.
    kill(child, SIGINT);
    ASSERT_EQ(write(feed, trace.data(), trace.size()), ssize_t(trace.size()));
    // Closing the last writer gives the program the end of the file; without it the program would
    // go on waiting for more rows.
    close(feed);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(ReadFile(dir / "err"), "kestrel-trace: interrupted after frame 0\n");
    // The pipe belongs to the test and is taken away first, so an empty listing means that neither
    // arc.png nor a temporary file exists.
    fs::remove(dir / "expected.csv");
    EXPECT_TRUE(Listing().empty());
}

TEST_F(TraceTest, AnInterruptedRunRemovesItsTemporaryFiles) {
    // Far more frames than can be played before the signal arrives, and the picture is due only at
    // frame 40000000, so the run is stopped with it still unfinished.
    std::ofstream(dir / "long.keys") << "50000000 RIGHT\n";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        const std::string tool = std::string(KESTREL_BUILD_DIR) + "/kestrel-trace";
        const std::string shot = "40000000:" + (dir / "late.png").string();
        const std::string keys = (dir / "long.keys").string();
        execl(tool.c_str(), tool.c_str(), "--shot", shot.c_str(), keys.c_str(), nullptr);
        _exit(127);
    }
    // The parent must drop its copy of the writing end. While it is open, the reading loop below
    // would never see the end of the output.
    close(out[1]);
    // Once rows arrive the run is under way, its temporary file made.
    char buffer[4096];
    ASSERT_GT(read(out[0], buffer, sizeof(buffer)), 0);
    kill(child, SIGINT);
    // Keeps the pipe from filling up, as the program could otherwise stay blocked in a write and
    // not come to its cleaning up. The loop ends when the program exits and its end of the pipe
    // closes.
    while (read(out[0], buffer, sizeof(buffer)) > 0) {
    }
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // The program ends by itself with status 2 instead of dying from the signal, which is what
    // gives it the chance to remove its files.
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(Listing(), std::set<std::string>{"long.keys"});
}

TEST_F(TraceTest, AKilledRunLeavesNothingBesideItsPictures) {
    // Killed while the animation is being written, its frames going out.
    std::ofstream(dir / "long.keys") << "50000000 RIGHT\n";
    // An older file under the animation's name must survive the kill unchanged.
    std::ofstream(dir / "a.gif") << "old";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        const std::string tool = std::string(KESTREL_BUILD_DIR) + "/kestrel-trace";
        // Frames 0 to 99999 are 100000 pictures, the most an animation may keep, so it is still
        // growing when the kill comes.
        const std::string anim = "0:99999:" + (dir / "a.gif").string();
        const std::string shot = "1:" + (dir / "b.png").string();
        const std::string keys = (dir / "long.keys").string();
        execl(tool.c_str(), tool.c_str(), "--anim", anim.c_str(), "--shot", shot.c_str(),
              keys.c_str(), nullptr);
        _exit(127);
    }
    close(out[1]);
    // Some hundred rows: the animation holds a hundred frames by then.
    char buffer[4096];
    size_t got = 0;
    // A read returns whatever is in the pipe, so the bytes are added up until enough rows have
    // gone by. By then frame 1 has been played too, and with it the frame of b.png.
    while (got < 8000) {
        const ssize_t n = read(out[0], buffer, sizeof(buffer));
        ASSERT_GT(n, 0);
        got += size_t(n);
    }
    // SIGKILL cannot be caught, so no cleaning up runs in the program. A temporary file with a
    // name in this folder would therefore still be listed below.
    kill(child, SIGKILL);
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Being ended by the signal shows that the run had not finished by itself before the kill.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(Listing(), (std::set<std::string>{"a.gif", "long.keys"}));
    EXPECT_EQ(ReadFile(dir / "a.gif"), "old");
}

// ---------------------------------------------------------------------------
// Stored traces
// ---------------------------------------------------------------------------

TEST_F(TraceTest, ExpectIsSilentOnTheSameTrace) {
    const std::string script = "42 X\n3 -\n";
    // The stored trace comes from the program itself, so the second run must match it byte for
    // byte. A match is told by status 0 alone, with the rows left out.
    std::ofstream(dir / "jump.csv") << Run("", script).out;
    const TraceRun run = Run("--expect @DIR/jump.csv", script);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_TRUE(run.err.empty()) << run.err;
}

// Replaces field `column` of the row of `frame` in a trace.
std::string ChangeField(const std::string& csv, int frame, int column, const std::string& value) {
    // Splits the trace, changes one field and joins it again with the same commas and newlines, so
    // that the rest of the text is unchanged. The frame and column must exist; the extra 1 skips
    // the header.
    auto rows = Rows(csv);
    rows[size_t(frame) + 1][size_t(column)] = value;
    std::string out;
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            out += (i ? "," : "") + row[i];
        }
        out += "\n";
    }
    return out;
}

TEST_F(TraceTest, ExpectNamesTheFirstDifferingFrameItsFieldsAndTheRowsBefore) {
    const std::string script = "42 X\n3 -\n";
    const std::string good = Run("", script).out;
    // Frames 20 and 30 changed: only the first is reported.
    std::string bad = ChangeField(good, 20, COLUMN_Y, "218");
    bad = ChangeField(bad, 20, COLUMN_CELL_X, "256");
    bad = ChangeField(bad, 30, COLUMN_Y, "0");
    std::ofstream(dir / "jump.csv") << bad;
    const TraceRun run = Run("--expect @DIR/jump.csv", script);
    // Status 1 means the traces differ, while 2 is kept for input and output that fail.
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.empty()) << run.err;
    EXPECT_EQ(run.out.rfind("frame 20 differs", 0), 0u) << run.out;
    // The stored file is the expected side and the run the actual one. The run's 217 is the top of
    // the jump, the 20th value of FULL_JUMP_Y; 218 was put into the file above.
    EXPECT_NE(run.out.find("  y: expected 218, actual 217\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  cellX: expected 256, actual 448\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("frame 30"), std::string::npos) << run.out;
    const auto rows = Rows(good);
    // The three rows before the difference are shown as context. They are taken from the good
    // trace, as neither side was changed there, and row 16 must no longer be shown.
    for (int frame : {17, 18, 19}) {
        std::string row;
        for (size_t i = 0; i < rows[size_t(frame) + 1].size(); ++i) {
            row += (i ? "," : "") + rows[size_t(frame) + 1][i];
        }
        EXPECT_NE(run.out.find("  " + row + "\n"), std::string::npos) << frame;
    }
    EXPECT_EQ(run.out.find("\n  16,"), std::string::npos) << run.out;
}

TEST_F(TraceTest, ExpectShowsAByteOrderMarkAsItsBytes) {
    std::ofstream(dir / "marked.csv") << "\xef\xbb\xbf" << Run("", "3 X\n").out;
    const TraceRun run = Run("--expect @DIR/marked.csv", "3 X\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(
        run.out.rfind("the header differs from " + (dir / "marked.csv").string() +
                          " (line 1):\n  frame: expected \\xef\\xbb\\xbfframe, actual frame\n",
                      0),
        0u)
        << run.out;
}

TEST_F(TraceTest, ExpectReportsATraceOfAnotherLength) {
    const std::string good = Run("", "10 X\n").out;
    // The search finds the newline in front of frame 10's row, and the + 1 keeps it, so the file
    // ends with a complete row for frame 9.
    std::ofstream(dir / "short.csv") << good.substr(0, good.rfind("\n10,") + 1);
    // One more row with the right number of fields is added after frame 10, so its presence alone
    // makes the difference.
    std::ofstream(dir / "long.csv") << good << "11,0,0,0,0,0,2,5,1,0,0,1,0,324,64,0,0\n";
    const TraceRun longer = Run("--expect @DIR/short.csv", "10 X\n");
    EXPECT_EQ(longer.status, 1);
    EXPECT_NE(longer.out.find("frame 10: the run goes on"), std::string::npos) << longer.out;
    const TraceRun shorter = Run("--expect @DIR/long.csv", "10 X\n");
    EXPECT_EQ(shorter.status, 1);
    EXPECT_NE(shorter.out.find("the run ends at frame 10"), std::string::npos) << shorter.out;
}

// Reads an 8-bit RGB PNG into ARGB pixels.
bool ReadPng(const fs::path& path, int& width, int& height, std::vector<uint32_t>& pixels) {
    png_image image = {};
    // libpng's simplified interface checks the version, so it must be set before the first call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return false;
    }
    // Bytes in the order blue, green, red, alpha read as 0xAARRGGBB in a little-endian uint32_t,
    // the form of the back buffer they are compared with. A picture without alpha comes out
    // opaque.
    image.format = PNG_FORMAT_BGRA;
    width = int(image.width);
    height = int(image.height);
    // The buffer must have its full size before the reading is finished, since libpng writes
    // straight into it. The row stride of 0 given below means rows without gaps.
    pixels.assign(size_t(width) * height, 0);
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

TEST_F(TraceTest, ShotIsTheFrameTheCoreComposes) {
    const std::string script = "30 RIGHT\n10 X\n";
    // The later frame is named first, so the order of the options need not be the order of the
    // frames. Frame 35 is the fifth frame of the second run of keys.
    const TraceRun run = Run(
        "--shot 35:" + (dir / "a.png").string() + " --shot 1:" + (dir / "b.png").string(), script);
    ASSERT_EQ(run.status, 0) << run.err;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(ReadPng(dir / "a.png", width, height, pixels));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    ASSERT_TRUE(fs::exists(dir / "b.png"));

    // The same frame composed here, through the same core.
    std::istringstream in(script);
    KeyScript keys;
    std::string error;
    ASSERT_TRUE(ParseKeyScript(in, keys, error));
    Game game;
    ScriptedKeys scripted;
    ConnectScriptedKeys(game, scripted);
    Display display;
    LoadTextures(display);
    CreateSpriteBatch(display);
    int frame = 0;
    for (const ScriptRun& r : keys.runs) {
        scripted.current = r.keys;
        // The limit stops at frame 35 in the middle of the second run. Drawing goes through
        // RenderFrame for each frame, so the back buffer holds the picture of the last one played.
        for (int64_t n = 0; n < r.count && frame < 35; ++n, ++frame) {
            RenderFrame(game, display);
        }
    }
    // The sizes must agree before the loop indexes both buffers. ASSERT in the loop stops at the
    // first wrong pixel; a picture has 640 * 480 = 307200 of them.
    ASSERT_EQ(pixels.size(), display.spriteBatch->backBuffer.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        ASSERT_EQ(pixels[i], display.spriteBatch->backBuffer[i]) << "pixel " << i;
    }
}

// ---------------------------------------------------------------------------
// Pictures of motion
// ---------------------------------------------------------------------------

// The records of a script's run through the core: [0] before the first
// frame, [n] after frame n; and each frame's keys.
struct CoreRecords {
    std::vector<Player> records;
    std::vector<uint32_t> keys;  // [n]: the keys of frame n; [0] none
};

// Plays a script in the test's own process, with no drawing. The parse is checked with EXPECT
// because ASSERT can be used only in functions that return nothing; a bad script is reported and
// the function goes on.
CoreRecords RunCore(const std::string& text) {
    std::istringstream in(text);
    KeyScript script;
    std::string error;
    EXPECT_TRUE(ParseKeyScript(in, script, error)) << error;
    Game game;
    ScriptedKeys scripted;
    ConnectScriptedKeys(game, scripted);
    // Both lists start with an entry for the time before the first frame, which keeps them the
    // same length and lets one index serve for both.
    CoreRecords out{{game.player}, {0}};
    for (const ScriptRun& r : script.runs) {
        scripted.current = r.keys;
        const FrameKeys keys = r.keys;
        for (int64_t n = 0; n < r.count; ++n) {
            UpdatePlayer(game);
            out.records.push_back(game.player);
            out.keys.push_back(keys);
        }
    }
    return out;
}

// Where a playfield point lands in the twice-size pictures.
std::pair<int, int> BigPixel(PathFoot foot) {
    // Two picture pixels for each playfield unit, with 128 pixels to the left of x 0. A foot at
    // (100, 50) lands on pixel (328, 100).
    return {int(std::lround(128.0f + 2.0f * foot.x)), int(std::lround(2.0f * foot.y))};
}

const std::string RUN_AND_JUMP = "30 RIGHT\n20 RIGHT X\n25 RIGHT\n40 -\n";

TEST_F(TraceTest, ArcMarksEachFrameAtItsFootInItsStateColour) {
    const TraceRun run = Run("--arc @DIR/arc.png", RUN_AND_JUMP);
    ASSERT_EQ(run.status, 0) << run.err;
    // Drawing the arc must not change the CSV that is written beside it.
    EXPECT_EQ(run.out, Run("", RUN_AND_JUMP).out);
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(ReadPng(dir / "arc.png", width, height, pixels));
    ASSERT_EQ(width, 1280);
    ASSERT_EQ(height, 960);
    const CoreRecords core = RunCore(RUN_AND_JUMP);
    std::vector<PathPoint> path;
    for (size_t i = 0; i < core.records.size(); ++i) {
        const Player& p = core.records[i];
        // The same points the program would draw, rebuilt from the core's records, with each
        // frame's keys beside its state.
        path.push_back({p.x, p.y, p.state, p.jumpPhase, core.keys[i]});
    }
    // What is labelled: ticks, key changes, apexes and landings. Marks well
    // away from all of them are not covered by any label; a tick's number
    // may also sit beside its tick, below it.
    std::vector<PathFoot> labelled;
    std::vector<PathFoot> ticks;
    for (size_t i = 1; i < path.size(); ++i) {
        // Starts at frame 1 because it looks at the keys of the frame before. Every tenth frame is
        // a tick; a change of keys is labelled wherever it falls.
        if (i % 10 == 0 || path[i].keys != path[i - 1].keys) {
            labelled.push_back(FootPoint(path[i]));
        }
        if (i % 10 == 0) {
            ticks.push_back(FootPoint(path[i]));
        }
    }
    for (const JumpSpan& jump : FindJumps(path)) {
        labelled.push_back(FootPoint(path[size_t(jump.apex)]));
        labelled.push_back(FootPoint(path[size_t(jump.landing)]));
    }
    int checked = 0;
    std::set<int32_t> states;
    for (size_t i = 0; i < path.size(); ++i) {
        const PathFoot foot = FootPoint(path[i]);
        bool clear = true;
        // The distance is in playfield units, so 12 here are 24 pixels in the picture.
        for (const PathFoot& l : labelled) {
            clear = clear && std::hypot(l.x - foot.x, l.y - foot.y) > 12.0f;
        }
        // A second, wider zone for the numbers of the ticks: less than 22 units to either side and
        // less than 16 below. A mark inside it might be hidden by a digit.
        for (const PathFoot& t : ticks) {
            clear =
                clear && !(std::fabs(t.x - foot.x) < 22.0f && foot.y > t.y && foot.y < t.y + 16.0f);
        }
        // A later mark may cover this one where they overlap.
        for (size_t j = i + 1; j < path.size(); ++j) {
            const PathFoot later = FootPoint(path[j]);
            clear = clear && std::hypot(later.x - foot.x, later.y - foot.y) > 2.0f;
        }
        if (clear) {
            const auto [x, y] = BigPixel(foot);
            // Only marks with nothing near them are compared, at the exact pixel of the foot and
            // in the colour of the frame's state.
            EXPECT_EQ(pixels[size_t(y) * 1280 + size_t(x)], StateColour(path[i].state)) << i;
            ++checked;
            states.insert(path[i].state);
        }
    }
    // The filters above could drop every mark and leave nothing to compare, so a least number of
    // marks and two different states are required.
    EXPECT_GE(checked, 10);
    EXPECT_GE(states.size(), 2u);
}

TEST_F(TraceTest, ReachDrawsEveryApexFromTheExactStateAndLeavesTheRunAlone) {
    // Frame 80 is the last of the ten frames without keys, and frame 85 is the fifth with X held,
    // so one picture starts from standing and the other from within a jump.
    const std::string script = "70 RIGHT\n10 -\n20 X\n";
    const TraceRun run = Run("--reach 80:@DIR/r80.png --reach 85:@DIR/r85.png", script);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Run("", script).out);
    const CoreRecords core = RunCore(script);
    for (int frame : {80, 85}) {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(ReadPng(dir / ("r" + std::to_string(frame) + ".png"), width, height, pixels));
        ASSERT_EQ(width, 1280);
        // The paths are computed from the core's full record of the frame, not from the printed
        // row, so what the trace leaves out or rounds off cannot change them.
        const std::vector<ReachPath> paths = ComputeReach(core.records[size_t(frame)]);
        int apexes = 0;
        for (const ReachPath& path : paths) {
            // A negative apex marks a path without one. The others must each have a white pixel at
            // the foot of their highest point.
            if (path.apex >= 0) {
                const auto [x, y] = BigPixel(FootPoint(path.points[size_t(path.apex)]));
                EXPECT_EQ(pixels[size_t(y) * 1280 + size_t(x)], 0xFFFFFFFFu) << frame;
                ++apexes;
            }
        }
        // Standing: jumps of many heights; in the air: the rest of one jump.
        EXPECT_GE(apexes, frame == 80 ? 50 : 5);
    }
}

// Decodes a GIF into whole ARGB frames and their delays.
bool ReadGif(const fs::path& path, std::vector<std::vector<uint32_t>>& frames,
             std::vector<int>& delays) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK) {
        return false;
    }
    // The canvas is kept from one image to the next, starting opaque black. An image may cover
    // only a part of the screen or leave pixels transparent, and what lies there is then taken
    // from the frames before.
    std::vector<uint32_t> canvas(size_t(gif->SWidth) * gif->SHeight, 0xFF000000u);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        // Cleared first, so the values are defined for an image that has no control block of its
        // own.
        GraphicsControlBlock control = {};
        DGifSavedExtensionToGCB(gif, i, &control);
        const ColorMapObject* map =
            image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
        const GifImageDesc& d = image.ImageDesc;
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                const int index = image.RasterBits[y * d.Width + x];
                // A transparent pixel leaves the canvas as the earlier images painted it.
                if (index == control.TransparentColor) {
                    continue;
                }
                const GifColorType c = map->Colors[index];
                // The image's own corner is added, as an image need not start at the top left of
                // the screen.
                canvas[size_t(d.Top + y) * gif->SWidth + size_t(d.Left + x)] =
                    0xFF000000u | uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
            }
        }
        // A copy of the whole canvas is stored, so later images do not change frames already
        // returned.
        frames.push_back(canvas);
        delays.push_back(control.DelayTime);
    }
    DGifCloseFile(gif, &error);
    return true;
}

TEST_F(TraceTest, AnimIsTheComposedFramesAtTheGamesPace) {
    const std::string script = "30 RIGHT\n20 RIGHT X\n10 -\n";
    const CoreRecords core = RunCore(script);
    Display display;
    LoadTextures(display);
    CreateSpriteBatch(display);
    struct Case {
        int every, from, to;
    };
    // The first case keeps every frame from 0 to 44, which is 45. The second takes 25, 27 and so
    // on up to 59: (60 - 25) / 2 + 1 is 18, and frame 60 itself is not reached.
    for (const Case c : {Case{1, 0, 44}, Case{2, 25, 60}}) {
        const TraceRun run =
            Run("--anim-every " + std::to_string(c.every) + " --anim " + std::to_string(c.from) +
                    ":" + std::to_string(c.to) + ":@DIR/a.gif",
                script);
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<std::vector<uint32_t>> frames;
        std::vector<int> delays;
        ASSERT_TRUE(ReadGif(dir / "a.gif", frames, delays));
        ASSERT_EQ(int(frames.size()), (c.to - c.from) / c.every + 1);
        int total = 0;
        // Above the caption strip each frame is the game's; the strip says
        // the frame's number and keys, so no two strips are alike.
        const size_t strip = size_t(452) * BACK_BUFFER_WIDTH;
        std::set<std::vector<uint32_t>> captions;
        for (size_t i = 0; i < frames.size(); ++i) {
            // Draws the record of the frame this picture stands for. In the second case picture 3
            // is record 25 + 3 * 2 = 31.
            ComposeFrame(display, core.records[size_t(c.from + int(i) * c.every)]);
            const std::vector<uint32_t>& game = display.spriteBatch->backBuffer;
            ASSERT_EQ(frames[i].size(), game.size());
            ASSERT_TRUE(
                std::equal(game.begin(), game.begin() + std::ptrdiff_t(strip), frames[i].begin()))
                << "every " << c.every << ", " << i;
            const std::vector<uint32_t> caption(frames[i].begin() + std::ptrdiff_t(strip),
                                                frames[i].end());
            // White pixels show that something was written in the strip.
            EXPECT_NE(std::count(caption.begin(), caption.end(), 0xFFFFFFFFu), 0) << i;
            EXPECT_TRUE(captions.insert(caption).second) << i;
            // The sum is compared and not each delay, because one game frame is 1.67 hundredths of
            // a second and a GIF stores whole ones. Single delays must vary so that, for example,
            // three frames come to 5.
            total += delays[i];
            // Running time stays within a hundredth of the game's time.
            EXPECT_NEAR(total, double(i + 1) * c.every * 100.0 / 60.0, 0.51) << i;
            // Every second frame is slow enough for web browsers.
            EXPECT_GE(delays[i], c.every == 1 ? 1 : 2);
        }
    }
}

TEST_F(TraceTest, TheLongestFrameDelayAGifHoldsIsKept) {
    // --anim-every 39321: 39321 game frames are 65535 hundredths, the most.
    const TraceRun run = Run("--anim 0:78642:a.gif --anim-every 39321", "78642 -\n");
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::vector<uint32_t>> frames;
    std::vector<int> delays;
    ASSERT_TRUE(ReadGif(dir / "a.gif", frames, delays));
    // 39321 * 100 / 60 is exactly 65535, the largest value of the 16-bit delay field. Frames 0,
    // 39321 and 78642 make three pictures, and the last one keeps its full delay too.
    EXPECT_EQ(delays, (std::vector<int>{65535, 65535, 65535}));
}

}  // namespace

namespace {

// More runs than the spool keeps in memory, every line's keys unlike the
// last's: the part read back from the temporary file plays the same frames
// as the core does on the same script.
TEST_F(TraceTest, ALongScriptOfChangingKeysPlaysEveryFrameInOrder) {
    const char* lines[] = {"2 RIGHT\n", "1 X RIGHT\n", "3 LEFT\n", "1 -\n", "2 X\n", "1 DOWN\n"};
    std::string script;
    for (int i = 0; i < 12000; ++i) {
        script += lines[(i * 5 + i / 7) % 6];
    }
    const TraceRun run = Run("", script);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto rows = Rows(run.out);
    const CoreRecords core = RunCore(script);
    // The trace has one row for each record, frame 0 included, and the header besides.
    ASSERT_EQ(rows.size(), core.records.size() + 1);
    for (size_t frame = 0; frame < core.records.size(); ++frame) {
        const auto& row = rows[frame + 1];
        const Player& player = core.records[frame];
        // ASSERT stops at the first wrong frame, since a wrong state carries over into the frames
        // after it and thousands of rows follow.
        ASSERT_EQ(row[COLUMN_STATE], std::to_string(player.state)) << "frame " << frame;
        ASSERT_EQ(row[COLUMN_COUNTER], std::to_string(player.counter)) << "frame " << frame;
        ASSERT_EQ(row[COLUMN_CELL_X], std::to_string(player.cellX)) << "frame " << frame;
        // Positions are compared with a small tolerance because the trace holds them as decimal
        // text; the state, counter and cell are whole numbers and must match exactly.
        ASSERT_NEAR(std::stod(row[12]), player.x, 1e-3) << "frame " << frame;
        ASSERT_NEAR(std::stod(row[COLUMN_Y]), player.y, 1e-3) << "frame " << frame;
    }
}

}  // namespace
