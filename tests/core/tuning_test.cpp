// Tuning files: every bad file refused with its one line, the written
// defaults giving the game's own movement back, and a changed table moving
// the jump exactly as worked out by hand.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/frame/frame_sequence.h"
#include "game/gfx/display.h"
#include "game/player/game.h"
#include "lib/sim/reach.h"
#include "lib/tuning/tuning_file.h"
#include "tests/core/movement_probe.h"
#include "tests/core/tool_run.h"
#include "tests/fuzz/tuning_bounds.h"

namespace {

namespace fs = std::filesystem;

struct TuningFileTest : testing::Test {
    fs::path dir;
    TuningFileTest() { dir = MakeTestFolder("kestrel-tuning-test"); }
    ~TuningFileTest() override { fs::remove_all(dir); }

    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }

    // kestrel-trace with args, the script on standard input.
    ToolRun Trace(const std::string& args, const std::string& script) {
        Write("script.keys", script);
        return RunInFolder(std::string(KESTREL_BUILD_DIR) + "/kestrel-trace " + args + " < " +
                               (dir / "script.keys").string(),
                           dir);
    }
};

// ---------------------------------------------------------------------------
// Bad files
// ---------------------------------------------------------------------------

struct BadFile {
    const char* what;
    std::string text;
    const char* line;  // the one line, after "bad.toml:"
};

// "1, 1, ... 1": count entries of 1.
std::string Ones(int count) {
    std::string text = "1";
    for (int i = 1; i < count; ++i) {
        text += ", 1";
    }
    return text;
}

const BadFile BAD_FILES[] = {
    {"syntax", "[jump]\nsteer_step = \n",
     "2: syntax: Error while parsing key-value pair: expected value, saw '\\n'"},
    {"a key given twice", "[jump]\nsteer_step = 3\nsteer_step = 4\n",
     "3: syntax: Error while parsing key-value pair: cannot redefine existing integer "
     "'steer_step'"},
    {"unknown table", "# tuning\n[jmup]\nfull_rise = [1]\n",
     "2: jmup: unknown table; the tables are [run], [jump], [ladder] and [collision]"},
    {"a key outside the tables", "full_rise = [1]\n",
     "1: full_rise: unknown key; every entry belongs in [run], [jump], [ladder] or [collision]"},
    {"unknown key", "[jump]\nsteer_step = 3\nful_rise = [1]\n",
     "3: jump.ful_rise: unknown key in [jump]"},
    {"a key of another table", "[run]\nclimb_step = 2\n",
     "2: run.climb_step: unknown key in [run]"},
    {"control bytes in a key", "[ladder]\n\"climb\\u0007\" = 2\n",
     "2: ladder.climb\\x07: unknown key in [ladder]"},
    {"a key in UTF-8", "[ladder]\n\"st\u00e9p\" = 2\n",
     "2: ladder.st\u00e9p: unknown key in [ladder]"},
    {"a byte of no UTF-8 character", "[ladder]\nclimb_step = 2\n\"x\xff\" = 1\n",
     "3: syntax: Encountered invalid utf-8 sequence"},
    {"a table given a value", "jump = 3\n", "1: jump: expected a table, found an integer"},
    {"a string", "[jump]\nsteer_step = \"3\"\n",
     "2: jump.steer_step: expected an integer, found a string"},
    {"a float", "[ladder]\nclimb_step = 2.0\n",
     "2: ladder.climb_step: expected an integer, found a float"},
    {"a number for a table", "[jump]\nfall = 3\n",
     "2: jump.fall: expected an array of integers, found an integer"},
    {"a float in a table", "[jump]\nhop_rise = [3, 2, 2.5]\n",
     "2: jump.hop_rise[3]: expected an integer, found a float"},
    {"an empty table", "[jump]\nfull_rise = []\n",
     "2: jump.full_rise: 0 entries; it takes 1 to 64"},
    {"a table too long", "[jump]\nhop_rise = [" + Ones(65) + "]\n",
     "2: jump.hop_rise: 65 entries; it takes 1 to 64"},
    {"a row of the wrong length", "[jump]\nlanding_pose = [1, 2]\n",
     "2: jump.landing_pose: 2 values; it takes exactly 3"},
    {"a row out of order", "[run]\npose_positions = [4, 9, 9, 19]\n",
     "2: run.pose_positions[3]: 9 is not above the value before it (9)"},
    {"above the range", "[jump]\nsteer_step = 32\n",
     "2: jump.steer_step: 32 is out of range (0 to 31, pixels per frame)"},
    {"below the range", "[ladder]\nframes_per_cell = 0\n",
     "2: ladder.frames_per_cell: 0 is out of range (1 to 60, frames)"},
    {"far out of range", "[run]\nfast_step = -99999999999\n",
     "2: run.fast_step: -99999999999 is out of range (0 to 31, pixels per frame)"},
    {"a table entry out of range, on its own line", "[jump]\nfull_rise = [0, 8,\n    40, 8]\n",
     "3: jump.full_rise[3]: 40 is out of range (0 to 31, pixels per frame)"},
    {"a hit box turned inside out", "[collision]\nhit_left = 30\nhit_right = 29\n",
     "3: collision.hit_right: hit_right 29 must be above hit_left 30"},
    {"a hit box wider than the ladder's column", "[collision]\nhit_left = 15\n",
     "2: collision.hit_left: 15 is out of range (16 to 47, pixels)"},
    {"a hit box with no height", "[collision]\nhit_top = 40\nhit_bottom = 40\n",
     "3: collision.hit_bottom: hit_bottom 40 must be above hit_top 40"},
    {"a hit box reaching into the floor at the start", "[collision]\nhit_bottom = 61\n",
     "2: collision.hit_bottom: 61 is out of range (1 to 60, pixels)"},
    {"keys nested 40,000 deep", std::string(80000, '.').replace(0, 1, "a") + "a = 1\n",
     "1: syntax: nested deeper than 32 levels of keys and brackets"},
    {"arrays nested 33 deep", "[jump]\nfall = " + std::string(33, '[') + "\n",
     "2: syntax: nested deeper than 32 levels of keys and brackets"},
    {"an empty quoted key", "''=''\n",
     "1: \"\": unknown key; every entry belongs in [run], [jump], [ladder] or [collision]"},
    {"an empty key in a table", "[ladder]\n\"\" = 2\n", "2: ladder.\"\": unknown key in [ladder]"},
    {"the first of several, by line",
     "[run]\nslow_step = 99\n[collision]\nhit_top = 99\n[jump]\nx = 1\n",
     "2: run.slow_step: 99 is out of range (0 to 31, pixels per frame)"},
};

