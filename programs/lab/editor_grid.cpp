// The input editor's grid over the stage area (E), its legend, the old
// run's ghost after an edit, and the pointer on the grid.
#include <algorithm>
#include <string>
#include <vector>

#include "game/player/states.h"
#include "lib/pictures/path_marks.h"
#include "programs/lab/canvas.h"
#include "programs/lab/editor.h"
#include "programs/lab/lab.h"
#include "programs/lab/lab_draw.h"
#include "programs/lab/legends.h"
#include "programs/lab/takes.h"

namespace {

// The legend draws its samples with these same constants, so a colour changed here changes in the
// grid and the legend together.
constexpr uint32_t BACKGROUND = 0xF4101418u;
constexpr uint32_t PAST_END = 0xFF000000u;
constexpr uint32_t CELL_OFF = 0xFF262C34u;
constexpr uint32_t HELD_OWN = 0xFF60C0FFu;
constexpr uint32_t HELD_SHARED = 0xFF4A7C9Cu;
constexpr uint32_t SELECTED = 0x50FFFFFFu;
constexpr uint32_t SHOWN = 0xFFFFD040u;
constexpr uint32_t MARKER = 0xFFFF8040u;
constexpr uint32_t LABEL = 0xFFA0A0A0u;
constexpr uint32_t CURSOR = 0xFFFFFFFFu;
constexpr uint32_t EDITED = 0xFFFF60A0u;
constexpr uint32_t WINDOW = 0xFF40D060u;

// This and the two helpers below place the grid's parts for the drawing and for the pointer alike,
// so a click lands on what is seen. The lanes start 4 + 12 + 10 = 26 pixels below the grid's top.
int32_t ColumnsLeft(const PixelRect& area) {
    return area.x + LAB_GRID_LABELS;
}
int32_t MarksTop(const PixelRect& area) {
    return area.y + 4 + LAB_GRID_NUMBERS;
}
int32_t LanesTop(const PixelRect& area) {
    return MarksTop(area) + LAB_GRID_MARKS;
}

// The grid keeps the shown frame in view: when it leaves, the grid scrolls
// so that it is a third of the way along.
void Scroll(Lab& lab) {
    LabEditor& editor = lab.editor;
    const int64_t span = int64_t(LAB_GRID_COLUMNS) * editor.zoom;
    const int64_t frame = std::max<int64_t>(1, lab.timeline.frame);
    // Columns begin at 1 plus a multiple of the zoom, so a frame stays grouped with the same
    // neighbours while scrolling. At zoom 4 a first frame of 7 goes back to 1 + 6 / 4 * 4 = 5.
    editor.firstFrame = 1 + (editor.firstFrame - 1) / editor.zoom * editor.zoom;
    if (frame < editor.firstFrame || frame >= editor.firstFrame + span) {
        // With 58 columns at zoom 1, going to frame 300 gives start = 300 - 1 - 19 = 280 and a
        // first frame of 281, so frame 300 is in column 19. Near the beginning the start stops at
        // 0.
        const int64_t start = std::max<int64_t>(0, frame - 1 - span / 3);
        editor.firstFrame = 1 + start / editor.zoom * editor.zoom;
    }
}

// Over the stage's top unless the character is under it; then over its
// bottom until the character comes under that.
void Place(Lab& lab) {
    const Player& p = lab.timeline.records[size_t(lab.timeline.frame)];
    const int32_t top = Truncate(p.y) - LAB_STAGE_TOP - 48;  // the sprite's top, with room
    const int32_t bottom = Truncate(p.y) - LAB_STAGE_TOP + 8;
    LabEditor& editor = lab.editor;
    // The grid changes sides only when the character gets under the side it is on, so it does not
    // flicker while the character is between the two.
    if (!editor.atBottom && top < LAB_GRID_HEIGHT) {
        editor.atBottom = true;
    } else if (editor.atBottom && bottom > LAB_STAGE_HEIGHT - LAB_GRID_HEIGHT) {
        editor.atBottom = false;
    }
}

bool Held(uint32_t keys, int32_t lane) {
    // Either key of the lane counts, the arrow or the letter. The lane is not checked here, so it
    // must be within the table.
    return (keys & LAB_EDIT_LANE_TABLE[lane].all) != 0;
}

}  // namespace

