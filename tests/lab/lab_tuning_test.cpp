// The lab following a tuning file on the null backend: a changed file plays
// the shown take again under the new numbers, exactly as kestrel-trace
// --tuning plays the same keys; a bad file keeps the last good numbers and
// shows its one line.
#include "programs/lab/lab_tuning.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/keys/key_script_writer.h"
#include "lib/sim/jump_measure.h"
#include "lib/sim/run_compare.h"
#include "lib/tuning/tuning_file.h"
#include "platform/null/null_backend.h"
#include "programs/lab/lab.h"
#include "programs/lab/takes.h"

namespace {

namespace fs = std::filesystem;

const char* const SCRIPT = "13 X\n30 -\n20 RIGHT\n";
const char* const RAISED = "[jump]\nfull_rise = [0, 8, 12, 8, 8, 7, 7, 6, 6, 5, 5, 4, 3, 3]\n";

struct LabTuningTest : testing::Test {
    fs::path dir;
    Lab lab;
    LabTuningTest() {
        dir = fs::temp_directory_path() /
              ("kestrel-lab-tuning-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        NullReset();
    }
    ~LabTuningTest() override {
        NullReset();
        fs::remove_all(dir);
    }
    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
    // The lab on the script, paused at its end, following tuning.toml.
    void Open(const std::string& tuningText) {
        std::string error;
        ASSERT_TRUE(OpenLabTuning(lab, Write("tuning.toml", tuningText).string(), error)) << error;
        std::istringstream in(SCRIPT);
        KeyScript script;
        ASSERT_TRUE(ParseKeyScript(in, script, error));
        StartLab(lab, script);
        PauseAt(lab, script.frames);
        LoadTextures(lab.display);
        CreateSpriteBatch(lab.display);
    }
    // One check's worth of display ticks, paused.
    void Wait() {
        for (int64_t i = 0; i < LAB_TUNING_CHECK_TICKS; ++i) {
            LabTick(lab);
        }
    }
    // The shown take as the trace's CSV rows (without the header).
    std::vector<std::string> LabRows() const {
        std::vector<std::string> rows;
        const LabTimeline& t = lab.timeline;
        for (size_t f = 0; f < t.records.size(); ++f) {
            const int64_t sounds = f == 0 ? 0 : t.landingSounds[f] - t.landingSounds[f - 1];
            std::string row = std::to_string(f);
            for (const std::string& field : RecordFields(t.records[f], sounds)) {
                row += "," + field;
            }
            rows.push_back(row);
        }
        return rows;
    }
    // What kestrel-trace --tuning prints for the same keys.
    std::vector<std::string> TraceRows(const fs::path& tuning) {
        const fs::path keys = Write("take.keys", SCRIPT);
        const std::string command = std::string(KESTREL_BUILD_DIR) + "/kestrel-trace --tuning '" +
                                    tuning.string() + "' '" + keys.string() + "'";
        std::vector<std::string> rows;
        FILE* pipe = popen(command.c_str(), "r");
        EXPECT_NE(pipe, nullptr);
        std::string text;
        char buffer[4096];
        for (size_t got;
             pipe != nullptr && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            text.append(buffer, got);
        }
        EXPECT_EQ(pipe != nullptr ? pclose(pipe) : -1, 0) << command;
        std::istringstream lines(text);
        std::string line;
        std::getline(lines, line);  // the header
        while (std::getline(lines, line)) {
            rows.push_back(line);
        }
        return rows;
    }
    // F10's legend as the canvas drew it: its box, and how many of its
    // pixels are of colour; an empty box when it was not drawn.
    std::pair<PixelRect, int64_t> MovedBox(uint32_t colour) {
        const Canvas& canvas = ComposeLab(lab);
        for (const Lab::LegendSpot& s : lab.legendSpots) {
            if (s.row == CONTROL_F10 - CONTROL_DRAWING) {
                int64_t count = 0;
                for (int32_t y = s.box.y; y < s.box.y + s.box.height; ++y) {
                    for (int32_t x = s.box.x; x < s.box.x + s.box.width; ++x) {
                        count +=
                            canvas.pixels[size_t(y) * size_t(canvas.width) + size_t(x)] == colour;
                    }
                }
                return {s.box, count};
            }
        }
        return {PixelRect{}, 0};
    }
};

TEST_F(LabTuningTest, AChangedFilePlaysTheTakeAgainAsTheTraceToolDoes) {
    Open("");
    const std::vector<std::string> before = LabRows();
    EXPECT_EQ(before, TraceRows(dir / "tuning.toml"));
    const int64_t shown = lab.timeline.frame;

    const fs::path raised = Write("tuning.toml", RAISED);
    Wait();
    EXPECT_EQ(lab.tuning.reloads, 1);
    EXPECT_EQ(lab.tuning.error, "");
    EXPECT_EQ(lab.timeline.frame, shown);
    EXPECT_EQ(lab.timeline.tuning, &lab.tuning.current);
    const std::vector<std::string> after = LabRows();
    EXPECT_NE(after, before);
    EXPECT_EQ(after, TraceRows(raised));
    // The old path stays as the ghost; the box says what moved.
    ASSERT_EQ(lab.tuning.ghost.size(), lab.timeline.records.size());
    EXPECT_EQ(lab.tuning.ghost[20].y, 217.0f);      // the game's apex
    EXPECT_EQ(lab.timeline.records[20].y, 214.0f);  // 3 pixels higher
    const std::vector<std::string>& moved = lab.tuning.moved;
    ASSERT_GE(moved.size(), 13u);
    EXPECT_EQ(std::vector<std::string>(moved.begin(), moved.begin() + 3),
              (std::vector<std::string>{"jump apex 107 > 110", "jump air 38 > 39", "hop apex 24"}));
    // The golden traces, as kestrel-trace --tuning --expect tells them: the
    // full jump parts at its third rise step, frame 3; the ladder climb and
    // the run across press X in a run at frame 91, take off in frame 92 and
    // part at the third step, frame 94; the shortest hop lets go before it.
    const auto golden = std::find(moved.begin(), moved.end(), "golden traces");
    ASSERT_LE(golden + 7, moved.end());
    EXPECT_EQ(std::vector<std::string>(golden + 1, golden + 7),
              (std::vector<std::string>{" full_jump from 3", " ladder_climb from 94",
                                        " run_across from 94", " shortest_hop same",
                                        "1 entry changed", " jump.full_rise[3] 9>12"}));
    // In the legends, switched on by the change, its head lit.
    EXPECT_TRUE(lab.drawings.moved);
    EXPECT_GT(MovedBox(0xFF60C0FFu).second, 20);

    // The same text again is no change.
    Write("tuning.toml", RAISED);
    Wait();
    EXPECT_EQ(lab.tuning.reloads, 1);
}

TEST_F(LabTuningTest, ABadFileKeepsTheLastGoodTuningAndShowsItsLine) {
    Open(RAISED);
    const std::vector<std::string> good = LabRows();
    const fs::path bad = Write("tuning.toml", "[jump]\nsteer_step = 99\n");
    Wait();
    EXPECT_EQ(lab.tuning.reloads, 0);
    EXPECT_EQ(lab.tuning.error,
              bad.string() + ":2: jump.steer_step: 99 is out of range (0 to 31, pixels per frame)");
    EXPECT_EQ(lab.message, "tuning kept: the file is bad");
    EXPECT_EQ(LabRows(), good);
    EXPECT_GT(MovedBox(0xFFFF3030u).second, 100);  // its line in red
    // Mended, it is read.
    Write("tuning.toml", "[jump]\nsteer_step = 4\n");
    Wait();
    EXPECT_EQ(lab.tuning.reloads, 1);
    EXPECT_EQ(lab.tuning.error, "");
    EXPECT_EQ(lab.tuning.current.jump.steerStep, 4);
}

TEST_F(LabTuningTest, ABadFileAtTheStartIsRefusedWithItsLine) {
    std::string error;
    const fs::path bad = Write("bad.toml", "[jmup]\n");
    EXPECT_FALSE(OpenLabTuning(lab, bad.string(), error));
    EXPECT_EQ(error, bad.string() +
                         ":1: jmup: unknown table; the tables are [run], [jump], [ladder] and "
                         "[collision]");
}

// A pipe would block the lab's every frame: it is refused at the start,
// and while followed the last good numbers stay and the panel says why.
TEST_F(LabTuningTest, APipeIsRefusedAndNeverReadFrom) {
    const fs::path pipe = dir / "pipe.toml";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::string error;
    EXPECT_FALSE(OpenLabTuning(lab, pipe.string(), error));
    EXPECT_EQ(error, pipe.string() + ": cannot read: not a regular file");

    Open(RAISED);
    fs::remove(dir / "tuning.toml");
    ASSERT_EQ(mkfifo((dir / "tuning.toml").c_str(), 0600), 0);
    Wait();
    EXPECT_EQ(lab.message, (dir / "tuning.toml").string() + ": cannot read: not a regular file");
    EXPECT_EQ(lab.tuning.current.jump.fullRise.steps[3], 12);
    EXPECT_EQ(lab.tuning.error, "");
}

// Whatever the file turns into while followed, the check says why and the
// last good numbers stay: nothing it meets is thrown past the lab.
TEST_F(LabTuningTest, AFileThatTurnsUnreadableKeepsTheTuningAndSaysWhy) {
    struct Case {
        const char* what;
        void (*make)(const fs::path& file, const fs::path& dir);
        const char* why;  // after "FILE: cannot read: "
    };
    const Case cases[] = {
        {"a loop of links",
         [](const fs::path& file, const fs::path& dir) {
             fs::create_symlink(dir / "loop.toml", file);
             fs::create_symlink(file, dir / "loop.toml");
         },
         "Too many levels of symbolic links"},
        {"a folder", [](const fs::path& file, const fs::path&) { fs::create_directory(file); },
         "not a regular file"},
    };
    for (const Case& c : cases) {
        Open(RAISED);
        const fs::path file = dir / "tuning.toml";
        fs::remove(file);
        std::error_code ignored;
        fs::remove(dir / "loop.toml", ignored);
        c.make(file, dir);
        Wait();
        EXPECT_EQ(lab.message, file.string() + ": cannot read: " + c.why) << c.what;
        EXPECT_EQ(lab.tuning.current.jump.fullRise.steps[3], 12) << c.what;
        EXPECT_EQ(lab.tuning.reloads, 0) << c.what;
        fs::remove_all(file);
    }
}

// W writes the game's own numbers into the next free name of the working
// folder, never over a file, and the lab follows what it wrote: a file
// followed before is let go, its numbers replaced by the game's, and an
// edit of the new file tunes the take.
TEST_F(LabTuningTest, WWritesTheGamesNumbersAndFollowsTheFile) {
    Open(RAISED);
    const std::vector<std::string> raisedRows = LabRows();
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    Write("tuning-001.toml", "# the user's own\n");
    LabControl(lab, LabControlOfKey('W'), true);
    LabControl(lab, LabControlOfKey('W'), false);
    fs::current_path(before);

    std::ifstream kept(dir / "tuning-001.toml");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "# the user's own\n");
    std::ifstream written(dir / "tuning-002.toml", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(written), {}};
    EXPECT_EQ(text, TuningFileText(DEFAULT_TUNING));
    Tuning read;
    std::string error;
    ASSERT_TRUE(ParseTuningText(text, "tuning-002.toml", read, error)) << error;
    EXPECT_TRUE(read == DEFAULT_TUNING);
    EXPECT_EQ(lab.message, "wrote the game's numbers to 'tuning-002.toml'; edit it to tune");
    EXPECT_EQ(lab.tuning.path, "tuning-002.toml");
    EXPECT_TRUE(lab.tuning.current == DEFAULT_TUNING);
    const std::vector<std::string> ownRows = LabRows();
    EXPECT_NE(ownRows, raisedRows);
    EXPECT_EQ(ownRows, TraceRows(dir / "tuning-002.toml"));