TEST(TuningFile, EveryBadTextIsRefusedWithItsOneLine) {
    for (const BadFile& bad : BAD_FILES) {
        Tuning tuning = DEFAULT_TUNING;
        tuning.jump.steerStep = 5;  // a failed load leaves what was there
        std::string error;
        EXPECT_FALSE(ParseTuningText(bad.text, "bad.toml", tuning, error)) << bad.what;
        EXPECT_EQ(error, std::string("bad.toml:") + bad.line) << bad.what;
        EXPECT_EQ(error.find('\n'), std::string::npos) << bad.what;
        EXPECT_EQ(tuning.jump.steerStep, 5) << bad.what;
    }
    // The file's name is quoted as the user gave it, bytes of no character
    // escaped.
    Tuning tuning;
    std::string error;
    EXPECT_FALSE(ParseTuningText("[jmup]\n", "b\xff\xc3\xa9.toml", tuning, error));
    EXPECT_EQ(error.substr(0, 16), "b\\xff\xc3\xa9.toml:1: ");
}

TEST_F(TuningFileTest, FilesThatCannotBeReadAreRefusedByName) {
    Tuning tuning;
    std::string error;
    EXPECT_FALSE(LoadTuningFile((dir / "none.toml").string(), tuning, error));
    EXPECT_EQ(error, (dir / "none.toml").string() + ": cannot read: No such file or directory");
    EXPECT_FALSE(LoadTuningFile(dir.string(), tuning, error));
    EXPECT_EQ(error, dir.string() + ": cannot read: not a regular file");
    const fs::path big = Write("big.toml", std::string((1 << 20) + 1, '#'));
    EXPECT_FALSE(LoadTuningFile(big.string(), tuning, error));
    EXPECT_EQ(error, big.string() + ": too large for a tuning file (over 1 MiB)");
}