PixelRect LabGridArea(const Lab& lab) {
    return PixelRect{0, lab.editor.atBottom ? LAB_STAGE_HEIGHT - LAB_GRID_HEIGHT : 0,
                     LAB_STAGE_WIDTH, LAB_GRID_HEIGHT};
}

int64_t LabGridFrameOfColumn(const Lab& lab, int32_t column) {
    // The column is not limited: LAB_GRID_COLUMNS itself gives the first frame right of the grid,
    // which the drawing uses as its end. With first frame 221 at zoom 4, column 2 starts at 229.
    return lab.editor.firstFrame + int64_t(column) * lab.editor.zoom;
}

bool LabGridSpotAt(const Lab& lab, int32_t x, int32_t y, int32_t& lane, int64_t& frame) {
    const PixelRect area = LabGridArea(lab);
    const int32_t left = ColumnsLeft(area);
    if (y < area.y || y >= area.y + area.height || x < left ||
        x >= left + LAB_GRID_COLUMNS * LAB_GRID_CELL) {
        return false;
    }
    // The first frame of the column hit, which may lie past the take's end; callers check that
    // themselves.
    frame = LabGridFrameOfColumn(lab, (x - left) / LAB_GRID_CELL);
    // Whatever lies above the lanes counts as the numbers' row, the markers' row included.
    if (y < LanesTop(area)) {
        lane = -1;
        return true;
    }
    lane = (y - LanesTop(area)) / LAB_GRID_LANE;
    // Below the last lane is the route windows' strip, where the division gives 5 or more and the
    // spot is refused.
    return lane < LAB_EDIT_LANES;
}

