#include "programs/lab/lab_draw.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "game/player/stage.h"
#include "game/player/states.h"
#include "lib/files/float_text.h"
#include "lib/keys/key_script.h"
#include "lib/keys/key_script_writer.h"
#include "lib/pictures/path_marks.h"
#include "lib/sim/reach.h"
#include "lib/sim/route_plan.h"
#include "programs/lab/drawings.h"
#include "programs/lab/lab.h"
#include "programs/lab/lab_graph.h"
#include "programs/lab/lab_route.h"
#include "programs/lab/legends.h"
#include "programs/lab/takes.h"
#include "programs/lab/takes_panel.h"

namespace {

constexpr uint32_t TEXT = LAB_TEXT;
constexpr uint32_t TEXT_DIM = LAB_TEXT_DIM;
constexpr uint32_t TEXT_HEAD = LAB_TEXT_HEAD;
constexpr uint32_t PAD_OFF = 0xFF404040u;
constexpr uint32_t PAD_ON = 0xFFFFD040u;
constexpr int32_t LINE = LAB_LINE;

// Playfield y to canvas y: the stage area starts at playfield y 16 (and x
// is the same on both).
int32_t CanvasY(int32_t playfieldY) {
    return playfieldY - LAB_STAGE_TOP;
}

std::string Number(float value) {
    return ShortestFloatText(value);
}

}  // namespace

void DrawLabGrid(Lab&, PathCanvas& canvas) {
    for (int32_t column = 1; column < STAGE_COLUMNS; ++column) {
        FillRect(canvas, column * TILE_SIZE, 0, 1, CanvasY(STAGE_ROWS * TILE_SIZE),
                 LAB_COLOUR_GRID);
    }
    for (int32_t row = 1; row < STAGE_ROWS; ++row) {
        FillRect(canvas, 0, CanvasY(row * TILE_SIZE), LAB_STAGE_WIDTH, 1, LAB_COLOUR_GRID);
    }
    for (int32_t row = 0; row < STAGE_ROWS; ++row) {
        for (int32_t column = 0; column < STAGE_COLUMNS; ++column) {
            const int32_t x = column * TILE_SIZE + 3;
            const int32_t y = CanvasY(row * TILE_SIZE) + 3;
            const std::string code = std::to_string(StageMap[row][column]);
            FillRect(canvas, x - 1, y - 1, int32_t(code.size()) * LAB_TEXT_ADVANCE, 12,
                     0xA0000000u);
            DrawLabText(canvas, x, y, code, LAB_COLOUR_TILE_CODE);
        }
    }
}

void DrawLabTrail(Lab& lab, PathCanvas& view) {
    const LabTimeline& timeline = lab.timeline;
    const int64_t first = std::max<int64_t>(0, timeline.frame - (LAB_TRAIL_LENGTH - 1));
    std::vector<PathPoint> points;
    for (int64_t f = first; f <= timeline.frame; ++f) {
        const Player& p = timeline.records[size_t(f)];
        points.push_back(PointOf(p, f > 0 ? timeline.keys[size_t(f - 1)] : 0));
    }
    PathStyle style;
    style.firstFrame = int32_t(first);
    style.tickEvery = 0;
    style.keyChanges = false;
    DrawPath(view, points, style);
}

void DrawLabReach(Lab& lab, PathCanvas& view) {
    const Player& shown = lab.timeline.records[size_t(lab.timeline.frame)];
    LabTuning& tuning = lab.tuning;
    if (tuning.reloads > 0) {
        // The reach before the last change of tuning, faint, under the new.
        if (tuning.reachBefore.empty() || tuning.reachBeforeStart != shown) {
            ReachOptions before;
            before.tuning = &tuning.before;
            tuning.reachBefore = ComputeReach(shown, before);
            tuning.reachBeforeStart = shown;
        }
        PathStyle faint;
        faint.alpha = 0x50;
        DrawReach(view, tuning.reachBefore, faint);
    }
    if (lab.reach.empty() || lab.reachStart != shown) {
        ReachOptions options;
        options.tuning = lab.timeline.tuning;
        lab.reach = ComputeReach(shown, options);
        lab.reachStart = shown;
    }
    DrawReach(view, lab.reach);
}

