/*
 * Paints a chart of how single tuning steps alter the fewest frames needed to stand on each tile.
 * DrawSensitivityChart first splits the rows into those that change a tile and those that don't,
 * because both counts decide the picture's height and so the size of the pixel buffer. Drawing
 * then goes through a canvas pointing into that buffer, while a label list gathers the texts'
 * boxes and is copied into the result at the end. The grid, its headings and SensitivityCellCentre
 * take positions from the same two helpers, so a point looked up later matches the cell painted.
 */
#include "lib/pictures/sensitivity_chart.h"

#include <algorithm>
#include <string>

#include "lib/pictures/path_marks.h"

namespace {

constexpr int32_t TEXT = 2;  // the font's scale
constexpr int32_t MARGIN = 8;
// Columns are chained, each starting where the one before ends plus a gap: names at 8, rise at
// 240, carry at 288, grid at 352. Widening one moves everything to its right, and the picture's
// width with it.
constexpr int32_t NAME_X = MARGIN, NAME_W = 28 * 8;
constexpr int32_t RISE_X = NAME_X + NAME_W + 8, RISE_W = 40;
constexpr int32_t CARRY_X = RISE_X + RISE_W + 8, CARRY_W = 48;
constexpr int32_t GRID_X = CARRY_X + CARRY_W + 16;
// Both steps include the space between cells: 4 of the 5 pixels across are painted, and 12 of the
// 14 down.
constexpr int32_t CELL_W = 5, CELL_H = 12, PITCH = 14;
constexpr int32_t GROUP_W = STAGE_COLUMNS * CELL_W, GROUP_GAP = 6;
// The last group has no gap after it, so one is taken off.
constexpr int32_t GRID_W = STAGE_ROWS * (GROUP_W + GROUP_GAP) - GROUP_GAP;
constexpr int32_t HEADER_Y = 44, GRID_Y = 64;
constexpr int32_t LEGEND_X = GRID_X + GRID_W + 16, LEGEND_W = 29 * 8;
constexpr int32_t WIDTH = LEGEND_X + LEGEND_W + MARGIN;
constexpr int32_t LINE = 14;  // a line of text, outline included, and a gap
constexpr int32_t FOLD_W = 30 * 8, FOLD_GAP = 8;

constexpr uint32_t BACKGROUND = 0xFF101010u;
constexpr uint32_t NEVER = 0xFF2A2A2Au;
constexpr uint32_t SAME = 0xFF666666u;
constexpr uint32_t REACHABLE = 0xFF30E040u;
constexpr uint32_t UNREACHABLE = 0xFFE040E0u;
constexpr uint32_t WHITE = 0xFFFFFFFFu;
constexpr uint32_t GREY = 0xFFB8B8B8u;
constexpr uint32_t RULE = 0xFF3C3C3Cu;

// By the bins of BinOf, the faintest first.
constexpr uint32_t QUICKER[] = {0xFFA8C0DCu, 0xFF80ACE8u, 0xFF5894F0u,
                                0xFF3474F0u, 0xFF2050D0u, 0xFF1830A0u};
// Indexed by the same bin as QUICKER and BIN_TEXT, so the three arrays must keep equal lengths.
constexpr uint32_t SLOWER[] = {0xFFDCC0A0u, 0xFFE8A878u, 0xFFF08C50u,
                               0xFFF06830u, 0xFFD04820u, 0xFFA02818u};
// These texts repeat the bounds BinOf works out; change them together.
constexpr const char* BIN_TEXT[] = {"1", "2-3", "4-7", "8-15", "16-31", "32+"};

// 1, 2-3, 4-7, 8-15, 16-31, 32 and more: a change of a frame and one of
// dozens both read.
int32_t BinOf(int32_t frames) {
    int32_t bin = 0;
    // The upper bound of a bin doubles each time: 2, 4, 8, 16, 32. For 5 frames, 5 >= 2 and 5 >= 4
    // pass but 5 >= 8 does not, giving bin 2, "4-7". Stopping at 5 keeps large changes inside the
    // six-colour arrays.
    while (bin < 5 && frames >= (2 << bin)) {
        ++bin;
    }
    return bin;
}

// text, cut with "..." to fit width pixels.
std::string Fit(std::string text, int32_t width) {
    if (LabelWidth(text, TEXT) <= width) {
        return text;
    }
    // The dots are measured along with the text, so the result fits as a whole. If even the dots
    // are too wide, the loop ends on empty text and they are returned alone.
    while (!text.empty() && LabelWidth(text + "...", TEXT) > width) {
        text.pop_back();
    }
    return text + "...";
}

void RightLabel(PathCanvas& canvas, int32_t right, int32_t y, const std::string& text,
                uint32_t argb) {
    DrawLabel(canvas, right - LabelWidth(text, TEXT) + 1, y, text, argb, TEXT);
}

int32_t LineTop(size_t line) {
    return GRID_Y + int32_t(line) * PITCH;
}

int32_t CellLeft(int32_t row, int32_t column) {
    return GRID_X + row * (GROUP_W + GROUP_GAP) + column * CELL_W;
}

// The part before the first dot: "run.fast_step +1" gives "run". A name without a dot is returned
// whole, since substr accepts npos as its length.
std::string TableOf(const std::string& name) {
    return name.substr(0, name.find('.'));
}

bool ChangesAnything(const StandingFrames& before, const StandingFrames& after) {
    return !StandingChanges(before, after).empty();
}

// The key, one entry a line from y; returns the y under it.
int32_t DrawKey(PathCanvas& canvas, int32_t y) {
    // Captures y by reference, so each call moves the next entry, and finally the returned y, one
    // line down.
    auto entry = [&](uint32_t colour, const std::string& text) {
        FillRect(canvas, LEGEND_X, y + 1, 16, 10, colour);
        DrawLabel(canvas, LEGEND_X + 22, y + 1, Fit(text, LEGEND_W - 22), GREY, TEXT);
        y += LINE;
    };
    DrawLabel(canvas, LEGEND_X, y, "EACH CELL: A TILE", WHITE, TEXT);
    y += LINE + 4;
    entry(REACHABLE, "BECAME REACHABLE");
    // Counts down here and up for the slower bins, so the key reads as one scale: strongest gain,
    // faint, same, faint, strongest loss.
    for (int32_t bin = 5; bin >= 0; --bin) {
        entry(QUICKER[bin], std::string("QUICKER ") + BIN_TEXT[bin] + " FR");
    }
    entry(SAME, "SAME FRAMES");
    for (int32_t bin = 0; bin < 6; ++bin) {
        entry(SLOWER[bin], std::string("SLOWER ") + BIN_TEXT[bin] + " FR");
    }
    entry(UNREACHABLE, "BECAME UNREACHABLE");
    entry(NEVER, "NEVER STOOD ON");
    return y;
}

}  // namespace