// The tool refuses a bad file before anything runs: one line, status 2,
// nothing on standard output.
TEST_F(TuningFileTest, TheTraceToolRunsNothingOnABadFile) {
    const fs::path bad = Write("bad.toml", "[jump]\nsteer_step = 3\nful_rise = [1]\n");
    const ToolRun run = Trace("--tuning " + bad.string(), "10 X\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "kestrel-trace: " + bad.string() + ":3: jump.ful_rise: unknown key in [jump]\n");
}

// Keys nested far past what the parser's stack takes are refused before it
// sees them, by both tools that read a tuning: one line, status 2.
TEST_F(TuningFileTest, DeepNestingIsRefusedByTheToolsWithOneLine) {
    const fs::path deep =
        Write("deep.toml", std::string(80000, '.').replace(0, 1, "a") + "a = 1\n");
    const std::string line =
        deep.string() + ":1: syntax: nested deeper than 32 levels of keys and brackets\n";
    const ToolRun trace = Trace("--tuning " + deep.string(), "10 X\n");
    EXPECT_EQ(trace.status, 2);
    EXPECT_EQ(trace.err, "kestrel-trace: " + line);
    const ToolRun route = RunInFolder(
        std::string(KESTREL_BUILD_DIR) + "/kestrel-route --tuning " + deep.string(), dir);
    EXPECT_EQ(route.status, 2);
    EXPECT_EQ(route.err, "kestrel-route: " + line);
}

// ---------------------------------------------------------------------------
// The defaults, written and read back
// ---------------------------------------------------------------------------

TEST(TuningFile, TheWrittenTextReadsBackAsTheTuningWritten) {
    std::string error;
    Tuning read;
    read.run.fastStep = 9;
    ASSERT_TRUE(ParseTuningText(TuningFileText(DEFAULT_TUNING), "defaults.toml", read, error))
        << error;
    EXPECT_EQ(read, DEFAULT_TUNING);

    Tuning changed = DEFAULT_TUNING;
    changed.jump.fall = MakeStepTable({0, 2, 4, 6, 8});
    changed.run.posePositions[3] = 24;
    changed.collision.hitBottom = 58;
    ASSERT_TRUE(ParseTuningText(TuningFileText(changed), "changed.toml", read, error)) << error;
    EXPECT_EQ(read, changed);
}

TEST(TuningFile, EntriesLeftOutKeepTheGamesOwn) {
    std::string error;
    Tuning read;
    ASSERT_TRUE(ParseTuningText("[jump]\nsteer_step = 4\n", "part.toml", read, error)) << error;
    Tuning expected = DEFAULT_TUNING;
    expected.jump.steerStep = 4;
    EXPECT_EQ(read, expected);
    ASSERT_TRUE(ParseTuningText("", "empty.toml", read, error)) << error;
    EXPECT_EQ(read, DEFAULT_TUNING);
}

// Every entry of the written file has its comment: what it does, and a line
// with its unit and range.
TEST(TuningFile, EveryWrittenEntryHasWhatItDoesAndItsUnit) {
    std::istringstream in(TuningFileText(DEFAULT_TUNING));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    int entries = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty() || line[0] == '#' || line[0] == '[' || line[0] == ' ' || line[0] == ']') {
            continue;
        }
        ++entries;
        ASSERT_GE(i, 2u) << line;
        EXPECT_EQ(lines[i - 1].rfind("# Unit: ", 0), 0u) << line;
        EXPECT_EQ(lines[i - 2].rfind("# ", 0), 0u) << line;
        EXPECT_EQ(lines[i - 2].rfind("# Unit: ", 0), std::string::npos) << line;
    }
    EXPECT_EQ(entries, 19);
}

// The written defaults, loaded by the tool, give every golden trace.
TEST_F(TuningFileTest, TheWrittenDefaultsGiveEveryGoldenTrace) {
    const fs::path written = dir / "defaults.toml";
    const ToolRun write = Trace("--write-tuning " + written.string(), "");
    ASSERT_EQ(write.status, 0) << write.err;
    EXPECT_EQ(write.out, "");
    EXPECT_EQ(ReadFile(written), TuningFileText(DEFAULT_TUNING));
    int scripts = 0;
    for (const auto& entry :
         fs::directory_iterator(fs::path(KESTREL_SOURCE_DIR) / "tests/golden")) {
        if (entry.path().extension() != ".keys") {
            continue;
        }
        fs::path expected = entry.path();
        expected.replace_extension(".csv");
        const ToolRun run = Trace("--tuning " + written.string() + " --expect " +
                                      expected.string() + " " + entry.path().string(),
                                  "");
        EXPECT_EQ(run.status, 0) << entry.path() << run.out << run.err;
        ++scripts;
    }
    EXPECT_EQ(scripts, 4);
}

