/*
 * Draws the lab's legends into a column of the canvas and decides which of them have room. The
 * legend functions write through a LabLegendColumn, whose y moves down with each line; with its
 * pixels null the same calls only measure. DrawLabLegends clears the layout's column and hands the
 * inside of it to DrawLabLegendsIn, which shares LaidOutLegends with the measuring
 * LabFirstLegendFits. That function orders the legends, measures them, finds the room left above a
 * note of those left out, and then draws. What was drawn and what was left out is kept in the lab
 * (legendLines, legendSpots, legendsLeftOut).
 */
#include "programs/lab/legends.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "game/player/stage.h"
#include "game/player/states.h"
#include "lib/pictures/motion_plot.h"
#include "lib/pictures/path_marks.h"
#include "lib/pictures/route_marks.h"
#include "lib/sim/reach.h"
#include "programs/lab/drawings.h"
#include "programs/lab/lab.h"
#include "programs/lab/lab_draw.h"
#include "programs/lab/lab_graph.h"
#include "programs/lab/lab_route.h"

namespace {

constexpr uint32_t MARK = 0xFFFFFFFFu;
// The least width of a column of legends: a wider area holds more than one.
constexpr int32_t LEGEND_COLUMN_WIDTH = 140;
constexpr uint32_t WARN = 0xFFFFD040u;

}  // namespace

// y moves on even when nothing is drawn, which is what lets a column with null pixels measure a
// legend. The line is noted only when there are pixels, so measuring passes add nothing to
// legendLines.
void LabLegendColumn::Draw(int32_t x, const std::string& text, uint32_t colour) {
    DrawLabText(canvas, x, y, text, colour);
    if (noted != nullptr && canvas.pixels != nullptr) {
        noted->legendLines.push_back(
            {text, PixelRect{x, y, int32_t(text.size()) * LAB_TEXT_ADVANCE, 10}});
    }
    y += LAB_LINE;
}

void LabProbesLegend(Lab&, LabLegendColumn& c) {
    // The swatch comes before its Entry here and in the other legends, because Entry moves y to
    // the next line.
    OutlineRect(c.canvas, c.left, c.y, 8, 10, LAB_COLOUR_HIT_BOX);
    c.Entry("hit box");
    const std::pair<uint32_t, const char*> tiles[] = {
        {LAB_COLOUR_PROBE_TILE, "tile read"},
        {LAB_COLOUR_PROBE_LADDER, "ladder read"},
        {LAB_COLOUR_PROBE_OVERLAP, "pushed out"},
    };
    for (const auto& [colour, name] : tiles) {
        // Keeps the colour's low three bytes and sets the top one, the alpha, to 0x60, so the fill
        // is fainter than the outline drawn round it in the full colour.
        FillRect(c.canvas, c.left, c.y, 8, 10, (colour & 0x00FFFFFFu) | 0x60000000u);
        OutlineRect(c.canvas, c.left, c.y, 8, 10, colour);
        c.Entry(name);
    }
    c.Text("n: code read", LAB_TEXT_DIM);
}

void LabTrailLegend(Lab&, LabLegendColumn& c) {
    for (int32_t i = 0; i < STATE_COUNT; ++i) {
        const StateRow& row = StateTable[i];
        DrawDisc(c.canvas, float(c.left + 4), float(c.y + 4), 3.0f, StateColour(row.value));
        c.Entry(row.legendName, StateColour(row.value));
    }
    DrawApexMark(c.canvas, float(c.left + 4), float(c.y + 5), 3.0f, MARK);
    c.Entry("apex, px up");
    DrawLandingMark(c.canvas, float(c.left + 4), float(c.y + 4), 3.0f, MARK);
    c.Entry("landing");
}

void LabReachLegend(Lab& lab, LabLegendColumn& c) {
    // The longest hold is taken from the last element, so this counts on lab.reach being ordered
    // by rising hold. With no reach the line reads "X held 0-0".
    const int32_t longest = lab.reach.empty() ? 0 : lab.reach.back().hold;
    if (ReachLetsGoFirst(lab.reachStart)) {
        c.Text("X still held:", WARN);
        c.Text("jumps after", WARN);
        c.Text("letting go", WARN);
    }
    c.Text("X held 0-" + std::to_string(longest));
    for (int32_t i = 0; i < REACH_STEER_COUNT; ++i) {
        const uint32_t colour = SteerColour(ReachSteer(i));
        FillRect(c.canvas, c.left, c.y + 4, 9, 2, colour);
        c.Entry(ReachSteerName(ReachSteer(i)), colour);
    }
    DrawDisc(c.canvas, float(c.left + 4), float(c.y + 4), 2.0f, MARK);
    c.Entry("apex, px up");
    c.Text("n: X held n", LAB_TEXT_DIM);
}

