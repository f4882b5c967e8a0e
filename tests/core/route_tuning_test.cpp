// kestrel-route under a tuning file and against another: run as a user runs
// it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "lib/tuning/tuning_file.h"
#include "tests/core/tool_run.h"

namespace {

namespace fs = std::filesystem;

struct RouteTuningTest : testing::Test {
    fs::path dir;
    RouteTuningTest() { dir = MakeTestFolder("kestrel-route-tuning"); }
    ~RouteTuningTest() override { fs::remove_all(dir); }
    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
    ToolRun Route(const std::string& args) {
        return RunInFolder(
            std::string(KESTREL_BUILD_DIR) + "/kestrel-route --threads 2 --max-frames 120 " + args,
            dir);
    }
};

// Without a jump (a rise of one step of 0, a hop of one step of 0: the
// ceiling test's pixel a frame, 2 pixels in all) the 32 pixels of the wall of
// row 10 cannot be climbed: of the 15 tiles the game stands on within 120
// frames only the 8 floor tiles left of the wall stay, the wall's and
// everything right of it become unreachable.
TEST_F(RouteTuningTest, WithoutAJumpTheWallCannotBePassed) {
    const fs::path flat = Write("flat.toml", "[jump]\nfull_rise = [0]\nhop_rise = [0]\n");
    const ToolRun compare = Route("--compare-tuning " + flat.string());
    ASSERT_EQ(compare.status, 0) << compare.err;
    EXPECT_NE(compare.out.find("  column 9, row 10: became unreachable (was 93 frames)\n"),
              std::string::npos)
        << compare.out;
    EXPECT_NE(
        compare.out.find("; 16 stood on under the game's own, 9 under " + flat.string() + "\n"),
        std::string::npos)
        << compare.out;
    EXPECT_EQ(compare.out.find("became reachable"), std::string::npos);

    const ToolRun blocked = Route("--tuning " + flat.string() + " --to-tile 9,10");
    EXPECT_EQ(blocked.status, 1) << blocked.out << blocked.err;
    EXPECT_NE(blocked.out.find("unreachable: no route to stand on tile 9,10"), std::string::npos);
    EXPECT_EQ(Route("--to-tile 9,10").status, 0);
}

// The game's own numbers, written and read back, change no tile; the map of
// the comparison is written.
TEST_F(RouteTuningTest, TheWrittenDefaultsChangeNothing) {
    const fs::path own = Write("own.toml", TuningFileText(DEFAULT_TUNING));
    const ToolRun run =
        Route("--compare-tuning " + own.string() + " --map " + (dir / "map.png").string());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("  no tile changed\n0 tiles changed; 16 stood on under the game's own, "
                           "16 under " +
                           own.string() + "\n"),
              std::string::npos)
        << run.out;
    EXPECT_GT(fs::file_size(dir / "map.png"), 1000u);
}

TEST_F(RouteTuningTest, ABadTuningFileIsRefusedBeforeTheSearch) {
    const fs::path bad = Write("bad.toml", "[run]\nfast_step = 40\n");
    const ToolRun run = Route("--tuning " + bad.string());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "kestrel-route: " + bad.string() +
                           ":2: run.fast_step: 40 is out of range (0 to 31, pixels per frame)\n");
}

}  // namespace