void DrawLabEditGrid(Lab& lab, PathCanvas& canvas) {
    // Both must come first: they settle which side the grid is on and its first frame, and the
    // positions below, and later the pointer's, are worked out from these.
    Place(lab);
    Scroll(lab);
    const LabEditor& editor = lab.editor;
    const PixelRect area = LabGridArea(lab);
    const LabTimeline& timeline = lab.timeline;
    const LabTake& take = ShownTake(lab);
    const int64_t length = LastFrame(timeline);
    const int32_t left = ColumnsLeft(area);
    const int32_t lanesTop = LanesTop(area);
    FillRect(canvas, area.x, area.y, area.width, area.height, BACKGROUND);

    // An empty range, so that no column passes the test below when nothing is selected.
    // LabSelection would give the shown frame in that case, hence the check before it.
    int64_t selectFirst = 0, selectLast = -1;
    if (editor.selectFirst > 0) {
        LabSelection(lab, selectFirst, selectLast);
    }
    for (int32_t c = 0; c < LAB_GRID_COLUMNS; ++c) {
        const int64_t first = LabGridFrameOfColumn(lab, c);
        const int64_t last = first + editor.zoom - 1;
        const int32_t x = left + c * LAB_GRID_CELL;
        if (first > length) {
            FillRect(canvas, x, lanesTop, LAB_GRID_CELL, LAB_EDIT_LANES * LAB_GRID_LANE, PAST_END);
            continue;
        }
        // Frames 1 to fork are the parent's. A column counts as shared only when it lies wholly
        // within them: at zoom 4 with fork 10, the column of frames 9-12 is drawn as the take's
        // own.
        const bool shared = take.parent != 0 && last <= take.fork;
        for (int32_t lane = 0; lane < LAB_EDIT_LANES; ++lane) {
            int64_t held = 0;
            // The last column may reach past the take, and only the frames that exist are counted,
            // so it can still be drawn as fully held.
            const int64_t to = std::min(last, length);
            for (int64_t f = first; f <= to; ++f) {
                held += Held(timeline.keys[size_t(f - 1)], lane) ? 1 : 0;
            }
            const int32_t y = lanesTop + lane * LAB_GRID_LANE;
            FillRect(canvas, x, y, LAB_GRID_CELL - 1, LAB_GRID_LANE - 1, CELL_OFF);
            if (held > 0) {
                // A column of several frames some of them held: half high.
                const int32_t h = held == to - first + 1 ? LAB_GRID_LANE - 1 : LAB_GRID_LANE / 2;
                // The bar stands on the cell's lower edge: 11 pixels fill the cell, 6 start 5
                // pixels down.
                FillRect(canvas, x, y + LAB_GRID_LANE - 1 - h, LAB_GRID_CELL - 1, h,
                         shared ? HELD_SHARED : HELD_OWN);
            }
        }
        // The column is marked if it shares even one frame with the selection. Drawn after the
        // cells, so it lies over them.
        if (first <= selectLast && last >= selectFirst) {
            FillRect(canvas, x, lanesTop, LAB_GRID_CELL, LAB_EDIT_LANES * LAB_GRID_LANE, SELECTED);
        }
        // Only the take the last edit made has this mark, so it goes when undo shows the take
        // before.
        if (editor.last.after == take.number && first <= editor.last.firstEdited &&
            editor.last.firstEdited <= last) {
            FillRect(canvas, x, lanesTop - 2, LAB_GRID_CELL - 1, 2, EDITED);
        }
    }
    // The frame numbers, a label every eight columns.
    for (int32_t c = 0; c < LAB_GRID_COLUMNS; c += 8) {
        const int32_t x = left + c * LAB_GRID_CELL;
        FillRect(canvas, x, area.y + 4, 1, LAB_GRID_NUMBERS - 2, LABEL);
        DrawLabel(canvas, x + 2, area.y + 5, std::to_string(LabGridFrameOfColumn(lab, c)), LABEL);
    }
    DrawLabel(canvas, area.x + 4, area.y + 5,
              editor.zoom == 1 ? "frame" : std::to_string(editor.zoom) + "/col", LABEL);
    for (const LabMarker& m : take.markers) {
        if (m.frame >= editor.firstFrame && m.frame < LabGridFrameOfColumn(lab, LAB_GRID_COLUMNS)) {
            // Inside the grid the difference can't be negative, so the division gives the marker's
            // column; frames of one column share one place.
            const int32_t x =
                left + int32_t((m.frame - editor.firstFrame) / editor.zoom) * LAB_GRID_CELL;
            FillRect(canvas, x, MarksTop(area), 3, LAB_GRID_MARKS - 2, MARKER);
            DrawLabel(canvas, x + 5, MarksTop(area) + 1, m.note, MARKER);
        }
    }
    // A route's key changes: each from the earliest frame it may come at to
    // the latest, the frame it comes at marked.
    const int32_t windowsTop = lanesTop + LAB_EDIT_LANES * LAB_GRID_LANE + 1;
    const int64_t pastGrid = LabGridFrameOfColumn(lab, LAB_GRID_COLUMNS);
    const auto columnX = [&](int64_t frame) {
        // Frames outside the grid are drawn at its edges: one before it gives the left edge, and
        // pastGrid gives the right one, 58 columns of 8 pixels on.
        return left + int32_t((std::clamp(frame, editor.firstFrame, pastGrid) - editor.firstFrame) /
                              editor.zoom) *
                          LAB_GRID_CELL;
    };
    for (const LabKeyWindow& w : take.windows) {
        if (w.latest < editor.firstFrame || w.earliest >= pastGrid) {
            continue;
        }
        const int32_t x0 = columnX(w.earliest);
        // The latest frame belongs to the window, so the bar covers its whole column. A window
        // going on past the grid ends at the right edge without that extra column.
        const int32_t x1 =
            w.latest >= pastGrid ? columnX(pastGrid) : columnX(w.latest) + LAB_GRID_CELL;
        // One pixel is left free at the right, so windows that follow each other can be told
        // apart.
        FillRect(canvas, x0, windowsTop + 1, std::max(1, x1 - x0 - 1), LAB_GRID_WINDOWS - 3,
                 WINDOW);
        if (w.frame >= editor.firstFrame && w.frame < pastGrid) {
            FillRect(canvas, columnX(w.frame) + LAB_GRID_CELL / 2 - 1, windowsTop, 2,
                     LAB_GRID_WINDOWS - 1, CURSOR);
        }
    }
    for (int32_t lane = 0; lane < LAB_EDIT_LANES; ++lane) {
        const int32_t y = lanesTop + lane * LAB_GRID_LANE;
        const bool cursor = lane == editor.lane;
        if (cursor) {
            FillRect(canvas, area.x + 2, y + 3, 3, 5, CURSOR);
        }
        std::string name = LAB_EDIT_LANE_TABLE[lane].name;
        // For the label only: the table's names stay in small letters, as LabEditLaneNamed
        // compares them.
        std::transform(name.begin(), name.end(), name.begin(), ::toupper);
        DrawLabel(canvas, area.x + 8, y + 3, name, cursor ? CURSOR : LABEL);
    }
    // The shown frame's column, outlined across the lanes.
    const int64_t shown = timeline.frame;
    // Frame 0 has no column, since the first frame is 1 at least, so nothing is outlined there.
    if (shown >= editor.firstFrame && shown < LabGridFrameOfColumn(lab, LAB_GRID_COLUMNS)) {
        const int32_t x = left + int32_t((shown - editor.firstFrame) / editor.zoom) * LAB_GRID_CELL;
        OutlineRect(canvas, x - 1, area.y + 2, LAB_GRID_CELL + 1,
                    lanesTop + LAB_EDIT_LANES * LAB_GRID_LANE - area.y - 1, SHOWN);
    }
    // Drawn last, so that the note being typed covers the markers in its row.
    if (editor.typingNote) {
        const std::string text = "note at " + std::to_string(shown) + ": " + editor.note + "_";
        FillRect(canvas, left, MarksTop(area) - 1, int32_t(text.size()) * LAB_TEXT_ADVANCE + 4,
                 LAB_GRID_MARKS + 2, 0xFF000000u);
        DrawLabText(canvas, left + 2, MarksTop(area), text, MARKER);
    }
}

