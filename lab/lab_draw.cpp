/*
 * Paints the lab's drawings over the stage area and the text panel to its right. DrawLabDrawings
 * goes first and may spill past the stage; DrawLabPanel then blacks out the panel strip and writes
 * on it, so the order of the two matters. Both take the shown frame from lab.timeline, where
 * records[f] is the state after frame f and keys[f - 1] the keys that led to it, record 0 having
 * none. Shapes placed by playfield position pass through CanvasY, while paths go to the view in
 * their own coordinates. Computed reaches are kept in lab between calls, since they are costly to
 * make.
 */
#include "lab/lab_draw.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "analysis/path_marks.h"
#include "analysis/reach.h"
#include "key_script/key_script.h"
#include "key_script/key_script_writer.h"
#include "lab/lab.h"
#include "lab/lab_graph.h"
#include "lab/lab_route.h"
#include "lab/legends.h"
#include "lab/takes.h"
#include "lab/takes_panel.h"
#include "player/stage.h"
#include "player/states.h"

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
    char buffer[32];
    // Gives the shortest decimal that reads back as the same float, so the panel shows the exact
    // value. 32 bytes hold any such result, which is why the error code is not looked at.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

void DrawGrid(PathCanvas& canvas) {
    // Lines start at index 1 because they mark the borders between tiles; the outer edge of the
    // stage gets none.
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
            // The dark backing starts one pixel up and left of the text. A two digit code advances
            // 16 pixels but inks only 14, so a box 16 wide and 12 high leaves one pixel on each
            // side of the 10 pixel glyphs.
            FillRect(canvas, x - 1, y - 1, int32_t(code.size()) * LAB_TEXT_ADVANCE, 12,
                     0xA0000000u);
            DrawLabText(canvas, x, y, code, LAB_COLOUR_TILE_CODE);
        }
    }
}

void DrawTrail(Lab& lab, PathCanvas& view) {
    const LabTimeline& timeline = lab.timeline;
    // Both ends count, hence the minus 1: at frame 300 the trail runs from 181 to 300, which is
    // 120 points. Near the start it is shorter: at frame 5 it has the six points 0 to 5.
    const int64_t first = std::max<int64_t>(0, timeline.frame - (LAB_TRAIL_LENGTH - 1));
    std::vector<PathPoint> points;
    for (int64_t f = first; f <= timeline.frame; ++f) {
        const Player& p = timeline.records[size_t(f)];
        points.push_back(PointOf(p, f > 0 ? timeline.keys[size_t(f - 1)] : 0));
    }
    PathStyle style;
    // The points begin at index 0 whatever frame they come from, so the path is told the real
    // frame of the first one.
    style.firstFrame = int32_t(first);
    style.tickEvery = 0;
    style.keyChanges = false;
    DrawPath(view, points, style);
}

