// The trace tool, run as a user runs it: script in, CSV out, frames as PNG.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/frame_sequence.h"
#include "gfx/display.h"
#include "player/player.h"
#include "test_support.h"
#include "tools/trace_script.h"

namespace {

namespace fs = std::filesystem;

struct TraceRun {
    int status = -1;
    std::string out, err;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct TraceTest : testing::Test {
    fs::path dir;
    TraceTest() {
        dir = fs::temp_directory_path() /
              ("kestrel-trace-test-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    ~TraceTest() override { fs::remove_all(dir); }

    // Runs kestrel-trace with args, the script on standard input.
    TraceRun Run(const std::string& args, const std::string& script) {
        std::ofstream(dir / "script.txt") << script;
        const std::string command = std::string(KESTREL_BUILD_DIR) + "/kestrel-trace " + args +
                                    " < " + (dir / "script.txt").string() + " > " +
                                    (dir / "out").string() + " 2> " + (dir / "err").string();
        TraceRun run;
        const int raw = std::system(command.c_str());
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = ReadFile(dir / "out");
        run.err = ReadFile(dir / "err");
        return run;
    }
};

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

constexpr int COLUMN_STATE = 1, COLUMN_COUNTER = 4, COLUMN_Y = 13, COLUMN_CELL_X = 14,
              COLUMN_SOUND = 16;

TEST_F(TraceTest, FullJumpRowsMatchTheJumpTable) {
    const TraceRun run = Run("", "42 X\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto rows = Rows(run.out);
    ASSERT_EQ(rows.size(), 44u);
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
              "frame,state,prevState,facing,counter,running,jumpLatch,jumpPhase,jumpStart,"
              "fullRiseDone,hopIndex,hopReset,x,y,cellX,cellY,sound");
    const std::vector<std::string> start = {"0", "0", "0", "0", "0",   "0",  "2", "5", "1",
                                            "0", "0", "1", "0", "324", "64", "0", "0"};
    EXPECT_EQ(rows[1], start);
    for (int frame = 1; frame <= 42; ++frame) {
        const auto& row = rows[frame + 1];
        ASSERT_EQ(row.size(), 17u);
        EXPECT_EQ(row[0], std::to_string(frame));
        EXPECT_EQ(row[COLUMN_Y], std::to_string(int(FULL_JUMP_Y[frame - 1]))) << "frame " << frame;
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
    const int entry = 201;
    ASSERT_EQ(rows[entry + 1][COLUMN_STATE], "8");
    EXPECT_EQ(rows[entry + 1][COLUMN_Y], "324");
    int changes = 0;
    for (int frame = entry + 1; frame < entry + 129; ++frame) {
        ASSERT_EQ(rows[frame + 1][COLUMN_STATE], "8") << frame;
        EXPECT_EQ(std::stoi(rows[frame + 1][COLUMN_Y]), 324 - 2 * (frame - entry)) << frame;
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
    EXPECT_EQ(Rows(compact.out).size(), 7u);
}

TEST_F(TraceTest, ReadsTheScriptFromAFile) {
    std::ofstream(dir / "jump.txt") << "5 X\n";
    const TraceRun fromFile = Run((dir / "jump.txt").string(), "");
    const TraceRun fromStdin = Run("", "5 X\n");
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_EQ(fromFile.out, fromStdin.out);
}

struct BadInput {
    const char* name;
    std::string args;
    std::string script;
    std::string message;
};

class TraceErrors : public TraceTest, public testing::WithParamInterface<BadInput> {};

TEST_P(TraceErrors, OneLineOnStderrNothingOnStdoutStatus2) {
    const BadInput& c = GetParam();
    std::string args = c.args;
    if (const size_t at = args.find("@DIR"); at != std::string::npos) {
        args.replace(at, 4, dir.string());
    }
    const TraceRun run = Run(args, c.script);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(run.err.rfind("kestrel-trace: ", 0), 0u) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TraceErrors,
    testing::Values(BadInput{"UnknownKey", "", "X\n- \nQ\n", "line 3: unknown key 'Q'"},
                    BadInput{"ZeroCount", "", "0 X\n", "line 1: bad count '0'"},
                    BadInput{"CountWithLetters", "", "\n12a X\n", "line 2: bad count '12a'"},
                    BadInput{"HugeCount", "", "99999999999999999999 X\n", "line 1: bad count"},
                    BadInput{"DashWithKeys", "", "- X\n", "line 1: '-'"},
                    BadInput{"ShotBeyondScript", "--shot 4:@DIR/a.png", "3 X\n", "--shot 4"},
                    BadInput{"ShotZero", "--shot 0:@DIR/a.png", "3 X\n", "--shot '0:"},
                    BadInput{"UnreadableScript", "@DIR/missing.txt", "", "missing.txt"},
                    BadInput{"UnwritablePng", "--shot 1:@DIR/no/such/dir/a.png", "3 X\n",
                             "/no/such/dir/a.png"},
                    BadInput{"UnknownOption", "--fast", "X\n", "unknown option '--fast'"}),
    [](const testing::TestParamInfo<BadInput>& info) { return info.param.name; });

TEST_F(TraceTest, AFailedShotLeavesNoPictureBehind) {
    const TraceRun run = Run("--shot 1:" + (dir / "first.png").string() +
                                 " --shot 2:" + (dir / "no/such/dir/second.png").string(),
                             "3 X\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_FALSE(fs::exists(dir / "first.png"));
}

TEST_F(TraceTest, HelpListsUsageAndKeys) {
    const TraceRun run = Run("--help", "");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("usage: kestrel-trace [OPTION]... [SCRIPT]"), std::string::npos);
    EXPECT_NE(run.out.find("H L K J X LEFT RIGHT UP DOWN"), std::string::npos);
}

// Reads an 8-bit RGB PNG into ARGB pixels.
bool ReadPng(const fs::path& path, int& width, int& height, std::vector<uint32_t>& pixels) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return false;
    }
    image.format = PNG_FORMAT_BGRA;
    width = int(image.width);
    height = int(image.height);
    pixels.assign(size_t(width) * height, 0);
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

TEST_F(TraceTest, ShotIsTheFrameTheCoreComposes) {
    const std::string script = "30 RIGHT\n10 X\n";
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
        for (int64_t n = 0; n < r.count && frame < 35; ++n, ++frame) {
            RenderFrame(game, display);
        }
    }
    ASSERT_EQ(pixels.size(), display.spriteBatch->backBuffer.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        ASSERT_EQ(pixels[i], display.spriteBatch->backBuffer[i]) << "pixel " << i;
    }
}

}  // namespace