// A negative count means the tile was never stood on. Those cases are settled first, so the
// subtraction at the end sees real frame counts, and equal counts have left before BinOf is asked
// for a bin.
uint32_t SensitivityCellColour(int32_t before, int32_t after) {
    if (before < 0 && after < 0) {
        return NEVER;
    }
    if (before < 0) {
        return REACHABLE;
    }
    if (after < 0) {
        return UNREACHABLE;
    }
    if (after == before) {
        return SAME;
    }
    return after < before ? QUICKER[BinOf(before - after)] : SLOWER[BinOf(after - before)];
}

void SensitivityCellCentre(size_t line, int32_t row, int32_t column, int32_t& x, int32_t& y) {
    x = CellLeft(row, column) + (CELL_W - 1) / 2;
    y = LineTop(line) + CELL_H / 2;
}

SensitivityChart DrawSensitivityChart(const StandingFrames& before,
                                      const std::vector<SensitivityChartRow>& rows,
                                      const std::string& heading, int32_t apex, int32_t runJump) {
    SensitivityChart chart;
    // Stores indices into rows, in the caller's order. Only tiles count here: a step that alters
    // just the rise or carry is folded too.
    for (size_t i = 0; i < rows.size(); ++i) {
        (ChangesAnything(before, rows[i].after) ? chart.drawn : chart.folded).push_back(i);
    }
    // The legend's column beside the grid: the key and the jump figures.
    // Under both, the steps that changed no tile, in columns across the
    // picture, top to bottom.
    const int32_t legendBottom = HEADER_Y + 20 * LINE + 4;
    // The 20 lines are the key's title, its 16 entries and the three jump lines; a new key entry
    // needs this count raised. Taking the larger bottom keeps the folded list below both the
    // legend and a long grid.
    const int32_t foldTop = std::max(legendBottom, LineTop(chart.drawn.size())) + LINE / 2;
    // One gap is added to the usable width because n columns need only n - 1 gaps.
    const int32_t foldColumns = (WIDTH - 2 * MARGIN + FOLD_GAP) / (FOLD_W + FOLD_GAP);
    // Rounds up: 7 names in 3 columns need (7 + 2) / 3 = 3 lines.
    const auto foldLines =
        int32_t((chart.folded.size() + size_t(foldColumns) - 1) / size_t(foldColumns));
    chart.width = WIDTH;
    chart.height =
        chart.folded.empty() ? foldTop + MARGIN : foldTop + (1 + foldLines) * LINE + MARGIN;
    chart.pixels.assign(size_t(chart.width) * size_t(chart.height), BACKGROUND);
    PathCanvas canvas;
    // The canvas borrows the chart's buffer, so pixels must not be resized from here on.
    canvas.pixels = chart.pixels.data();
    canvas.width = chart.width;
    canvas.height = chart.height;
    PathLabels labels;
    canvas.labels = &labels;

    DrawLabel(canvas, MARGIN, 8, Fit(heading, WIDTH - 2 * MARGIN), WHITE, TEXT);
    DrawLabel(canvas, MARGIN, 24,
              Fit("A LINE: ONE TUNING VALUE ONE STEP UP OR DOWN. A CELL: THE FEWEST FRAMES TO "
                  "STAND ON ONE TILE, THE STAGE'S ROWS SIDE BY SIDE, EACH ITS 16 TILES LEFT TO "
                  "RIGHT",
                  WIDTH - 2 * MARGIN),
              GREY, TEXT);
    DrawLabel(canvas, NAME_X, HEADER_Y, "VALUE, STEP", WHITE, TEXT);
    RightLabel(canvas, RISE_X + RISE_W, HEADER_Y, "RISE", WHITE);
    RightLabel(canvas, CARRY_X + CARRY_W, HEADER_Y, "CARRY", WHITE);
    for (int32_t r = 0; r < STAGE_ROWS; ++r) {
        const std::string text = "ROW " + std::to_string(r);
        const int32_t left = CellLeft(r, 0);
        DrawLabel(canvas, left + (GROUP_W - LabelWidth(text, TEXT)) / 2, HEADER_Y, text, WHITE,
                  TEXT);
        // A tick at columns 0, 4, 8 and 12 so a tile can be found in its row.
        for (int32_t c = 0; c < STAGE_COLUMNS; c += 4) {
            FillRect(canvas, CellLeft(r, c), GRID_Y - 5, 1, 3, GREY);
        }
    }

    for (size_t line = 0; line < chart.drawn.size(); ++line) {
        const SensitivityChartRow& row = rows[chart.drawn[line]];
        const int32_t top = LineTop(line);
        // A thin rule where the table changes, in the two-pixel space above the line. It compares
        // neighbours only, so rows of one table should arrive together.
        if (line > 0 && TableOf(row.name) != TableOf(rows[chart.drawn[line - 1]].name)) {
            FillRect(canvas, MARGIN, top - 2, GRID_X + GRID_W - MARGIN, 1, RULE);
        }
        DrawLabel(canvas, NAME_X, top + 1, Fit(row.name, NAME_W), GREY, TEXT);
        // A figure equal to the base tuning's is grey, so the changed ones stand out in white.
        RightLabel(canvas, RISE_X + RISE_W, top + 1, std::to_string(row.apex),
                   row.apex == apex ? GREY : WHITE);
        RightLabel(canvas, CARRY_X + CARRY_W, top + 1, std::to_string(row.runJump),
                   row.runJump == runJump ? GREY : WHITE);
        for (int32_t r = 0; r < STAGE_ROWS; ++r) {
            for (int32_t c = 0; c < STAGE_COLUMNS; ++c) {
                FillRect(canvas, CellLeft(r, c), top, CELL_W - 1, CELL_H,
                         SensitivityCellColour(before.frames[r][c], row.after.frames[r][c]));
            }
        }
    }
    if (chart.drawn.empty()) {
        DrawLabel(canvas, NAME_X, GRID_Y + 1, "NO STEP CHANGED A TILE", WHITE, TEXT);
    }

    int32_t y = DrawKey(canvas, HEADER_Y) + LINE / 2;
    DrawLabel(canvas, LEGEND_X, y, "RISE: FULL JUMP, PX", GREY, TEXT);
    DrawLabel(canvas, LEGEND_X, y + LINE, "CARRY: RUN JUMP, PX", GREY, TEXT);
    DrawLabel(canvas, LEGEND_X, y + 2 * LINE,
              Fit("OWN: " + std::to_string(apex) + ", " + std::to_string(runJump) + " (IN GREY)",
                  LEGEND_W),
              GREY, TEXT);
    if (!chart.folded.empty()) {
        DrawLabel(canvas, MARGIN, foldTop,
                  "NO TILE CHANGED UNDER THESE " + std::to_string(chart.folded.size()) +
                      " STEPS (NO LINE ABOVE):",
                  WHITE, TEXT);
        for (size_t k = 0; k < chart.folded.size(); ++k) {
            const auto column = int32_t(k / size_t(foldLines));
            const auto line = int32_t(k % size_t(foldLines));
            DrawLabel(canvas, MARGIN + column * (FOLD_W + FOLD_GAP), foldTop + (1 + line) * LINE,
                      Fit(rows[chart.folded[k]].name, FOLD_W), GREY, TEXT);
        }
    }
    chart.labels = labels.drawn;
    return chart;
}