void LabGridLegend(Lab&, LabLegendColumn& c) {
    const std::pair<int32_t, const char*> codes[] = {
        {TILE_BLOCK, "block"},
        {TILE_LADDER, "ladder"},
        {TILE_GROUND, "ground"},
        {TILE_EMPTY, "empty"},
    };
    for (const auto& [code, name] : codes) {
        // Codes of one digit get two spaces and longer ones get one, so that the names line up for
        // codes from 0 to 99.
        c.Text(std::to_string(code) + (code < 10 ? "  " : " ") + name);
    }
}

// The standing map's shades run from the fewest frames (green) to the most
// of this map (red); a tile never stood on is darkened and has no number.
void LabMapLegend(Lab& lab, LabLegendColumn& c) {
    // The job can be null, so it is tested before its map flag is read.
    const bool searching = lab.route.job && lab.route.job->map;
    // A negative mapFrame means there is no map to explain yet. Past this point a map exists, and
    // a new search may still be running beside it, which is why "searching..." can also appear
    // under the frame line.
    if (lab.route.mapFrame < 0) {
        c.Text(searching ? "searching..." : "not searched", LAB_TEXT_DIM);
        return;
    }
    c.Text("frame " + std::to_string(lab.route.mapFrame) + " on:");
    if (searching) {
        c.Text("searching...", LAB_TEXT_DIM);
    }
    c.Text("n: the fewest");
    c.Text("frames to");
    c.Text("stand on it");
    // Starting from 0 keeps the maximum at 0 or more whatever the nodes hold. The middle shade is
    // a whole-number half: a most of 90 gives entries for 0, 45 and 90, a most of 7 gives 0, 3 and
    // 7.
    int32_t most = 0;
    for (const auto& row : lab.route.map.tiles) {
        for (const RouteNode& node : row) {
            most = std::max(most, node.frame);
        }
    }
    // The shades over grey, as over the stage.
    const std::pair<int32_t, std::string> shades[] = {
        {0, "0 near"}, {most / 2, std::to_string(most / 2)}, {most, std::to_string(most) + " far"}};
    for (const auto& [frames, text] : shades) {
        FillRect(c.canvas, c.left, c.y, 9, 10, 0xFF707070u);
        FillRect(c.canvas, c.left, c.y, 9, 10, MapShade(frames, most));
        c.Entry(text);
    }
    FillRect(c.canvas, c.left, c.y, 9, 10, 0xFF707070u);
    FillRect(c.canvas, c.left, c.y, 9, 10, MAP_NEVER_STANDS);
    c.Entry("never stood");
}

void LabGraphLegend(Lab& lab, LabLegendColumn& c) {
    const MotionGraph& g = lab.graph.data;
    c.Text(std::to_string(g.first) + "-" + std::to_string(g.last), LAB_TEXT_DIM);
    FillRect(c.canvas, c.left, c.y + 4, 9, 2, LAB_GRAPH_CURVE);
    c.Entry("x y dx dy px");
    FillRect(c.canvas, c.left + 4, c.y, 1, 10, LAB_GRAPH_MARK);
    c.Entry("shown frame", LAB_GRAPH_MARK);
    for (const MotionStateSwatch& s : MotionStateSwatches()) {
        std::string name = s.name;
        // The character goes through unsigned char because tolower is undefined for negative
        // values other than EOF, which a signed char can hold.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char ch) { return char(std::tolower(ch)); });
        // The swatch's rgb is joined with a full alpha byte so that it fills opaquely.
        FillRect(c.canvas, c.left, c.y + 1, 9, 8, 0xFF000000u | s.rgb);
        c.Entry("state " + name);
    }
    FillRect(c.canvas, c.left, c.y + 2, 9, 6, LAB_GRAPH_KEY);
    c.Entry("key held");
}

