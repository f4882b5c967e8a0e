// The chart of what one step of each tuning value does to the stage: one
// line per value and step, one cell per tile (the stage's rows side by side,
// each its 16 tiles left to right), each cell coloured by what became of the
// fewest frames to stand on that tile. Steps that change no tile are listed
// under the chart instead of drawn as empty lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/sim/standing_change.h"

struct SensitivityChartRow {
    std::string name;  // as in the tuning file, with its step: "run.fast_step +1"
    StandingFrames after;
    int32_t apex = 0, runJump = 0;  // pixels, shown beside the cells
};

struct SensitivityChart {
    std::vector<uint32_t> pixels;  // ARGB, width * height
    int32_t width = 0, height = 0;
    std::vector<size_t> drawn;    // the rows given a line, top to bottom
    std::vector<size_t> folded;   // the rows that changed no tile
    std::vector<int32_t> labels;  // x, y, w, h of every text drawn, outline included
};

// heading: the first line (what was searched from where); apex, runJump:
// the base tuning's jump figures.
SensitivityChart DrawSensitivityChart(const StandingFrames& before,
                                      const std::vector<SensitivityChartRow>& rows,
                                      const std::string& heading, int32_t apex, int32_t runJump);

// The colour of a cell: became reachable (green) or unreachable (magenta),
// quicker (blues) or slower (oranges), darker the more frames (1, 2-3, 4-7,
// 8-15, 16-31, 32 and more), grey for the same, near black for never stood
// on under either.
uint32_t SensitivityCellColour(int32_t before, int32_t after);

// The centre of the cell of tile (column, row) on the chart's line-th drawn
// line, in picture pixels.
void SensitivityCellCentre(size_t line, int32_t row, int32_t column, int32_t& x, int32_t& y);