    // The lab reads the file it follows from the working folder.
    fs::current_path(dir);
    Write("tuning-002.toml", RAISED);
    Wait();
    fs::current_path(before);
    EXPECT_EQ(lab.tuning.error, "");
    EXPECT_EQ(LabRows(), raisedRows);
}

// A working folder gone (as root, the one folder nothing can be written to)
// takes nothing and keeps the file followed.
TEST_F(LabTuningTest, WSaysWhyWhenNothingCanBeWritten) {
    Open(RAISED);
    const fs::path before = fs::current_path();
    fs::create_directories(dir / "gone");
    fs::current_path(dir / "gone");
    fs::remove(dir / "gone");
    const bool written = WriteLabDefaultTuning(lab);
    fs::current_path(before);
    EXPECT_FALSE(written);
    EXPECT_EQ(lab.message.rfind("cannot write 'tuning-001.toml': ", 0), 0u) << lab.message;
    EXPECT_EQ(lab.tuning.path, (dir / "tuning.toml").string());
    EXPECT_FALSE(lab.tuning.current == DEFAULT_TUNING);
}

// The game's own numbers move nothing. The running jump grazes block 5,6
// on the stage and is cut to 95 pixels: the figure is the open floor's,
// the stage's under it with the block.
TEST(WhatMoved, TheGamesOwnMovesNothing) {
    const std::vector<std::string> lines = WhatMoved(DEFAULT_TUNING, DEFAULT_TUNING);
    EXPECT_EQ(
        std::vector<std::string>(lines.begin(), lines.begin() + 6),
        (std::vector<std::string>{"jump apex 107", "jump air 38", "hop apex 24", "hop air 16",
                                  "run jump 120 px", "  stage 95 px: block 5,6 at frame 59"}));
    EXPECT_EQ(lines[7], " full_jump same");
    EXPECT_EQ(lines.back(), "0 entries changed");
}

}  // namespace