namespace {

std::vector<PathPoint> PointsOf(const std::vector<Player>& records,
                                const std::vector<uint32_t>& keys) {
    std::vector<PathPoint> points;
    for (size_t f = 0; f < records.size(); ++f) {
        points.push_back(PointOf(records[f], f > 0 && f <= keys.size() ? keys[f - 1] : 0));
    }
    return points;
}

// After a change of tuning: the take's path before it as a ghost and the
// path now over it; what moved is F10's, in the legends.
void DrawTuningChange(Lab& lab, PathCanvas& view) {
    const LabTuning& tuning = lab.tuning;
    // The ghost belongs to the take shown at the reload.
    if (tuning.reloads > 0 && ShownTake(lab).number == tuning.ghostTake) {
        PathStyle ghost;
        ghost.alpha = 0x60;
        ghost.tickEvery = 0;
        ghost.keyChanges = false;
        DrawPath(view, PointsOf(tuning.ghost, lab.timeline.keys), ghost);
        PathStyle now;
        now.tickEvery = 0;
        now.keyChanges = false;
        DrawPath(view, PointsOf(lab.timeline.records, lab.timeline.keys), now);
    }
}

}  // namespace

void DrawLabProbes(Lab& lab, PathCanvas& view) {
    const ProbeLog log = ProbesOfShownFrame(lab.timeline);
    for (const ProbeMark& mark : log.marks) {
        const int32_t x = mark.column * TILE_SIZE;
        const int32_t y = CanvasY(mark.row * TILE_SIZE);
        uint32_t colour = LAB_COLOUR_PROBE_TILE;
        if (mark.kind == PROBE_OVERLAP) {
            colour = LAB_COLOUR_PROBE_OVERLAP;
        } else if (mark.code == TILE_LADDER) {
            colour = LAB_COLOUR_PROBE_LADDER;
        }
        // Tinted, framed and labelled with the code read, so it shows over
        // any tile, the ladder's own colours included.
        FillRect(view, x, y, TILE_SIZE, TILE_SIZE, (colour & 0x00FFFFFFu) | 0x60000000u);
        OutlineRect(view, x, y, TILE_SIZE, TILE_SIZE, colour);
        OutlineRect(view, x + 1, y + 1, TILE_SIZE - 2, TILE_SIZE - 2, colour);
        DrawLabel(view, x + 4, y + 4, std::to_string(mark.code), colour, 2);
    }
    const Player& p = lab.timeline.records[size_t(lab.timeline.frame)];
    const CollisionTuning& box = lab.timeline.tuning->collision;  // the hit box played with
    OutlineRect(view, Truncate(p.x) + box.hitLeft, CanvasY(Truncate(p.y) + box.hitTop),
                box.hitRight - box.hitLeft, box.hitBottom - box.hitTop, LAB_COLOUR_HIT_BOX);
}

namespace {

// The help's lines of the controls that are not drawings: those before the
// drawings' lines and those after them.
constexpr const char* HELP_BEFORE[] = {
    "Space   pause / play",
    ".  ,    step forward / back (hold)",
    "1-7     speed 1 1/2 1/4 1/8, 2 4 8",
    "Bksp    rewind (hold)",
    "G       go to a frame (type it)",
    "Home End  first / last frame",
    "R       a new take from the start",
    "Tab     play your keys from here",
    "T       the takes",
    "PgUp PgDn  the take before / after",
    "M       mute",
};
// Those after the drawings' lines: the editor's, then the route's
// (LAB_ROUTE_KEYS), then these last.
constexpr const char* HELP_AFTER[] = {
    "  E: arrows lane/frame, - = zoom",
    "  Return toggle, S C set/clear",
    "  [ ] select, B copy, V paste",
    "  Del Ins, Z Y undo redo, N note",
};
constexpr const char* HELP_LAST[] = {
    "W       write the default tuning",   "tile a,b c,d: box corner's, foot's",
    "F9 F11  save the keys, full screen", "Esc     quit (unsaved takes kept)",
    "click or drag the timeline: seek",   "H L K J / arrows / pad: move",
    "X / pad south button: jump",
};

}  // namespace

