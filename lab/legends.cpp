/*
 * Paints the column of legends beside the panel, with one block for each drawing that is switched
 * on. DrawLabLegends clears the column, then hands a single Column to the block functions in turn,
 * and its y is the cursor they share: the order of the calls is the order down the screen. The
 * blocks search and compute nothing for the drawings themselves. They read the reach, the map and
 * the graph data already held in the lab, so these have to be filled in before the legends are
 * drawn. Most swatches take their colour from the functions and constants shared with the
 * drawings, which keeps key and picture in step.
 */
#include "lab/legends.h"

#include <algorithm>
#include <string>

#include "analysis/motion_plot.h"
#include "analysis/path_marks.h"
#include "analysis/reach.h"
#include "analysis/route_marks.h"
#include "lab/lab.h"
#include "lab/lab_draw.h"
#include "lab/lab_graph.h"
#include "player/stage.h"
#include "player/states.h"

namespace {

constexpr int32_t LEFT = LAB_LEGEND_LEFT + 4;
// The widest swatches are 9 pixels, which leaves a gap of 3 before the text.
constexpr int32_t TEXT_LEFT = LEFT + 12;  // right of a swatch
// Colours hold alpha in the top byte, then red, green and blue, so 0xFF in front means opaque.
constexpr uint32_t MARK = 0xFFFFFFFFu;
constexpr uint32_t WARN = 0xFFFFD040u;

// The pen of the column: y is the top of the next line, and each method that writes text moves it
// down by LAB_LINE.
struct Column {
    PathCanvas canvas;
    int32_t y = 6;

    void Head(const std::string& text) {
        // The extra 4 pixels part a block from the one above. With no view line the first heading
        // lands at 6 + 4 = 10.
        y += 4;
        DrawLabText(canvas, LEFT, y, text, LAB_TEXT_HEAD);
        y += LAB_LINE;
    }
    // One entry: its swatch drawn by the caller at (LEFT, y), then the text.
    void Entry(const std::string& text, uint32_t colour = LAB_TEXT) {
        // Moves y on, so the swatch of an entry has to be drawn before this call; drawn after it,
        // the swatch would sit beside the next entry.
        DrawLabText(canvas, TEXT_LEFT, y, text, colour);
        y += LAB_LINE;
    }
    void Text(const std::string& text, uint32_t colour = LAB_TEXT) {
        DrawLabText(canvas, LEFT, y, text, colour);
        y += LAB_LINE;
    }
};

void ProbesLegend(Column& c) {
    c.Head("F2 probes");
    OutlineRect(c.canvas, LEFT, c.y, 8, 10, LAB_COLOUR_HIT_BOX);
    c.Entry("hit box");
    const std::pair<uint32_t, const char*> tiles[] = {
        {LAB_COLOUR_PROBE_TILE, "tile read"},
        {LAB_COLOUR_PROBE_LADDER, "ladder read"},
        {LAB_COLOUR_PROBE_OVERLAP, "pushed out"},
    };
    for (const auto& [colour, name] : tiles) {
        // Keeps the red, green and blue of the colour but sets its alpha to 0x60, 96 of 255, so
        // the fill is see-through inside an outline of the full colour.
        FillRect(c.canvas, LEFT, c.y, 8, 10, (colour & 0x00FFFFFFu) | 0x60000000u);
        OutlineRect(c.canvas, LEFT, c.y, 8, 10, colour);
        c.Entry(name);
    }
    c.Text("n: code read", LAB_TEXT_DIM);
}

void TrailLegend(Column& c) {
    c.Head("F3 trail");
    // Runs over the state table itself, so a state added there gets its entry here too. The colour
    // comes from row.value, not from the index, as the two need not agree.
    for (int32_t i = 0; i < STATE_COUNT; ++i) {
        const StateRow& row = StateTable[i];
        DrawDisc(c.canvas, float(LEFT + 4), float(c.y + 4), 3.0f, StateColour(row.value));
        c.Entry(row.legendName, StateColour(row.value));
    }
    DrawApexMark(c.canvas, float(LEFT + 4), float(c.y + 5), 3.0f, MARK);
    c.Entry("apex, px up");
    DrawLandingMark(c.canvas, float(LEFT + 4), float(c.y + 4), 3.0f, MARK);
    c.Entry("landing");
}

void ReachLegend(Lab& lab, Column& c) {
    c.Head("F4 reach");
    // Takes the last entry's hold for the longest, which relies on lab.reach ending with the
    // longest hold. With no reach the line reads "X held 0-0".
    const int32_t longest = lab.reach.empty() ? 0 : lab.reach.back().hold;
    if (ReachLetsGoFirst(lab.reachStart)) {
        c.Text("X still held:", WARN);
        c.Text("jumps after", WARN);
        c.Text("letting go", WARN);
    }
    c.Text("X held 0-" + std::to_string(longest));
    // The index is cast straight to a ReachSteer, so the choices have to be numbered from 0
    // without gaps.
    for (int32_t i = 0; i < REACH_STEER_COUNT; ++i) {
        const uint32_t colour = SteerColour(ReachSteer(i));
        FillRect(c.canvas, LEFT, c.y + 4, 9, 2, colour);
        c.Entry(ReachSteerName(ReachSteer(i)), colour);
    }
    DrawDisc(c.canvas, float(LEFT + 4), float(c.y + 4), 2.0f, MARK);
    c.Entry("apex, px up");
    c.Text("n: X held n", LAB_TEXT_DIM);
}

void GridLegend(Column& c) {
    c.Head("F5 tile codes");
    const std::pair<int32_t, const char*> codes[] = {
        {TILE_BLOCK, "block"},
        {TILE_LADDER, "ladder"},
        {TILE_GROUND, "ground"},
        {TILE_EMPTY, "empty"},
    };
    for (const auto& [code, name] : codes) {
        // One-digit codes get a second space, so that the names line up with those after two-digit
        // codes.
        c.Text(std::to_string(code) + (code < 10 ? "  " : " ") + name);
    }
}

// The standing map's shades run from the fewest frames (green) to the most
// of this map (red); a tile never stood on is darkened and has no number.
void MapLegend(const Lab& lab, Column& c) {
    c.Head("F6 map");
    // A negative mapFrame means that no search has been made; the tiles are not read in that case.
    if (lab.route.mapFrame < 0) {
        c.Text("not searched", LAB_TEXT_DIM);
        return;
    }
    c.Text("frame " + std::to_string(lab.route.mapFrame) + " on:");
    c.Text("n: the fewest");
    c.Text("frames to");
    c.Text("stand on it");
    // Starting from 0 keeps negative frame values out of the maximum. If no tile has a frame above
    // 0, the three shades below all stand for 0.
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
        FillRect(c.canvas, LEFT, c.y, 9, 10, 0xFF707070u);
        FillRect(c.canvas, LEFT, c.y, 9, 10, MapShade(frames, most));
        c.Entry(text);
    }
    FillRect(c.canvas, LEFT, c.y, 9, 10, 0xFF707070u);
    FillRect(c.canvas, LEFT, c.y, 9, 10, MAP_NEVER_STANDS);
    c.Entry("never stood");
}

