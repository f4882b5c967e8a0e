// The sensitivity chart's layout: whatever the rows, every text lies inside
// the picture and clear of every other text and of the cells, long names are
// cut, and a row that changes no tile is listed instead of drawn.
#include "lib/pictures/sensitivity_chart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool Overlap(const int32_t* a, const int32_t* b) {
    return a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
}

StandingFrames Stage() {
    StandingFrames frames;
    for (int32_t c = 0; c < STAGE_COLUMNS; ++c) {
        frames.frames[12][c] = 10 + c;
    }
    frames.frames[3][2] = 150;
    return frames;
}

}  // namespace

TEST(SensitivityChartTest, TextsStayInsideAndClearOfEachOtherAndOfTheCells) {
    const StandingFrames before = Stage();
    StandingFrames quicker = before, lost = before, gained = before;
    quicker.frames[12][5] -= 40;
    lost.frames[3][2] = -1;
    gained.frames[0][0] = 7;
    const std::string longName = "jump.a_value_whose_name_is_far_longer_than_its_column[12] +1";
    struct Case {
        const char* what;
        std::vector<SensitivityChartRow> rows;
        size_t drawn, folded;
    };
    std::vector<Case> cases = {
        {"a few of each",
         {{"run.fast_step +1", quicker, 107, 66},
          {"run.startup_frames +1", before, 107, 98},
          {longName, lost, 110, 95},
          {"jump.x -1", gained, 100, 95}},
         3,
         1},
        {"nothing changes", {{"run.a +1", before, 107, 95}, {"run.a -1", before, 107, 95}}, 0, 2},
        {"none", {}, 0, 0},
    };
    // More folded rows than the grid has lines: the legend's column sets the
    // picture's height.
    Case many{"many folded", {{"run.fast_step +1", quicker, 107, 66}}, 1, 60};
    for (int i = 0; i < 60; ++i) {
        many.rows.push_back({"run.unchanged_" + std::to_string(i) + " +1", before, 107, 95});
    }
    cases.push_back(many);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SensitivityChart chart = DrawSensitivityChart(before, c.rows, "HEADING", 107, 95);
        EXPECT_EQ(chart.drawn.size(), c.drawn);
        EXPECT_EQ(chart.folded.size(), c.folded);
        ASSERT_EQ(chart.pixels.size(), size_t(chart.width) * size_t(chart.height));
        const std::vector<int32_t>& l = chart.labels;
        ASSERT_EQ(l.size() % 4, 0u);
        // Every drawn line's cells, as boxes.
        std::vector<int32_t> cells;
        for (size_t line = 0; line < chart.drawn.size(); ++line) {
            for (int32_t r = 0; r < STAGE_ROWS; ++r) {
                int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
                SensitivityCellCentre(line, r, 0, x0, y0);
                SensitivityCellCentre(line, r, STAGE_COLUMNS - 1, x1, y1);
                cells.insert(cells.end(), {x0 - 2, y0 - 6, x1 - x0 + 5, 12});
            }
        }
        for (size_t i = 0; i < l.size(); i += 4) {
            EXPECT_GE(l[i], 0);
            EXPECT_GE(l[i + 1], 0);
            EXPECT_LE(l[i] + l[i + 2], chart.width);
            EXPECT_LE(l[i + 1] + l[i + 3], chart.height);
            for (size_t j = i + 4; j < l.size(); j += 4) {
                EXPECT_FALSE(Overlap(&l[i], &l[j]))
                    << "texts at " << l[i] << "," << l[i + 1] << " and " << l[j] << "," << l[j + 1];
            }
            for (size_t j = 0; j < cells.size(); j += 4) {
                EXPECT_FALSE(Overlap(&l[i], &cells[j]))
                    << "text at " << l[i] << "," << l[i + 1] << " over the cells";
            }
        }
    }
}

TEST(SensitivityChartTest, EachChangeHasAColourOfItsOwnSide) {
    // before, after: the colour must say which way and, for a move, how far.
    const uint32_t reachable = SensitivityCellColour(-1, 5);
    const uint32_t unreachable = SensitivityCellColour(5, -1);
    const uint32_t same = SensitivityCellColour(5, 5);
    const uint32_t never = SensitivityCellColour(-1, -1);
    std::vector<uint32_t> seen = {reachable, unreachable, same, never};
    // One step of each bin, both ways: 1, 2-3, 4-7, 8-15, 16-31, 32+.
    for (int32_t frames : {1, 2, 4, 8, 16, 32}) {
        seen.push_back(SensitivityCellColour(100, 100 - frames));
        seen.push_back(SensitivityCellColour(100, 100 + frames));
        // The bin's edges share its colour.
        const int32_t last = frames == 32 ? 90 : 2 * frames - 1;
        EXPECT_EQ(SensitivityCellColour(100, 100 - last), seen[seen.size() - 2]) << frames;
        EXPECT_EQ(SensitivityCellColour(100, 100 + last), seen.back()) << frames;
    }
    for (size_t i = 0; i < seen.size(); ++i) {
        for (size_t j = i + 1; j < seen.size(); ++j) {
            EXPECT_NE(seen[i], seen[j]) << i << " and " << j;
        }
    }
}