// The movement probe's 200,000 frames under the tuning read back from the
// written file, a copy of the game's own at another address, hash as
// recorded.
TEST(TuningFile, TheWrittenDefaultsGiveTheMovementProbesHashes) {
    static Tuning loaded;
    std::string error;
    ASSERT_TRUE(ParseTuningText(TuningFileText(DEFAULT_TUNING), "defaults.toml", loaded, error));
    struct Rig {
        Game game;
        Display display;
        Rig() {
            game.tuning = &loaded;
            LoadTextures(display);
            CreateSpriteBatch(display);
        }
        void Step() { UpdatePlayer(game); }
        const uint32_t* Draw() {
            RenderFrame(game, display);
            return display.spriteBatch->backBuffer.data();
        }
    } rig;
    ASSERT_NE(rig.game.tuning, &DEFAULT_TUNING);
    const ProbeHashes got = RunProbe(rig, PROBE_FRAMES, PROBE_DRAW_EVERY);
    EXPECT_EQ(got.polls, PROBE_RECORDED.polls);
    EXPECT_EQ(got.records, PROBE_RECORDED.records);
    EXPECT_EQ(got.sounds, PROBE_RECORDED.sounds);
    EXPECT_EQ(got.buffers, PROBE_RECORDED.buffers);
}

// ---------------------------------------------------------------------------
// A changed table moves the jump as worked out by hand
// ---------------------------------------------------------------------------

// The height of the apex above the take-off from standing on the floor at
// x 0, the jump key held for hold frames, and the frame it is reached in.
struct Apex {
    float height;
    int32_t frame;
};
Apex ApexOf(const Tuning& tuning, int32_t hold) {
    std::vector<uint32_t> keys(120, 0u);
    for (int32_t i = 0; i < hold; ++i) {
        keys[size_t(i)] = FRAME_KEY_X;
    }
    const Player start;
    const std::vector<PathPoint> path = SimulatePath(start, keys, tuning);
    Apex apex{0.0f, 0};
    for (size_t i = 0; i < path.size(); ++i) {
        if (start.y - path[i].y > apex.height) {
            apex = {start.y - path[i].y, int32_t(i)};
        }
    }
    return apex;
}

// The game's apexes by hold length (1 to 13 frames): 24, 34, 43, 52, 60, 68,
// 75, 82, 88, 94, 99, 103, 107. A jump held for h frames makes the full-rise
// steps 1 to h + 1 (the release is seen after the step of the frame after
// the last held one), then the six hop steps, every frame one pixel more.
// Raising the third full-rise step from 9 to 12 therefore adds 3 pixels to
// every jump held for 2 frames or more; the shortest hop (1 frame) lets go
// before it and does not change. The apex still comes at the hop's sixth
// step, frame h + 7 (20 for a full jump, h 13 or more).
TEST(TunedJump, AChangedRiseStepMovesTheApexAsWorkedOut) {
    const float gameApex[] = {24, 34, 43, 52, 60, 68, 75, 82, 88, 94, 99, 103, 107};
    Tuning tuned = DEFAULT_TUNING;
    ASSERT_EQ(tuned.jump.fullRise.steps[3], 9);
    tuned.jump.fullRise.steps[3] = 12;
    for (int32_t hold = 1; hold <= 13; ++hold) {
        const Apex game = ApexOf(DEFAULT_TUNING, hold);
        const Apex changed = ApexOf(tuned, hold);
        EXPECT_EQ(game.height, gameApex[hold - 1]) << "hold " << hold;
        EXPECT_EQ(changed.height, gameApex[hold - 1] + (hold >= 2 ? 3.0f : 0.0f))
            << "hold " << hold;
        const int32_t frame = hold + 7;
        EXPECT_EQ(game.frame, frame) << "hold " << hold;
        EXPECT_EQ(changed.frame, frame) << "hold " << hold;
    }
}

// A fifteenth full-rise step of 3: a full jump rises 3 + 1 pixels more, and
// a frame later (frame 21, 111 pixels up); a jump released sooner is as
// before.
TEST(TunedJump, ALongerRiseTableRisesLongerWhenHeld) {
    Tuning tuned = DEFAULT_TUNING;
    tuned.jump.fullRise = MakeStepTable({0, 8, 9, 8, 8, 7, 7, 6, 6, 5, 5, 4, 3, 3, 3});
    const Apex full = ApexOf(tuned, 15);
    EXPECT_EQ(full.height, 111.0f);
    EXPECT_EQ(full.frame, 21);
    const Apex shorter = ApexOf(tuned, 12);
    EXPECT_EQ(shorter.height, 103.0f);
    EXPECT_EQ(shorter.frame, 19);
}