// The run before the last edit, faint, from where it was edited: as the
// ghost after a change of tuning.
void DrawLabEditGhost(Lab& lab, PathCanvas& view) {
    const LabEditResult& last = lab.editor.last;
    // The ghost belongs to the take the last edit made. Showing another take hides it, and coming
    // back to that take shows it again as long as no newer edit has replaced the result.
    if (last.ghost.empty() || last.after != ShownTake(lab).number) {
        return;
    }
    std::vector<PathPoint> points;
    points.reserve(last.ghost.size());
    for (const Player& p : last.ghost) {
        points.push_back(PointOf(p, 0));
    }
    PathStyle ghost;
    ghost.alpha = 0x60;
    ghost.tickEvery = 0;
    ghost.keyChanges = false;
    // The points are numbered from the record the ghost was cut at, not from 0.
    ghost.firstFrame = int32_t(last.ghostFirst);
    DrawPath(view, points, ghost);
}

void LabEditorLegend(Lab& lab, LabLegendColumn& c) {
    const LabEditor& editor = lab.editor;
    // A sample is drawn at c.y before the entry that names it is added, so the two calls must stay
    // in this order.
    FillRect(c.canvas, c.left, c.y, 8, 10, HELD_OWN);
    c.Entry("held");
    FillRect(c.canvas, c.left, c.y, 8, 10, HELD_SHARED);
    c.Entry("held, shared");
    FillRect(c.canvas, c.left, c.y + 5, 8, 5, HELD_OWN);
    c.Entry("some of col");
    OutlineRect(c.canvas, c.left, c.y, 8, 10, SHOWN);
    c.Entry("shown frame");
    FillRect(c.canvas, c.left, c.y, 8, 2, EDITED);
    c.Entry("first edited");
    FillRect(c.canvas, c.left, c.y, 3, 8, MARKER);
    c.Entry("marker");
    if (!ShownTake(lab).windows.empty()) {
        FillRect(c.canvas, c.left, c.y + 3, 8, 4, WINDOW);
        c.Entry("route window");
    }
    c.Text(std::to_string(editor.zoom) + " frames/col", LAB_TEXT_DIM);
    int64_t first = 0, last = 0;
    // The first test is needed because LabSelection also answers with the shown frame when nothing
    // is selected.
    if (editor.selectFirst > 0 && LabSelection(lab, first, last)) {
        c.Text("sel " + std::to_string(first) + "-" + std::to_string(last));
    }
    c.Text("undo " + std::to_string(editor.undo.size()) + " redo " +
               std::to_string(editor.redo.size()),
           LAB_TEXT_DIM);
    const LabEditResult& edit = editor.last;
    // The numbers tell of the last edit, so they are shown only with the take it made; before is 0
    // until there has been an edit.
    if (edit.after == ShownTake(lab).number && edit.before != 0) {
        c.Text("from take " + std::to_string(edit.before));
        c.Text(edit.differs < 0 ? "same run" : "differs " + std::to_string(edit.differs));
        c.Text(edit.meets < 0 ? "never meets" : "meets " + std::to_string(edit.meets));
    }
}