void DrawLabHelp(Lab&, PathCanvas& canvas) {
    const std::vector<std::string> lines = LabHelpLines();
    const int32_t count = int32_t(lines.size());
    const int32_t width = 36 * LAB_TEXT_ADVANCE;
    const int32_t height = count * LINE + 16;
    const int32_t left = (LAB_STAGE_WIDTH - width) / 2;
    const int32_t top = (LAB_STAGE_HEIGHT - height) / 2;
    FillRect(canvas, left, top, width, height, 0xF0000000u);
    OutlineRect(canvas, left, top, width, height, TEXT_HEAD);
    for (int32_t i = 0; i < count; ++i) {
        DrawLabText(canvas, left + 8, top + 8 + i * LINE, lines[size_t(i)], TEXT);
    }
}

namespace {

// A d-pad and the jump button, lit by what this frame's keys hold.
void DrawPad(PathCanvas& canvas, int32_t left, int32_t top, uint32_t keys) {
    const FrameKeys actions = FrameKeyActions(keys);
    const bool leftHeld = (actions & FRAME_KEY_LEFT) != 0;
    const bool rightHeld = (actions & FRAME_KEY_RIGHT) != 0;
    const bool upHeld = (actions & FRAME_KEY_UP) != 0;
    const bool downHeld = (actions & FRAME_KEY_DOWN) != 0;
    const bool jumpHeld = (actions & FRAME_KEY_X) != 0;
    constexpr int32_t S = 14;
    FillRect(canvas, left + S, top, S, S, upHeld ? PAD_ON : PAD_OFF);
    FillRect(canvas, left, top + S, S, S, leftHeld ? PAD_ON : PAD_OFF);
    FillRect(canvas, left + S, top + S, S, S, PAD_OFF);
    FillRect(canvas, left + 2 * S, top + S, S, S, rightHeld ? PAD_ON : PAD_OFF);
    FillRect(canvas, left + S, top + 2 * S, S, S, downHeld ? PAD_ON : PAD_OFF);
    FillRect(canvas, left + 4 * S, top + S, S + 4, S, jumpHeld ? PAD_ON : PAD_OFF);
    DrawLabText(canvas, left + 4 * S + 6, top + S + 2, "X", jumpHeld ? 0xFF000000u : TEXT_DIM);
}

// The wide panel's lines hold this many characters and its record's values
// start at VALUE_TAB; a narrower panel puts them at its right edge.
constexpr size_t WIDE_COLUMNS = 26;
constexpr size_t VALUE_TAB = 13;

// The panel's text from y down: lines of at most columns characters, a
// longer one wrapped.
struct PanelText {
    PathCanvas& canvas;
    int32_t left = 0;
    size_t columns = 0;
    int32_t y = 0;
    std::vector<Lab::PanelLine>* drawn = nullptr;  // each line noted as drawn