namespace {

// The ghost is the take that was shown at the reload: shown again, another
// take has none; and the other take is played under the new numbers too.
TEST_F(LabTuningTest, TheGhostStaysWithItsTake) {
    Open("");
    const int32_t first = ShownTake(lab).number;
    Write("tuning.toml", RAISED);
    Wait();
    EXPECT_EQ(lab.tuning.ghostTake, first);
    const int32_t second = NewTake(lab);
    EXPECT_NE(second, first);
    EXPECT_NE(ShownTake(lab).number, lab.tuning.ghostTake);
    ASSERT_TRUE(ShowTake(lab, first, -1));
    EXPECT_EQ(ShownTake(lab).number, lab.tuning.ghostTake);
    EXPECT_EQ(lab.timeline.records[20].y, 214.0f);  // played again under the raised rise
}

}  // namespace

namespace {

// A faster run: on the open floor the jump carries further; on the stage
// it meets block 7,8 and is cut shorter still, which the box says, so the
// shorter distance is not read as a shorter jump. Where nothing cuts a
// jump (the full jump, the hop) the stage adds no line.
TEST(WhatMoved, AJumpTheStageCutsShortIsMeasuredOnTheOpenFloor) {
    Tuning faster = DEFAULT_TUNING;
    faster.run.fastStep = 5;
    const std::vector<std::string> lines = WhatMoved(DEFAULT_TUNING, faster);
    ASSERT_GT(lines.size(), 6u);
    EXPECT_EQ(lines[4], "run jump 120 > 122 px");
    EXPECT_EQ(lines[5], "  stage 95 > 56 px: block 7,8 at frame 47");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("  stage", 0) == 0; }),
              1);
    // The open floor cuts nothing, in each of the three jumps.
    for (int32_t kind = 0; kind < JUMP_KIND_COUNT; ++kind) {
        const JumpMeasures m = MeasureJumpKinds(faster);
        EXPECT_TRUE(m.open[kind].jumped) << kind;
        EXPECT_EQ(m.open[kind].cutFrame, -1) << kind;
        EXPECT_GT(m.open[kind].air, 0) << kind;
    }
}