void GraphLegend(const Lab& lab, Column& c) {
    c.Head("F8 graph");
    const MotionGraph& g = lab.graph.data;
    c.Text(std::to_string(g.first) + "-" + std::to_string(g.last), LAB_TEXT_DIM);
    FillRect(c.canvas, LEFT, c.y + 4, 9, 2, LAB_GRAPH_CURVE);
    c.Entry("x y dx dy px");
    // One pixel wide and upright, unlike the flat bar of the curves above it.
    FillRect(c.canvas, LEFT + 4, c.y, 1, 10, LAB_GRAPH_MARK);
    c.Entry("shown frame", LAB_GRAPH_MARK);
    struct Swatch {
        const char* name;
        int32_t state, phase;
    };
    // The jump is listed three times because its colour depends on the phase as well; the other
    // states pass 0.
    const Swatch swatches[] = {{"stop", STATE_STOP, 0},         {"run", STATE_RUN_RIGHT, 0},
                               {"rise", STATE_JUMP, JUMP_RISE}, {"fall", STATE_JUMP, JUMP_FALL},
                               {"land", STATE_JUMP, JUMP_LAND}, {"ladder", STATE_LADDER, 0}};
    for (const Swatch& s : swatches) {
        // The colour is given its opaque alpha here, ahead of the fill.
        FillRect(c.canvas, LEFT, c.y + 1, 9, 8, 0xFF000000u | MotionStateRgb(s.state, s.phase));
        c.Entry(std::string("state ") + s.name);
    }
    FillRect(c.canvas, LEFT, c.y + 2, 9, 6, LAB_GRAPH_KEY);
    c.Entry("key held");
}

}  // namespace

void DrawLabLegends(Lab& lab) {
    Column c;
    c.canvas = StageView(lab.canvas);
    // The whole height is cleared each time, because the blocks change with the drawings and text
    // of a block now switched off would stay visible.
    FillRect(c.canvas, LAB_LEGEND_LEFT, 0, LAB_LEGEND_WIDTH, LAB_CANVAS_HEIGHT, 0xFF000000u);
    FillRect(c.canvas, LAB_LEGEND_LEFT, 0, 1, LAB_CANVAS_HEIGHT, 0xFF202020u);
    const std::string view = LabViewLine(lab.view);
    // An empty line is skipped without moving y, so the first block then starts higher.
    if (!view.empty()) {
        c.Text(view, LAB_TEXT_DIM);
    }
    const LabDrawings& d = lab.drawings;
    if (d.probes) {
        ProbesLegend(c);
    }
    if (d.trail) {
        TrailLegend(c);
    }
    if (d.reach) {
        ReachLegend(lab, c);
    }
    if (d.grid) {
        GridLegend(c);
    }
    if (d.map) {
        MapLegend(lab, c);
    }
    if (d.graph) {
        GraphLegend(lab, c);
    }
}