namespace {

// The rows of LAB_DRAWINGS in the legends' order: the drawing switched on
// last first, then the table's.
std::vector<int32_t> LegendOrder(const Lab& lab) {
    // The first loop takes from lab.switchedOn, in its order, the rows that are still on, checking
    // the index before it is used on the table. The second appends the rows not yet there, those
    // that are off included, so callers must test the switch themselves. With five rows and
    // switchedOn holding 3 and 1, of which only 3 is still on, the order is 3, 0, 1, 2, 4.
    std::vector<int32_t> order;
    for (int32_t i : lab.switchedOn) {
        if (i >= 0 && i < LAB_DRAWING_COUNT && lab.drawings.*LAB_DRAWINGS[i].on) {
            order.push_back(i);
        }
    }
    for (int32_t i = 0; i < LAB_DRAWING_COUNT; ++i) {
        if (std::find(order.begin(), order.end(), i) == order.end()) {
            order.push_back(i);
        }
    }
    return order;
}

// Declared here because LabFirstLegendFits and DrawLabLegendsIn call it ahead of its definition.
int32_t LaidOutLegends(Lab& lab, const PixelRect& area, bool draw);

}  // namespace

int32_t LabFirstLegend(const Lab& lab) {
    for (int32_t i : LegendOrder(lab)) {
        if (LAB_DRAWINGS[i].legend != nullptr && lab.drawings.*LAB_DRAWINGS[i].on) {
            return i;
        }
    }
    return -1;
}

// Runs the real layout without drawing and looks for the first legend's key among those left out.
// With no legend on there is nothing to fit, and the answer is true.
bool LabFirstLegendFits(Lab& lab, const PixelRect& area) {
    const int32_t first = LabFirstLegend(lab);
    if (first < 0) {
        return true;
    }
    // The measuring run overwrites legendsLeftOut, so the value from the last drawing is kept and
    // put back before returning.
    const std::string kept = lab.legendsLeftOut;
    LaidOutLegends(lab, area, false);
    std::istringstream keys(lab.legendsLeftOut);
    bool fits = true;
    for (std::string key; keys >> key;) {
        // Whole words are compared, as a search within the text would find F1 in F10. This needs
        // keys without spaces, since the list is separated by them.
        fits = fits && key != LAB_DRAWINGS[first].key;
    }
    lab.legendsLeftOut = kept;
    return fits;
}

int32_t DrawLabLegendsIn(Lab& lab, const PixelRect& area) {
    return LaidOutLegends(lab, area, true);
}