bool LabEditorPointer(Lab& lab, int32_t x, int32_t y, int32_t phase) {
    LabEditor& editor = lab.editor;
    if (phase == POINTER_RELEASE) {
        // A release counts as the grid's only if a press on it began a paint or a selection,
        // wherever the pointer is by now.
        const bool mine = editor.painting || editor.selecting;
        editor.painting = editor.selecting = false;
        return mine;
    }
    int32_t lane = 0;
    int64_t frame = 0;
    if (phase == POINTER_DRAG) {
        if (!editor.painting && !editor.selecting) {
            return false;
        }
        // A drag goes on along its row wherever the pointer goes.
        const PixelRect area = LabGridArea(lab);
        x = std::clamp(x, ColumnsLeft(area),
                       ColumnsLeft(area) + LAB_GRID_COLUMNS * LAB_GRID_CELL - 1);
        // The row is set to the grid's middle, 48 pixels down, which is within a lane ((48 - 26) /
        // 12 = 1), so the lookup succeeds and only its frame is used. The lane painted stays that
        // of the press.
        y = area.y + area.height / 2;
        LabGridSpotAt(lab, x, y, lane, frame);
        if (editor.selecting) {
            // Whole columns are selected, the pressed one included. At zoom 4 from anchor 9, a
            // drag to the column at 17 selects 9-20. A drag left to 1 stores 12 and 1, which
            // LabSelection puts in order.
            editor.selectLast = frame + (frame >= editor.selectAnchor ? editor.zoom - 1 : 0);
            editor.selectFirst = frame >= editor.selectAnchor
                                     ? editor.selectAnchor
                                     : editor.selectAnchor + editor.zoom - 1;
            return true;
        }
        LabEdit edit;
        edit.kind = editor.paintHeld ? EDIT_SET : EDIT_CLEAR;
        edit.lane = editor.paintLane;
        // The range runs from the press to the pointer, both columns whole. Frames painted further
        // out stay painted when the drag comes back.
        edit.first = std::min(editor.paintFrom, frame);
        edit.last = std::max(editor.paintFrom, frame) + editor.zoom - 1;
        // In place, so that the whole drag stays in the take its press made and is one undo step.
        // A drag within the same column changes no keys and is refused, which does no more than
        // set the message.
        ApplyLabEdit(lab, edit, true);
        return true;
    }
    if (!lab.drawings.editor || !LabGridSpotAt(lab, x, y, lane, frame)) {
        return false;
    }
    if (lane < 0) {
        editor.selecting = true;
        editor.selectAnchor = frame;
        editor.selectFirst = frame;
        editor.selectLast = frame + editor.zoom - 1;
        SeekFrame(lab, frame);
        return true;
    }
    // What the first cell held decides: a held cell clears, an empty one holds.
    const int64_t length = LastFrame(lab.timeline);
    // The length is tested first, so the key is not read past the end. A cell out there counts as
    // empty, and pressing it lengthens the take. In a column of several frames the first one
    // decides for all.
    const bool held = frame <= length && Held(lab.timeline.keys[size_t(frame - 1)], lane);
    editor.lane = lane;
    LabEdit edit;
    edit.kind = held ? EDIT_CLEAR : EDIT_SET;
    edit.lane = lane;
    edit.first = frame;
    edit.last = frame + editor.zoom - 1;
    // A refused press starts no painting. Otherwise the drag, which edits in place, would change
    // the take that was there before.
    editor.painting = ApplyLabEdit(lab, edit);
    editor.paintHeld = !held;
    editor.paintLane = lane;
    editor.paintFrom = frame;
    return true;
}