    void Text(int32_t x, const std::string& text, uint32_t colour) {
        DrawLabText(canvas, x, y, text, colour);
        if (drawn != nullptr) {
            drawn->push_back({text, PixelRect{x, y, int32_t(text.size()) * LAB_TEXT_ADVANCE, 10}});
        }
    }
    void Line(const std::string& text, uint32_t colour = TEXT) {
        const std::vector<std::string> lines = WrapLabText(text, columns);
        for (const std::string& part : lines) {
            Text(left, part, colour);
            y += LINE;
        }
        if (lines.empty()) {
            y += LINE;
        }
    }
    // text, or shorter where text does not fit on a line.
    void Line(const std::string& text, const std::string& shorter, uint32_t colour) {
        Line(text.size() <= columns ? text : shorter, colour);
    }
    // A name and its value; on two lines where they do not fit on one.
    void Field(const std::string& name, const std::string& value, uint32_t nameColour = TEXT_DIM) {
        Text(left, name, nameColour);
        const size_t length = std::min(value.size(), columns);
        size_t tab = columns >= WIDE_COLUMNS ? VALUE_TAB : columns - length;
        if (name.size() + 1 > tab) {
            y += LINE;
            tab = columns - length;
        }
        if (value.size() > columns) {
            Line(value);
            return;
        }
        Text(left + int32_t(tab) * LAB_TEXT_ADVANCE, value, TEXT);
        y += LINE;
    }
};

// The panel's keys of this frame (as a pad, or as text in the compact
// panel) and the record by name, from text.y down.
void DrawKeysAndRecord(Lab& lab, PanelText& text, bool compact) {
    const LabTimeline& timeline = lab.timeline;
    const uint32_t keys = timeline.frame > 0 ? timeline.keys[size_t(timeline.frame - 1)] : 0;
    if (compact) {
        text.Field("keys", ScriptKeysText(keys), TEXT_HEAD);
    } else {
        text.Line("keys of this frame", "keys", TEXT_HEAD);
        DrawPad(text.canvas, text.left, text.y, keys);
        text.y += 46;
        text.Line(ScriptKeysText(keys));
    }
    text.y += 4;

    const Player& p = timeline.records[size_t(timeline.frame)];
    const char* state = StateName(p.state);
    const char* prev = StateName(p.prevState);
    text.Line("record", TEXT_HEAD);
    text.Field("state", std::to_string(p.state) + " " + (state != nullptr ? state : "?"));
    text.Field("prevState", std::to_string(p.prevState) + " " + (prev != nullptr ? prev : "?"));
    text.Field("facing", std::to_string(p.facing) + (p.facing == FACING_LEFT ? " left" : " right"));
    text.Field("counter", std::to_string(p.counter));
    text.Field("running", std::to_string(p.running));
    text.Field("jumpLatch", std::to_string(p.jumpLatch));
    text.Field("jumpPhase", std::to_string(p.jumpPhase));
    text.Field("jumpStart", std::to_string(p.jumpStart));
    text.Field("fullRiseDone", std::to_string(p.fullRiseDone));
    text.Field("hopIndex", std::to_string(p.hopIndex));
    text.Field("hopReset", std::to_string(p.hopReset));
    text.Field("x", Number(p.x));
    text.Field("y", Number(p.y));
    text.Field("cell", std::to_string(p.cellX) + "," + std::to_string(p.cellY) + " " +
                           std::to_string(p.cellW) + "x" + std::to_string(p.cellH));
    // The overlay's tile is that of the box's top-left corner; the route
    // tools and the picker count the one under the foot.
    // The overlay's tile (the box's top-left corner), then the foot's, which
    // the route tools and the picker count; a narrow panel has room for only
    // one name, and F1's help names both.
    const RouteFoot foot = FootOf(p);
    text.Field(text.columns >= WIDE_COLUMNS ? "tile, foot" : "tile",
               std::to_string(Truncate(p.x) / TILE_SIZE) + "," +
                   std::to_string(Truncate(p.y) / TILE_SIZE) + " " +
                   std::to_string(int32_t(std::floor(foot.x / TILE_SIZE))) + "," +
                   std::to_string(int32_t(std::floor(foot.y / TILE_SIZE))));
    text.Field("landings", std::to_string(timeline.landingSounds[size_t(timeline.frame)]));
}

// The drawings switched on: a line each, or in the compact panel their keys
// on two lines, lit while on.
void DrawToggles(const Lab& lab, PanelText& text, bool compact) {
    text.Line("drawings (F1 help)", "draw (F1 help)", TEXT_HEAD);
    if (compact) {
        for (int32_t i = 0; i < LAB_DRAWING_COUNT; ++i) {
            const LabDrawingRow& row = LAB_DRAWINGS[i];
            const int32_t column = i % 5;
            text.Text(text.left + column * 3 * LAB_TEXT_ADVANCE, row.key,
                      lab.drawings.*row.on ? TEXT : TEXT_DIM);
            if (column == 4 || i + 1 == LAB_DRAWING_COUNT) {
                text.y += LINE;
            }
        }
        return;
    }
    for (int32_t i = 0; i < LAB_DRAWING_COUNT; ++i) {
        const LabDrawingRow& row = LAB_DRAWINGS[i];
        if (row.toggle != nullptr) {
            const bool on = lab.drawings.*row.on;
            text.Line(
                std::string(row.key) + " " + row.toggle + " " + (on ? row.onWord : row.offWord),
                on ? TEXT : TEXT_DIM);
        }
    }
}

// What the panel shows under its first lines: the graph, the route or the
// keys and the record, then the drawings; or, where hiddenBy names a key
// (the compact panel giving the legends their room), a line for each that
// says which key gives it back.
void DrawPanelMiddle(Lab& lab, PanelText& text, const std::string& hiddenBy) {
    const LabLayout& layout = lab.layout;
    const PixelRect& area = layout.panel;
    const LabDrawings& d = lab.drawings;
    std::vector<std::string> route;
    if (!d.graph) {
        route = LabRoutePanelLines(lab);
    }
    if (!hiddenBy.empty()) {
        const std::string what = d.graph ? "graph" : !route.empty() ? "route" : "record";
        text.Line(what + ": " + hiddenBy + " off", TEXT_DIM);
        text.Line("keys: F1 help", TEXT_DIM);
        return;
    }
    if (d.graph) {
        // The graph in place of the keys and the record.
        const int32_t height = layout.compact ? LAB_GRAPH_COMPACT_HEIGHT : LAB_GRAPH_HEIGHT;
        if (text.canvas.pixels != nullptr) {
            DrawLabGraph(lab, text.canvas, PixelRect{area.x, text.y - 2, area.width, height});
        }
        text.y += height - 2;
        if (!layout.compact) {  // the compact panel's legend of the graph says them
            text.Line("graph of frames " + std::to_string(lab.graph.data.first) + "-" +
                          std::to_string(lab.graph.data.last),
                      TEXT_DIM);
            text.Line("F8 graph on (F1 help)", "F8 on (F1 help)", TEXT);
        }
    } else if (!route.empty()) {
        // While a target is picked or searched for: the route in place of the record.
        text.Line("route (P)", TEXT_HEAD);
        for (const std::string& line : route) {
            text.Line(line);
        }
    } else {
        DrawKeysAndRecord(lab, text, layout.compact);
    }
    if (!d.graph || layout.compact) {
        text.y += 4;
        DrawToggles(lab, text, layout.compact);
    }
}

}  // namespace