namespace {

// DrawLabLegendsIn, or where draw is false only lab.legendsLeftOut set.
int32_t LaidOutLegends(Lab& lab, const PixelRect& area, bool draw) {
    LabLegendColumn c;
    c.canvas = StageView(lab.canvas);
    if (!draw) {
        // With null pixels the view line below still moves c.y but is neither drawn nor noted, so
        // both modes start the legends at the same row.
        c.canvas.pixels = nullptr;
    }
    c.left = area.x;
    c.y = area.y;
    c.width = area.width;
    c.noted = &lab;
    const int32_t bottom = area.y + area.height;
    const std::string view = LabViewLine(lab.view);
    if (!view.empty() && c.y + LAB_LINE <= bottom) {
        c.Text(view, LAB_TEXT_DIM);
    }
    // Pairs a table row with its switch. The pointer must point into LAB_DRAWINGS itself, because
    // the row's index is later found by subtracting the table's start.
    struct Legend {
        const LabDrawingRow* row;
        bool on;
        void draw(Lab& lab, LabLegendColumn& column) const {
            column.Head(std::string(row->key) + " " + row->legendTitle);
            row->legend(lab, column);
        }
    };
    std::vector<Legend> legends;
    for (int32_t i : LegendOrder(lab)) {
        const LabDrawingRow& row = LAB_DRAWINGS[i];
        if (row.legend != nullptr) {
            legends.push_back({&row, lab.drawings.*row.on});
        }
    }
    // Each legend whole or not at all, measured first (drawn nowhere); an
    // area wide enough for more than one column of them fills them in turn.
    // Where they do not all fit, the last two lines name those left out.
    const int32_t columnWidth = area.width >= 2 * LEGEND_COLUMN_WIDTH
                                    ? area.width / (area.width / LEGEND_COLUMN_WIDTH)
                                    : area.width;
    c.width = columnWidth;
    std::vector<int32_t> heights;
    for (const auto& legend : legends) {
        // A copy starting at y 0 ends with y equal to the legend's height. Legends that are off
        // get height 0, so that heights and legends keep the same indexes. Since each legend
        // function runs for measuring and again for drawing, it must take the same number of lines
        // both times.
        LabLegendColumn measure = c;
        measure.canvas.pixels = nullptr;
        measure.y = 0;
        if (legend.on) {
            legend.draw(lab, measure);
        }
        heights.push_back(measure.y);
    }
    // Lays them out from (c.left, c.y) above bottomRoom, drawn or only
    // measured; leftOut names those that did not fit. Returns the row under
    // the lowest.
    auto layOut = [&](int32_t bottomRoom, bool draw, std::string& leftOut) {
        LabLegendColumn at = c;
        int32_t lowest = at.y;
        for (size_t i = 0; i < legends.size(); ++i) {
            if (!legends[i].on) {
                continue;
            }
            // Moves on only if a whole further column lies inside the area: in a 292 wide area
            // with columns of 146, the first column can move on and the second cannot.
            if (at.y + heights[i] > bottomRoom &&
                at.left + 2 * columnWidth <= area.x + area.width) {
                at.left += columnWidth;  // the next column, from the area's top
                at.y = area.y;
            }
            // A legend that still does not fit is named and skipped without moving y, so a shorter
            // one after it can take the space. Names are appended, so the caller must clear
            // leftOut before each run.
            if (at.y + heights[i] > bottomRoom) {
                leftOut += std::string(leftOut.empty() ? "" : " ") + legends[i].row->key;
                continue;
            }
            if (draw) {
                const int32_t top = at.y;
                legends[i].draw(lab, at);
                // The spot records the table index and the rectangle the legend covered, from the
                // row before its heading to the row after its last line.
                lab.legendSpots.push_back({int32_t(legends[i].row - LAB_DRAWINGS),
                                           PixelRect{at.left, top, columnWidth, at.y - top}});
            } else {
                at.y += heights[i];
            }
            lowest = std::max(lowest, at.y);
        }
        return lowest;
    };
    // Those left out are named under the rest, with the way to see one: its
    // key pressed twice puts its legend first.
    const size_t columns = size_t(std::max(1, (area.width + 2) / LAB_TEXT_ADVANCE));
    auto note = [columns](const std::string& leftOut) {
        return leftOut.empty()
                   ? std::vector<std::string>{}
                   : WrapLabText("no room: " + leftOut + "; press one twice to see it first",
                                 columns);
    };
    // The note's room taken from the legends' can leave out others, and its
    // text grow: the room shrinks until the note of those it leaves out fits
    // under it.
    int32_t room = bottom;
    std::string leftOut;
    // Each further pass has a strictly smaller room, so the loop ends. If everything fits, needs
    // equals bottom and the first pass is the last. A note of three lines gives a room of bottom -
    // 4 - 3 * LAB_LINE, and the legends are measured again against that. When the note would take
    // the whole area, the last room is kept.
    for (;;) {
        leftOut.clear();
        layOut(room, false, leftOut);
        const int32_t needs =
            leftOut.empty() ? bottom : bottom - 4 - int32_t(note(leftOut).size()) * LAB_LINE;
        if (needs >= room || needs <= area.y) {
            break;
        }
        room = needs;
    }
    if (!draw) {
        lab.legendsLeftOut = leftOut;
        return c.y;
    }
    leftOut.clear();
    // Uses the room the loop settled on, so the legends drawn are those it measured as fitting.
    c.y = layOut(room, true, leftOut);
    lab.legendsLeftOut = leftOut;
    if (!leftOut.empty()) {
        c.y += 4;
        for (const std::string& line : note(leftOut)) {
            // Lines of the note that would pass the bottom are dropped, which matters when the
            // loop stopped because the note was too tall for the area.
            if (c.y + LAB_LINE <= bottom) {
                c.Text(line, LAB_TEXT_DIM);
            }
        }
    }
    return c.y;
}

}  // namespace

void DrawLabLegends(Lab& lab, int32_t bottom) {
    PixelRect area = lab.layout.legends;
    area.height = std::min(area.height, bottom - area.y);
    // 6 rows are the gap kept above the first line, so an area no higher than that has no room for
    // text. The narrow layout's empty rectangle also ends here, by its width of 0.
    if (area.width <= 0 || area.height <= 6) {
        return;  // the panel holds them
    }
    PathCanvas canvas = StageView(lab.canvas);
    // The column is blanked first, then given a one pixel line down its left edge. The text area
    // starts 4 pixels in, clear of that line.
    FillRect(canvas, area.x, area.y, area.width, area.height, 0xFF000000u);
    FillRect(canvas, area.x, area.y, 1, area.height, 0xFF202020u);
    DrawLabLegendsIn(lab, PixelRect{area.x + 4, area.y + 6, area.width - 4, area.height - 6});
}