TEST(TuningChanges, NamesEveryChangedEntryInTheFilesOrder) {
    Tuning after = DEFAULT_TUNING;
    after.run.fastStep = 4;
    after.jump.fullRise.steps[3] = 12;
    after.jump.hopRise = MakeStepTable({3, 2, 2, 1, 0, 0, 0});
    after.collision.hitBottom = 58;
    const std::vector<TuningChange> changes = TuningChanges(DEFAULT_TUNING, after);
    ASSERT_EQ(changes.size(), 5u);
    const std::string expected[][3] = {{"run.fast_step", "3", "4"},
                                       {"jump.full_rise[3]", "9", "12"},
                                       {"jump.hop_rise length", "6", "7"},
                                       {"jump.hop_rise[7]", "(none)", "0"},
                                       {"collision.hit_bottom", "60", "58"}};
    for (size_t i = 0; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i].key, expected[i][0]);
        EXPECT_EQ(changes[i].before, expected[i][1]);
        EXPECT_EQ(changes[i].after, expected[i][2]);
    }
    EXPECT_TRUE(TuningChanges(DEFAULT_TUNING, DEFAULT_TUNING).empty());
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// The trace tool's --compare and --plot, run as a user runs them
// ---------------------------------------------------------------------------

struct TraceCompareTest : TuningFileTest {};

TEST_F(TraceCompareTest, HoldTwelveAgainstThirteenNamesTheFrameTheFieldAndTheRule) {
    const fs::path other = Write("hold13.keys", "13 X\n40 -\n");
    const ToolRun run = Trace("--compare " + other.string(), "12 X\n40 -\n");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("apex height     103             107             +4\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("first difference: frame 13\n"
                           "  jumpLatch: 2 in standard input, 1 in hold13.keys\n"
                           "decided in UpdateJump (full rise), at its question 12 of the frame:\n"
                           "  standard input: the poll of X (jump): not held\n"
                           "  hold13.keys: the poll of X (jump): held\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("frame,state"), std::string::npos);  // no CSV
}

// One script under two tunings: the numbers that differ are listed, and the
// first one read differently is named by its entry, as the file names it.
TEST_F(TraceCompareTest, CompareTuningNamesTheEntryReadDifferently) {
    const fs::path hop = Write("hop.toml", "[jump]\nhop_rise = [3, 2, 2, 5, 0, 0]\n");
    const ToolRun run = Trace("--compare-tuning " + hop.string(), "3 X\n60 -\n");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.out.find("the numbers that differ (own numbers, hop.toml):\n"
                           "  jump.hop_rise[4]: 1, 5\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("first difference: frame 8\n"
                           "  y: 283 in own numbers, 279 in hop.toml\n"
                           "decided in UpdateJump (short hop), at its question 6 of the frame:\n"
                           "  own numbers: jump.hop_rise[4] read 1\n"
                           "  hop.toml: jump.hop_rise[4] read 5\n"
                           "what followed:\n"
                           "  frame 21, in own numbers only: the hit box met block 0,12\n"
                           "  frame 22, in own numbers only: JUMP FALL to JUMP LAND (hop.toml: "
                           "JUMP FALL)\n"),
              std::string::npos)
        << run.out;
    const ToolRun same =
        Trace("--tuning " + hop.string() + " --compare-tuning " + hop.string(), "3 X\n60 -\n");
    EXPECT_EQ(same.status, 0) << same.out << same.err;
    EXPECT_NE(same.out.find("the numbers that differ (hop.toml, " + hop.string() + "): none\n"),
              std::string::npos)
        << same.out;
}

// Against its own stored trace a run is the same (status 0); aligned by the
// apex a later jump is the same jump.
TEST_F(TraceCompareTest, AStoredTraceAndAnAlignmentCompare) {
    const ToolRun stored = Trace("", "5 -\n13 X\n40 -\n");
    ASSERT_EQ(stored.status, 0);
    Write("later.csv", stored.out);
    const ToolRun same = Trace("--compare " + (dir / "later.csv").string(), "5 -\n13 X\n40 -\n");
    EXPECT_EQ(same.status, 0) << same.out << same.err;
    EXPECT_NE(same.out.find("the records are the same in every frame\n"), std::string::npos);
    const ToolRun aligned =
        Trace("--align apex --compare " + (dir / "later.csv").string(), "13 X\n45 -\n");
    EXPECT_EQ(aligned.status, 0) << aligned.out << aligned.err;
    EXPECT_NE(aligned.out.find("aligned by apex: frame 20 of standard input with frame 25 of "
                               "later.csv\nthe records are the same in the 34 frames both runs "
                               "have from there on (20 to 53 of standard input)\n"),
              std::string::npos)
        << aligned.out;
}

