// What two tunings change in the fewest frames to stand on each tile.
#include <gtest/gtest.h>

#include <vector>

#include "lib/pictures/standing_marks.h"

namespace {

// Compares two hand-filled tables of fewest frames per tile, indexed by row and then column, and
// checks the list, the text and the drawing made from them. The fixture holds one tile of each
// kind of change plus a start tile equal in both, and the tests share these values, so changing
// one alters the expected text and colours.
struct StandingChangeTest : testing::Test {
    StandingFrames before, after;
    StandingChangeTest() {
        before.frames[11][0] = 0;  // the start
        after.frames[11][0] = 0;
        before.frames[9][9] = 95;  // quicker
        after.frames[9][9] = 91;
        before.frames[7][7] = 160;  // slower
        after.frames[7][7] = 171;
        after.frames[3][3] = 310;   // became reachable
        before.frames[1][0] = 400;  // became unreachable
    }
};

TEST_F(StandingChangeTest, ListsEveryChangedTileRowByRow) {
    const std::vector<StandingChange> changes = StandingChanges(before, after);
    // The start tile is the same in both tables, so it is not listed, yet it counts in the "4
    // stood on" totals: its 0 frames means reached, not unreachable.
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0].row, 1);
    EXPECT_EQ(changes[3].row, 9);
    EXPECT_EQ(StandingChangesText(before, after, "game", "mine.toml"),
              "fewest frames to stand on each tile, game -> mine.toml:\n"
              "  column 0, row 1: became unreachable (was 400 frames)\n"
              "  column 3, row 3: became reachable, 310 frames\n"
              "  column 7, row 7: 160 -> 171 frames (+11)\n"
              "  column 9, row 9: 95 -> 91 frames (-4)\n"
              "4 tiles changed; 4 stood on under game, 4 under mine.toml\n");
    EXPECT_EQ(StandingChangesText(before, before, "game", "game"),
              "fewest frames to stand on each tile, game -> game:\n"
              "  no tile changed\n"
              "0 tiles changed; 4 stood on under game, 4 under game\n");
}

// Each tile's frame is drawn in its change's colour; a tile stood on under
// neither is left alone.
TEST_F(StandingChangeTest, FramesEachTileInItsChangesColour) {
    std::vector<uint32_t> pixels(size_t(512) * 448, 0xFF000000u);
    PathCanvas canvas;
    canvas.pixels = pixels.data();
    canvas.width = 512;
    canvas.height = 448;
    canvas.originX = 0.0f;
    canvas.scale = 1.0f;
    DrawStandingChanges(canvas, before, after);
    auto at = [&](int32_t column, int32_t row) {
        return pixels[size_t(row * 32) * 512 + size_t(column * 32)];  // the tile's corner
    };
    EXPECT_EQ(at(3, 3), 0xFF30E040u);
    EXPECT_EQ(at(0, 1), 0xFFFF3030u);
    EXPECT_EQ(at(9, 9), 0xFFFFE030u);
    EXPECT_EQ(at(7, 7), 0xFF40A0FFu);
    EXPECT_EQ(at(0, 11), 0xFFB0B0B0u);
    EXPECT_EQ(at(12, 5), 0xFF000000u);
}

}  // namespace