// Draws up to two reaches from the shown record, each kept until that record differs. The
// comparison sees only the record, not the tuning, so code that changes the tuning has to empty
// both vectors or the old shapes stay while the frame is paused. A reach that comes out empty is
// computed again on every call.
void DrawReachOfShownFrame(Lab& lab, PathCanvas& view) {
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

std::vector<PathPoint> PointsOf(const std::vector<Player>& records,
                                const std::vector<uint32_t>& keys) {
    std::vector<PathPoint> points;
    for (size_t f = 0; f < records.size(); ++f) {
        // The records may outnumber the keys, as a ghost is paired with the keys of the present
        // timeline. With 5 records and 3 keys, records 1 to 3 take keys[0] to keys[2], and records
        // 0 and 4 take 0 instead of reading past the end.
        points.push_back(PointOf(records[f], f > 0 && f <= keys.size() ? keys[f - 1] : 0));
    }
    return points;
}

// After a change of tuning: the take's path before it as a ghost, the path
// now over it, and a box of what moved (or the bad file's line).
void DrawTuningChange(Lab& lab, PathCanvas& view) {
    const LabTuning& tuning = lab.tuning;
    // Nothing appears until a reload has happened or a file has failed to read. An error alone
    // shows the box without any paths.
    if (tuning.reloads == 0 && tuning.error.empty()) {
        return;
    }
    // The ghost belongs to the take shown at the reload.
    if (tuning.reloads > 0 && ShownTake(lab).number == tuning.ghostTake) {
        PathStyle ghost;
        ghost.alpha = 0x60;
        ghost.tickEvery = 0;
        ghost.keyChanges = false;
        // The ghost goes down first so that the present path covers it wherever the two agree;
        // what stays visible of it is the difference.
        DrawPath(view, PointsOf(tuning.ghost, lab.timeline.keys), ghost);
        PathStyle now;
        now.tickEvery = 0;
        now.keyChanges = false;
        DrawPath(view, PointsOf(lab.timeline.records, lab.timeline.keys), now);
    }
    std::vector<std::string> lines = {"tuning " + std::to_string(tuning.reloads) + ": " +
                                      (tuning.error.empty() ? "read" : "kept")};
    lines.insert(lines.end(), tuning.moved.begin(), tuning.moved.end());
    // Index of the first error line, used below to pick the colour. With a heading and three moved
    // lines it is 4. Without an error it equals the final line count, so no line takes the error
    // colour.
    const size_t badFrom = lines.size();
    if (!tuning.error.empty()) {
        // The bad file's one line, cut into the box's width.
        constexpr size_t WIDTH = 30;
        // A 70 character error becomes pieces of 30, 30 and 10. The limit of 20 counts the heading
        // and the moved lines too, so a long list of moves leaves less room for the error, or
        // none.
        for (size_t at = 0; at < tuning.error.size() && lines.size() < 20; at += WIDTH) {
            lines.push_back(tuning.error.substr(at, WIDTH));
        }
    }
    // 31 advances are 248 pixels: 4 of margin, 30 characters of 8, and 4 of margin. The moved
    // lines are not cut here, so they must come with at most 30 characters to stay inside the box.
    const int32_t width = 31 * LAB_TEXT_ADVANCE;
    const int32_t height = int32_t(lines.size()) * LINE + 8;
    // At the right, under the game's overlay and the ledge of row 3.
    const int32_t left = LAB_STAGE_WIDTH - width - 4;
    const int32_t top = 116;
    FillRect(view, left, top, width, height, 0xD0000000u);
    OutlineRect(view, left, top, width, height,
                tuning.error.empty() ? TEXT_HEAD : LAB_COLOUR_HIT_BOX);
    for (size_t i = 0; i < lines.size(); ++i) {
        DrawLabText(view, left + 4, top + 4 + int32_t(i) * LINE, lines[i],
                    i >= badFrom ? LAB_COLOUR_HIT_BOX
                    : i == 0     ? TEXT_HEAD
                                 : TEXT);
    }
}

void DrawProbes(Lab& lab, PathCanvas& view) {
    const ProbeLog log = ProbesOfShownFrame(lab.timeline);
    for (const ProbeMark& mark : log.marks) {
        const int32_t x = mark.column * TILE_SIZE;
        const int32_t y = CanvasY(mark.row * TILE_SIZE);
        uint32_t colour = LAB_COLOUR_PROBE_TILE;
        // The overlap kind is tested first, so an overlap mark on a ladder tile keeps the overlap
        // colour.
        if (mark.kind == PROBE_OVERLAP) {
            colour = LAB_COLOUR_PROBE_OVERLAP;
        } else if (mark.code == TILE_LADDER) {
            colour = LAB_COLOUR_PROBE_LADDER;
        }
        // Tinted, framed and labelled with the code read, so it shows over
        // any tile, the ladder's own colours included.
        FillRect(view, x, y, TILE_SIZE, TILE_SIZE, (colour & 0x00FFFFFFu) | 0x60000000u);
        OutlineRect(view, x, y, TILE_SIZE, TILE_SIZE, colour);
        // A second outline one pixel further in makes the frame two pixels thick.
        OutlineRect(view, x + 1, y + 1, TILE_SIZE - 2, TILE_SIZE - 2, colour);
        DrawLabel(view, x + 4, y + 4, std::to_string(mark.code), colour, 2);
    }
    const Player& p = lab.timeline.records[size_t(lab.timeline.frame)];
    const CollisionTuning& box = lab.timeline.tuning->collision;  // the hit box played with
    // The box offsets are added to the position cut to whole pixels. The right and bottom offsets
    // are exclusive: with hitLeft 8 and hitRight 24 the outline is 16 wide and covers x + 8 to x +
    // 23.
    OutlineRect(view, Truncate(p.x) + box.hitLeft, CanvasY(Truncate(p.y) + box.hitTop),
                box.hitRight - box.hitLeft, box.hitBottom - box.hitTop, LAB_COLOUR_HIT_BOX);
}

constexpr const char* HELP_LINES[] = {
    "Space   pause / play",
    ".  ,    step forward / back (hold)",
    "1 2 3 4 speed 1 1/2 1/4 1/8",
    "5 6 7   speed 2 4 8",
    "Bksp    rewind (hold)",
    "G       go to a frame (type it)",
    "Home End  first / last frame",
    "R       a new take from the start",
    "Tab     play your keys from here",
    "T       the takes",
    "PgUp PgDn  the take before / after",
    "M       mute",
    "F1      this help",
    "F2      hit box and probes",
    "F3      trail",
    "F4      reach of a jump",
    "F5      tile grid",
    "F6      standing map from here",
    "F7      hide the game's overlay",
    "F8      graph of the motion",
    "P       route to a tile: arrows,",
    "        Return plays it as a take",
    "F9      save the keys",
    "F11     full screen",
    "Esc     quit (unsaved takes kept)",
    "click or drag the timeline: seek",
    "",
    "H L K J / arrows / pad: move",
    "X / pad south button: jump",
};

void DrawHelp(PathCanvas& canvas) {
    // The box height follows the table, so a help line can be added there alone. Its width does
    // not: 36 advances less 8 pixels of margin on each side leave 34 characters, which the longest
    // lines already use. Once the box outgrows the stage, top turns negative and the first lines
    // are clipped.
    const int32_t count = int32_t(std::size(HELP_LINES));
    const int32_t width = 36 * LAB_TEXT_ADVANCE;
    const int32_t height = count * LINE + 16;
    const int32_t left = (LAB_STAGE_WIDTH - width) / 2;
    const int32_t top = (LAB_STAGE_HEIGHT - height) / 2;
    FillRect(canvas, left, top, width, height, 0xF0000000u);
    OutlineRect(canvas, left, top, width, height, TEXT_HEAD);
    for (int32_t i = 0; i < count; ++i) {
        DrawLabText(canvas, left + 8, top + 8 + i * LINE, HELP_LINES[i], TEXT);
    }
}

// A d-pad and the jump button, lit by what this frame's keys hold.
void DrawPad(PathCanvas& canvas, int32_t left, int32_t top, uint32_t keys) {
    const FrameKeys actions = FrameKeyActions(keys);
    const bool leftHeld = (actions & FRAME_KEY_LEFT) != 0;
    const bool rightHeld = (actions & FRAME_KEY_RIGHT) != 0;
    const bool upHeld = (actions & FRAME_KEY_UP) != 0;
    const bool downHeld = (actions & FRAME_KEY_DOWN) != 0;
    const bool jumpHeld = (actions & FRAME_KEY_X) != 0;
    // The pad sits on a grid of 14 pixel cells, three by three for the cross, with the jump button
    // starting in the fifth column. It is 42 pixels high; the caller moves down 46 to leave a gap
    // of 4.
    constexpr int32_t S = 14;
    FillRect(canvas, left + S, top, S, S, upHeld ? PAD_ON : PAD_OFF);
    FillRect(canvas, left, top + S, S, S, leftHeld ? PAD_ON : PAD_OFF);
    FillRect(canvas, left + S, top + S, S, S, PAD_OFF);
    FillRect(canvas, left + 2 * S, top + S, S, S, rightHeld ? PAD_ON : PAD_OFF);
    FillRect(canvas, left + S, top + 2 * S, S, S, downHeld ? PAD_ON : PAD_OFF);
    FillRect(canvas, left + 4 * S, top + S, S + 4, S, jumpHeld ? PAD_ON : PAD_OFF);
    // The offsets centre the 6 by 10 glyph in the 18 by 14 button: (18 - 6) / 2 is 6 and (14 - 10)
    // / 2 is 2. The letter turns black when the button is lit, to stand out on the bright fill.
    DrawLabText(canvas, left + 4 * S + 6, top + S + 2, "X", jumpHeld ? 0xFF000000u : TEXT_DIM);
}

// The panel's keys of this frame as a pad, the record by name and the
// drawings switched on, from y down.
void DrawKeysAndRecord(Lab& lab, PathCanvas& canvas, int32_t left, int32_t& y) {
    // Both helpers advance the caller's y, which on return tells DrawLabPanel how much room is
    // left for the message.
    auto line = [&](const std::string& text, uint32_t colour = TEXT) {
        DrawLabText(canvas, left, y, text, colour);
        y += LINE;
    };
    auto field = [&](const char* name, const std::string& value) {
        DrawLabText(canvas, left, y, name, TEXT_DIM);
        // Values start 13 characters in, one past the longest name, fullRiseDone. That leaves 13
        // characters before the canvas edge, where longer values are cut off.
        DrawLabText(canvas, left + 13 * LAB_TEXT_ADVANCE, y, value, TEXT);
        y += LINE;
    };
    const LabTimeline& timeline = lab.timeline;
    const uint32_t keys = timeline.frame > 0 ? timeline.keys[size_t(timeline.frame - 1)] : 0;
    line("keys of this frame", TEXT_HEAD);
    DrawPad(canvas, left, y, keys);
    y += 46;
    line(ScriptKeysText(keys));
    y += 4;

    const Player& p = timeline.records[size_t(timeline.frame)];
    const char* state = StateName(p.state);
    const char* prev = StateName(p.prevState);
    line("record", TEXT_HEAD);
    // StateName can give null for a state, and adding a null pointer to a string is undefined, so
    // a question mark stands in and the number still shows.
    field("state", std::to_string(p.state) + " " + (state != nullptr ? state : "?"));
    field("prevState", std::to_string(p.prevState) + " " + (prev != nullptr ? prev : "?"));
    field("facing", std::to_string(p.facing) + (p.facing == FACING_LEFT ? " left" : " right"));
    field("counter", std::to_string(p.counter));
    field("running", std::to_string(p.running));
    field("jumpLatch", std::to_string(p.jumpLatch));
    field("jumpPhase", std::to_string(p.jumpPhase));
    field("jumpStart", std::to_string(p.jumpStart));
    field("fullRiseDone", std::to_string(p.fullRiseDone));
    field("hopIndex", std::to_string(p.hopIndex));
    field("hopReset", std::to_string(p.hopReset));
    field("x", Number(p.x));
    field("y", Number(p.y));
    field("cell", std::to_string(p.cellX) + "," + std::to_string(p.cellY) + " " +
                      std::to_string(p.cellW) + "x" + std::to_string(p.cellH));
    // The division rounds toward zero, so a position less than one tile left of or above the
    // playfield also reads as tile 0.
    field("tile", std::to_string(Truncate(p.x) / TILE_SIZE) + "," +
                      std::to_string(Truncate(p.y) / TILE_SIZE));
    // Indexed by the frame itself, like the records, and not by frame - 1 like the keys.
    field("landings", std::to_string(timeline.landingSounds[size_t(timeline.frame)]));
    y += 4;

    line("drawings (F1 help)", TEXT_HEAD);
    const LabDrawings& d = lab.drawings;
    auto toggle = [&](const char* name, bool on) {
        line(std::string(name) + (on ? " on" : " off"), on ? TEXT : TEXT_DIM);
    };
    toggle("F2 probes", d.probes);
    toggle("F3 trail", d.trail);
    toggle("F4 reach", d.reach);
    toggle("F5 grid", d.grid);
    toggle("F6 map", d.map);
    // This flag says hidden, not shown, so it has its own words; the line is bright when the
    // overlay is hidden.
    line(std::string("F7 overlay") + (d.hideOverlay ? " hidden" : " shown"),
         d.hideOverlay ? TEXT : TEXT_DIM);
    toggle("F8 graph", d.graph);
}

}  // namespace