std::vector<std::string> LabHelpLines() {
    std::vector<std::string> lines(std::begin(HELP_BEFORE), std::end(HELP_BEFORE));
    for (int32_t i = 0; i < LAB_DRAWING_COUNT; ++i) {
        lines.push_back(LabDrawingHelpLine(LAB_DRAWINGS[i]));
    }
    lines.insert(lines.end(), std::begin(HELP_AFTER), std::end(HELP_AFTER));
    const std::vector<std::string> route = LabRouteHelpLines();
    lines.insert(lines.end(), route.begin(), route.end());
    lines.insert(lines.end(), std::begin(HELP_LAST), std::end(HELP_LAST));
    return lines;
}

void DrawLabEditGhost(Lab& lab, PathCanvas& view);  // editor_grid.cpp, while the grid is on

void DrawLabDrawings(Lab& lab) {
    PathCanvas view = StageView(lab.canvas);
    // One set of labels for every drawing over the stage, so that none
    // covers another's (the reach before a change of tuning and after it,
    // the trail's and the route's).
    lab.stageLabels = PathLabels{};
    view.labels = &lab.stageLabels;
    std::vector<const LabDrawingRow*> on;
    for (int32_t i = 0; i < LAB_DRAWING_COUNT; ++i) {
        if (LAB_DRAWINGS[i].draw != nullptr && lab.drawings.*LAB_DRAWINGS[i].on) {
            on.push_back(&LAB_DRAWINGS[i]);
        }
    }
    std::stable_sort(on.begin(), on.end(), [](const LabDrawingRow* a, const LabDrawingRow* b) {
        return a->layer < b->layer;
    });
    auto drawLayers = [&](bool top) {
        for (const LabDrawingRow* row : on) {
            if ((row->layer >= LAB_LAYER_TOP) == top) {
                row->draw(lab, view);
            }
        }
    };
    if (lab.drawings.editor) {
        DrawLabEditGhost(lab, view);
    }
    drawLayers(false);
    DrawLabRouteTarget(lab, view);
    DrawTuningChange(lab, view);
    drawLayers(true);
}