TEST_F(TraceCompareTest, PlotWritesTheGraphBesideTheCsv) {
    const fs::path plot = dir / "jump.svg";
    const ToolRun run = Trace("--plot " + plot.string(), "30 X RIGHT\n20 -\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, 6), "frame,");
    const std::string svg = ReadFile(plot);
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    EXPECT_NE(svg.find("<title>right held, frames 1 to 30</title>"), std::string::npos);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

struct BadOptions {
    const char* args;
    const char* line;
};

TEST_F(TraceCompareTest, BadOptionsAreRefusedBeforeAnythingRuns) {
    Write("other.keys", "3 X\n");
    Write("bad.csv", "frame,state\n0,0\n");
    Write("ok.toml", "");
    const BadOptions cases[] = {
        {"--align apex", "--align needs --compare or --compare-tuning"},
        {"--compare @/other.keys --compare-tuning @/ok.toml",
         "--compare and --compare-tuning both name the other run: give one of them"},
        {"--compare @/other.keys --align top",
         "bad --align 'top' (expected frame, takeoff, apex or landing)"},
        {"--compare @/other.keys --expect @/other.csv",
         "--compare and --expect both compare the run: give one of them"},
        {"--plot @/plot.png", "'@/plot.png': the name must end in .svg"},
        {"--compare @/bad.csv", "'@/bad.csv' line 1: not the header of a trace"},
        {"--compare @/none.keys", "cannot read script '@/none.keys': No such file or directory"},
    };
    for (const BadOptions& c : cases) {
        std::string args = c.args, line = c.line;
        for (std::string* text : {&args, &line}) {
            for (size_t at; (at = text->find('@')) != std::string::npos;) {
                text->replace(at, 1, dir.string());
            }
        }
        const ToolRun run = Trace(args, "3 X\n");
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_EQ(run.out, "") << args;
        EXPECT_EQ(run.err, "kestrel-trace: " + line + "\n") << args;
    }
    EXPECT_FALSE(fs::exists(dir / "plot.png"));
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Every tuning the checks let through is safe to run
// ---------------------------------------------------------------------------

// "N times text", joined.
std::string Repeated(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += text;
    }
    return out;
}

// The ends of every range, one entry at a time, and corners of several:
// each is accepted, and keeps every bound.
const char* const ACCEPTED_EXTREMES[] = {
    "[run]\nstartup_frames = 1\nstandstill_frames = 0\nslow_frames = 0\nslow_step = 0\n"
    "fast_step = 0\npose_positions = [0, 1, 2, 3]\n",
    "[run]\nstartup_frames = 60\nstandstill_frames = 60\nslow_frames = 60\nslow_step = 31\n"
    "fast_step = 31\npose_positions = [57, 58, 59, 60]\n",
    "[jump]\nfull_rise = [0]\nhop_rise = [0]\nfall = [1]\nsteer_step = 0\n"
    "landing_pose = [1, 2, 3]\nlanding_run_counter = 0\n",
    "[jump]\nsteer_step = 31\nlanding_pose = [58, 59, 60]\nlanding_run_counter = 60\n",
    "[ladder]\nclimb_step = 1\nframes_per_cell = 1\n",
    "[ladder]\nclimb_step = 31\nframes_per_cell = 60\n",
    "[collision]\nhit_left = 16\nhit_right = 48\nhit_top = 0\n",
    "[collision]\nhit_left = 47\nhit_right = 48\nhit_top = 59\nhit_bottom = 60\n",
    "[collision]\nhit_left = 16\nhit_right = 17\nhit_top = 0\nhit_bottom = 1\n",
    // Heights on both sides of the one-tile gaps, at each push-out step.
    "[collision]\nhit_top = 29\n",
    "[collision]\nhit_top = 27\n",
    "[collision]\npush_out_step = 2\nhit_top = 30\n[jump]\nfall = [2]\n",
    "[collision]\npush_out_step = 3\nhit_top = 31\nhit_left = 16\nhit_right = 48\n"
    "[jump]\nfall = [30]\n",
    "[collision]\npush_out_step = 3\nhit_top = 0\nhit_bottom = 33\n[jump]\nfall = [3]\n",
};

// Tables as long and as steep as they go, with everything else at its top.
std::string Steepest(int pushOut) {
    const std::string big = "[" + Repeated("31, ", 63) + "31]";
    return "[run]\nstartup_frames = 60\nstandstill_frames = 60\nslow_frames = 60\n"
           "slow_step = 31\nfast_step = 31\npose_positions = [57, 58, 59, 60]\n"
           "[jump]\nfull_rise = " +
           big + "\nhop_rise = " + big + "\nfall = [" + Repeated("31, ", 63) +
           std::to_string(30 - 30 % pushOut) +
           "]\nsteer_step = 31\n[ladder]\nclimb_step = 31\n[collision]\npush_out_step = " +
           std::to_string(pushOut) + "\nhit_left = 16\nhit_right = 48\nhit_top = 0\n";
}

// Tables of 64 zeros: the slowest rise and fall.
std::string Slowest(int pushOut) {
    const std::string zeros = "[" + Repeated("0, ", 63) + "0]";
    return "[jump]\nfull_rise = " + zeros + "\nhop_rise = " + zeros + "\nfall = [" +
           Repeated("0, ", 63) + std::to_string(pushOut) +
           "]\n[collision]\npush_out_step = " + std::to_string(pushOut) + "\n";
}

// Each accepted extreme, run through the sweep of runs and jumps and 20,000
// frames of random keys, keeps every bound (tests/fuzz/tuning_bounds.h).
TEST(TuningBounds, EveryAcceptedExtremeKeepsEveryBound) {
    std::vector<std::string> texts(std::begin(ACCEPTED_EXTREMES), std::end(ACCEPTED_EXTREMES));
    for (int pushOut = 1; pushOut <= 3; ++pushOut) {
        texts.push_back(Steepest(pushOut));
        texts.push_back(Slowest(pushOut));
    }
    for (const std::string& text : texts) {
        Tuning tuning;
        std::string error;
        ASSERT_TRUE(ParseTuningText(text, "extreme.toml", tuning, error)) << error;
        EXPECT_EQ(TuningBoundsBroken(tuning), "") << text;
    }
    EXPECT_EQ(TuningBoundsBroken(DEFAULT_TUNING), "");
}

// What the loader now refuses breaks a bound when the rules are given it
// anyway, on the smallest run that shows it; the loader's one line names
// the entries that clash.
TEST(TuningBounds, EachRefusedTuningBreaksABoundAndIsRefusedByName) {
    struct Case {
        const char* what;
        std::string text;
        void (*change)(Tuning&);
        std::vector<FrameKeys> keys;
        Player start;
        const char* breach;
        const char* line;  // after "bad.toml:"
    };
    Player ladderFoot;  // 6 pixels over the floor, over the ladder's foot
    ladderFoot.x = 352.0f;
    ladderFoot.y = 318.0f;
    const Case cases[] = {
        {"a hit box a tile tall, bumping the blocks of row 10", "[collision]\nhit_bottom = 36\n",
         [](Tuning& t) { t.collision.hitBottom = 36; },
         KeyRuns({{85, FRAME_KEY_RIGHT}, {3, FRAME_KEY_LEFT | FRAME_KEY_X}}), Player{},
         "below the floor",
         "2: collision.hit_bottom: a hit box 32 pixels tall (hit_top 4 to hit_bottom 36) wedges "
         "in the one-tile gaps with collision.push_out_step 1: it must be at most 31 or at least "
         "33 pixels tall"},
        {"a hit box within a push-out step of a tile's height",
         "[collision]\npush_out_step = 3\nhit_bottom = 34\n[jump]\nfall = [3]\n",
         [](Tuning& t) {
             t.collision.pushOutStep = 3;
             t.collision.hitBottom = 34;
             t.jump.fall = MakeStepTable({3});
         },
         RandomKeys(20261222, 20000), Player{}, "",
         "3: collision.hit_bottom: a hit box 30 pixels tall (hit_top 4 to hit_bottom 34) wedges "
         "in the one-tile gaps with collision.push_out_step 3: it must be at most 29 or at least "
         "33 pixels tall"},
        {"a fall that ends on 0", "[jump]\nfall = [0]\n",
         [](Tuning& t) { t.jump.fall = MakeStepTable({0}); },
         KeyRuns({{1, FRAME_KEY_X}, {1100, 0}}), Player{}, "a jump not over",
         "2: jump.fall: jump.fall's last entry 0 must be a multiple of collision.push_out_step 1 "
         "above 0, or a fall that keeps it never lands"},
        {"a fall off the push-out's steps", "[collision]\npush_out_step = 2\n[jump]\nfall = [3]\n",
         [](Tuning& t) {
             t.collision.pushOutStep = 2;
             t.jump.fall = MakeStepTable({3});
         },
         KeyRuns({{1, FRAME_KEY_X}, {1100, 0}}), Player{}, "a jump not over",
         "4: jump.fall: jump.fall's last entry 3 must be a multiple of collision.push_out_step 2 "
         "above 0, or a fall that keeps it never lands"},
        {"the game's own fall under a push-out step it does not divide",
         "[collision]\npush_out_step = 2\n",
         nullptr,
         {},
         Player{},
         "",
         "2: collision.push_out_step: jump.fall's last entry 21 must be a multiple of "
         "collision.push_out_step 2 above 0, or a fall that keeps it never lands"},
        {"a push-out step that stops short over the ladder's foot",
         "[collision]\npush_out_step = 7\n", [](Tuning& t) { t.collision.pushOutStep = 7; },
         KeyRuns({{2, FRAME_KEY_DOWN}}), ladderFoot, "below the floor",
         "2: collision.push_out_step: 7 is out of range (1 to 3, pixels)"},
    };
    for (const Case& c : cases) {
        Tuning tuning = DEFAULT_TUNING;
        std::string error;
        EXPECT_FALSE(ParseTuningText(c.text, "bad.toml", tuning, error)) << c.what;
        EXPECT_EQ(error, std::string("bad.toml:") + c.line) << c.what;
        EXPECT_EQ(tuning, DEFAULT_TUNING) << c.what;
        if (c.change == nullptr) {
            continue;
        }
        c.change(tuning);
        const std::string broken = RunBroken(tuning, c.keys, c.start);
        EXPECT_NE(broken, "") << c.what;
        EXPECT_NE(broken.find(c.breach), std::string::npos) << c.what << ": " << broken;
    }
}

}  // namespace

namespace {

// The default file with bytes changed, dropped and doubled at random (a
// fixed seed): every text either reads, into a tuning that writes and reads
// back as itself, or is refused with one line "mutant.toml:LINE: KEY: ...".
TEST(TuningFile, EveryMutantReadsBackOrGetsItsOneLine) {
    const std::string original = TuningFileText(DEFAULT_TUNING);
    uint64_t state = 20261224;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 33);
    };
    static constexpr char BYTES[] = "[]=,.\"'#\n 0123456789-+_abcxyz\x01\xff";
    int read = 0, refused = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string text = original;
        for (uint32_t edits = 1 + next() % 4; edits > 0; --edits) {
            const size_t at = next() % text.size();
            switch (next() % 3) {
                case 0:
                    text[at] = BYTES[next() % (sizeof(BYTES) - 1)];
                    break;
                case 1:
                    text.erase(at, 1 + next() % 8);
                    break;
                default:
                    text.insert(at, text.substr(at, 1 + next() % 8));
                    break;
            }
        }
        Tuning tuning;
        std::string error;
        if (ParseTuningText(text, "mutant.toml", tuning, error)) {
            ++read;
            Tuning again;
            ASSERT_TRUE(ParseTuningText(TuningFileText(tuning), "again.toml", again, error))
                << error;
            ASSERT_EQ(again, tuning);
        } else {
            ++refused;
            ASSERT_EQ(error.rfind("mutant.toml:", 0), 0u) << error;
            const size_t colon = error.find(':', 12);
            ASSERT_NE(colon, std::string::npos) << error;
            ASSERT_GT(colon, 12u) << error;  // a line number
            ASSERT_EQ(error.find_first_not_of("0123456789", 12), colon) << error;
            ASSERT_EQ(error.find('\n'), std::string::npos) << error;
            for (const char c : error) {  // \x01 and \xff are shown escaped
                ASSERT_TRUE(c >= 0x20 && c < 0x7F) << error;
            }
        }
    }
    EXPECT_GT(read, 100);  // comments and spacing take many edits harmlessly
    EXPECT_GT(refused, 100);
}

}  // namespace