// Paints from the bottom up, each drawing over the ones before it, so the help box comes last to
// stay readable. The route target and the tuning change have no switch here and are called every
// time; DrawTuningChange returns by itself when it has nothing to show.
void DrawLabDrawings(Lab& lab) {
    PathCanvas view = StageView(lab.canvas);
    if (lab.drawings.map) {
        DrawLabMap(lab, view);
    }
    if (lab.drawings.grid) {
        DrawGrid(view);
    }
    if (lab.drawings.trail) {
        DrawTrail(lab, view);
    }
    if (lab.drawings.reach) {
        DrawReachOfShownFrame(lab, view);
    }
    if (lab.drawings.probes) {
        DrawProbes(lab, view);
    }
    DrawLabRouteTarget(lab, view);
    DrawTuningChange(lab, view);
    if (lab.drawings.help) {
        DrawHelp(view);
    }
}

void DrawLabPanel(Lab& lab) {
    PathCanvas canvas = StageView(lab.canvas);
    // Over whatever of the drawings reached past the stage area.
    FillRect(canvas, LAB_STAGE_WIDTH, 0, LAB_PANEL_WIDTH, LAB_CANVAS_HEIGHT, 0xFF000000u);
    const int32_t left = LAB_STAGE_WIDTH + 8;
    int32_t y = 6;
    auto line = [&](const std::string& text, uint32_t colour = TEXT) {
        DrawLabText(canvas, left, y, text, colour);
        y += LINE;
    };
    const LabTimeline& timeline = lab.timeline;
    static constexpr const char* SPEEDS[] = {"1/8", "1/4", "1/2", "1", "2", "4", "8"};
    line("frame " + std::to_string(timeline.frame) + " of " + std::to_string(LastFrame(timeline)),
         TEXT_HEAD);
    // Rewinding is named ahead of paused, as LabTick also steps back while paused if the rewind
    // key is held.
    std::string mode = lab.rewinding ? "rewind" : lab.paused ? "paused" : "play";
    // The speed counts steps from LAB_SLOWEST: LAB_SLOWEST itself reads 1/8 and three above it
    // reads 1. It must stay within the seven entries, as the index is not checked.
    mode += std::string("  speed ") + SPEEDS[lab.speed - LAB_SLOWEST];
    if (lab.muted) {
        mode += "  muted";
    }
    line(mode);
    line(TakeModeLine(lab));
    y += 4;
    const LabDrawings& d = lab.drawings;
    if (d.graph) {
        // The graph in place of the keys and the record.
        DrawLabGraph(lab, canvas);
        // Sets y outright instead of advancing it, so the text below starts under the graph
        // however many lines came before.
        y = LAB_GRAPH_TOP + LAB_GRAPH_HEIGHT;
        line("graph of frames " + std::to_string(lab.graph.data.first) + "-" +
                 std::to_string(lab.graph.data.last),
             TEXT_DIM);
        line("F8 graph on (F1 help)", TEXT);
    } else {
        DrawKeysAndRecord(lab, canvas, left, y);
    }

    // The message whole, in as many lines as it takes, up from the bottom
    // as far as the lines above leave room; a longer one keeps its start.
    const std::vector<std::string> message =
        WrapLabText(lab.message, size_t(LAB_PANEL_WIDTH / LAB_TEXT_ADVANCE - 1));
    // Counts the whole lines that fit between 4 pixels under the text above and 2 pixels over the
    // bottom edge. At y 400 that is 446 - 404, or 42 pixels. Text that already runs lower makes
    // this negative, and the 0 then drops the message instead of giving a negative count.
    const int32_t room = std::max(0, (LAB_CANVAS_HEIGHT - 2 - (y + 4)) / LINE);
    const int32_t count = std::min(int32_t(message.size()), room);
    // Starts high enough for the last line to end 2 pixels above the bottom, so a short message
    // sits at the foot of the panel.
    y = LAB_CANVAS_HEIGHT - 2 - count * LINE;
    for (int32_t i = 0; i < count; ++i) {
        line(message[size_t(i)], TEXT_HEAD);
    }
    DrawLabLegends(lab);
}