void DrawLabPanel(Lab& lab) {
    PathCanvas canvas = StageView(lab.canvas);
    const LabLayout& layout = lab.layout;
    const PixelRect& area = layout.panel;
    // Over whatever of the drawings reached past the stage area.
    FillRect(canvas, area.x, area.y, area.width, area.height, 0xFF000000u);
    PanelText text{canvas, area.x + 8, size_t(std::max(1, (area.width - 6) / LAB_TEXT_ADVANCE)),
                   area.y + 6, &lab.panelLines};
    const LabTimeline& timeline = lab.timeline;
    static constexpr const char* SPEEDS[] = {"1/8", "1/4", "1/2", "1", "2", "4", "8"};
    text.Line(
        "frame " + std::to_string(timeline.frame) + " of " + std::to_string(LastFrame(timeline)),
        TEXT_HEAD);
    std::string mode = lab.rewinding         ? "rewind"
                       : lab.paused          ? "paused"
                       : LabWaitsForKey(lab) ? "waits for a key"
                                             : "play";
    mode += std::string("  speed ") + SPEEDS[lab.speed - LAB_SLOWEST];
    if (lab.muted) {
        mode += "  muted";
    }
    text.Line(mode);
    text.Line(TakeModeLine(lab));
    text.y += 4;
    const LabDrawings& d = lab.drawings;
    const int32_t bottom = area.y + area.height - 2;
    // The message's lines run across layout.messageWidth: the panel's, or
    // the panel's and the legends' column beside it.
    const size_t messageColumns = size_t(std::max(1, (layout.messageWidth - 6) / LAB_TEXT_ADVANCE));
    const std::vector<std::string> message = WrapLabText(lab.message, messageColumns);
    // The compact panel's legends go under the drawings, the message's first
    // two lines kept free under them.
    const int32_t kept = std::min<int32_t>(int32_t(message.size()), 2) * LINE;
    auto legendsArea = [&](int32_t y) {
        return PixelRect{text.left, y + 4, area.x + area.width - text.left,
                         std::max(0, bottom - kept - (y + 4))};
    };
    // The one column has room for what moved, or for a legend taller than
    // the room under the record, only in place of the record (or the graph,
    // or the route) and the drawings' keys: the line names the key that
    // gives it back.
    std::string hiddenBy;
    if (layout.compact) {
        PathCanvas nowhere = canvas;
        nowhere.pixels = nullptr;
        PanelText measure{nowhere, text.left, text.columns, text.y, nullptr};
        DrawPanelMiddle(lab, measure, "");
        const int32_t first = LabFirstLegend(lab);
        if (first >= 0 && !LabFirstLegendFits(lab, legendsArea(measure.y))) {
            hiddenBy = LAB_DRAWINGS[first].key;
        } else if (d.moved && !d.graph && LabRoutePanelLines(lab).empty()) {
            hiddenBy = "F10";
        }
    }
    DrawPanelMiddle(lab, text, hiddenBy);
    if (layout.compact) {
        text.y = DrawLabLegendsIn(lab, legendsArea(text.y));
    }

    // The message whole, in as many lines as it takes, up from the bottom
    // as far as the lines above leave room; a longer one keeps its start.
    const int32_t room = std::max(0, (bottom - (text.y + 4)) / LINE);
    const int32_t count = std::min(int32_t(message.size()), room);
    const int32_t messageTop = bottom - count * LINE;
    const bool across = layout.messageWidth > area.width && count > 0;
    DrawLabLegends(lab, across ? messageTop - 4 : lab.canvas.height);
    if (across) {
        FillRect(canvas, area.x + area.width, messageTop - 4, layout.messageWidth - area.width,
                 bottom + 2 - (messageTop - 4), 0xFF000000u);
    }
    text.y = messageTop;
    text.columns = messageColumns;
    for (int32_t i = 0; i < count; ++i) {
        text.Line(message[size_t(i)], TEXT_HEAD);
    }
}