// The box is in the legends, clear of the stage area (and so of the F6
// map over it), in every layout the lab opens in; F10 hides it.
TEST_F(LabTuningTest, TheMovedBoxCoversNeitherTheStageNorTheMapInEveryLayout) {
    Open("");
    Write("tuning.toml", RAISED);
    Wait();
    ASSERT_EQ(lab.tuning.reloads, 1);
    lab.drawings.map = true;
    const PixelRect stage{0, 0, LAB_STAGE_WIDTH, LAB_CANVAS_HEIGHT};
    const struct {
        int32_t width, height, kind;
    } screens[] = {{1280, 720, LAB_LAYOUT_WIDE},
                   {1280, 800, LAB_LAYOUT_COLUMN},
                   {1024, 768, LAB_LAYOUT_NARROW},
                   {600, 1000, LAB_LAYOUT_BELOW}};
    for (const auto& s : screens) {
        FitLabToOutput(lab, s.width, s.height);
        ASSERT_EQ(lab.layout.kind, s.kind);
        const PixelRect box = MovedBox(0xFF60C0FFu).first;
        EXPECT_GT(box.height, 120)
            << s.width << "x" << s.height << " left out: " << lab.legendsLeftOut
            << " message: " << lab.message;
        EXPECT_FALSE(box.x < stage.x + stage.width && stage.x < box.x + box.width &&
                     box.y < stage.y + stage.height && stage.y < box.y + box.height)
            << s.width << "x" << s.height;
        EXPECT_LE(box.x + box.width, lab.layout.width);
        EXPECT_LE(box.y + box.height, lab.layout.height);
    }
    LabControl(lab, CONTROL_F10, true);
    EXPECT_FALSE(lab.drawings.moved);
    EXPECT_EQ(MovedBox(0xFF60C0FFu).first.height, 0);
}

}  // namespace
