/*
 * Draws the timeline strip below the stage and turns pointer positions on it back into a take and
 * a frame. Drawing and hit testing share one scale, the longest take's length over the track's
 * width, and one choice of lanes; both are worked out from the takes on each call, so nothing has
 * to be kept in step. LabPointer offers an event to the route and the editor first, then a press
 * to the takes panel, and what is left seeks or switches takes.
 */
#include "programs/lab/timeline_bar.h"

#include <algorithm>
#include <string>
#include <vector>

#include "lib/pictures/font_3x5.h"
#include "platform/platform.h"
#include "programs/lab/lab.h"
#include "programs/lab/lab_route.h"
#include "programs/lab/takes.h"
#include "programs/lab/takes_panel.h"

namespace {

constexpr int32_t TRACK_LEFT = 8;
constexpr int32_t TRACK_WIDTH = LAB_STAGE_WIDTH - 2 * TRACK_LEFT;
constexpr int32_t BAR_TOP = LAB_STAGE_HEIGHT + 3;
constexpr int32_t BAR_HEIGHT = 9;
constexpr int32_t LANE_TOP = BAR_TOP + BAR_HEIGHT + 2;
constexpr int32_t LANE_PITCH = 6;  // a line as high as a label and a gap
constexpr int32_t SLACK = 4;       // the pointer may miss the track by this much

constexpr uint32_t BACKGROUND = 0xFF101010u;
constexpr uint32_t TRACK = 0xFF282828u;
constexpr uint32_t SHOWN_OWN = 0xFF60C0FFu;
constexpr uint32_t SHOWN_SHARED = 0xFF306080u;
constexpr uint32_t OTHER_UNSAVED = 0xFFFFA040u;
constexpr uint32_t OTHER_SAVED = 0xFF909090u;
constexpr uint32_t FORK = 0xFFFFFFFFu;
constexpr uint32_t SHOWN_FRAME = 0xFFFFFFFFu;
constexpr uint32_t ENTRY = 0xFFFFD040u;
constexpr uint32_t MARKER = 0xFFFF8040u;

// The frames the track spans: the longest take's, at least one.
int64_t Span(const Lab& lab) {
    // Starts at 1 because XOfFrame divides by the span, also when no take has a frame yet.
    int64_t span = 1;
    for (size_t i = 0; i < lab.takes.list.size(); ++i) {
        span = std::max(span, TakeLength(lab, i));
    }
    return span;
}

int32_t XOfFrame(int64_t frame, int64_t span) {
    // Frame 0 lands on the track's first pixel and frame span on its last, hence the TRACK_WIDTH -
    // 1. The product is formed in 64 bits before the division drops the fraction.
    return TRACK_LEFT + int32_t(frame * (TRACK_WIDTH - 1) / span);
}

// The indices of the takes in the lanes, top down: the newest that have
// frames, whichever is shown.
std::vector<size_t> LaneTakes(const Lab& lab) {
    std::vector<size_t> lanes;
    // i is lowered within the test, so index 0 is still visited and the loop ends after it.
    for (size_t i = lab.takes.list.size(); i-- > 0 && lanes.size() < LAB_TIMELINE_LANES;) {
        if (TakeLength(lab, i) > 0) {
            lanes.push_back(i);
        }
    }
    return lanes;
}

// The take's number (and name) in the tools' small font, one pixel a font
// pixel: 5 rows, as high as a lane's line. Stops at the track's end.
void DrawLaneLabel(Canvas& canvas, int32_t x, int32_t y, const std::string& text, uint32_t colour) {
    const int32_t right = TRACK_LEFT + TRACK_WIDTH;
    // A glyph takes 3 pixels and a gap of 1. One that would cross the track's end is not begun;
    // pixels are written unclipped, so the caller must pass a y with 5 rows of canvas from there.
    for (size_t i = 0; i < text.size() && x + 3 <= right; ++i, x += 4) {
        const char* glyph = FontGlyph(text[i]);
        for (int32_t row = 0; row < 5; ++row) {
            for (int32_t column = 0; column < 3; ++column) {
                if (GlyphPixel(glyph, column, row)) {
                    canvas.pixels[size_t(y + row) * size_t(canvas.width) + size_t(x + column)] =
                        colour;
                }
            }
        }
    }
}

// Cuts the rectangle to the canvas before writing, with right and bottom edges exclusive. The
// width must not be negative, as std::fill needs its first position at or before its last.
void Fill(Canvas& canvas, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
    const int32_t left = std::max(x, 0);
    const int32_t right = std::min(x + width, canvas.width);
    const int32_t top = std::max(y, 0);
    const int32_t bottom = std::min(y + height, canvas.height);
    for (int32_t row = top; row < bottom; ++row) {
        std::fill(canvas.pixels.begin() + ptrdiff_t(row) * canvas.width + left,
                  canvas.pixels.begin() + ptrdiff_t(row) * canvas.width + right, colour);
    }
}

}  // namespace

void DrawTimelineBar(Lab& lab) {
    Canvas& canvas = lab.canvas;
    Fill(canvas, 0, LAB_STAGE_HEIGHT, LAB_STAGE_WIDTH, LAB_TIMELINE_HEIGHT, BACKGROUND);
    const int64_t span = Span(lab);
    const LabTake& shown = ShownTake(lab);
    const int64_t length = LastFrame(lab.timeline);
    Fill(canvas, TRACK_LEFT, BAR_TOP, TRACK_WIDTH, BAR_HEIGHT, TRACK);
    const int32_t forkX = XOfFrame(shown.fork, span);
    // One past the last frame's pixel, since Fill leaves out its right edge; a take that ends at
    // its fork still shows one pixel.
    const int32_t endX = XOfFrame(length, span) + 1;
    Fill(canvas, TRACK_LEFT, BAR_TOP, forkX - TRACK_LEFT, BAR_HEIGHT, SHOWN_SHARED);
    Fill(canvas, forkX, BAR_TOP, endX - forkX, BAR_HEIGHT, SHOWN_OWN);

    const std::vector<size_t> lanes = LaneTakes(lab);
    for (size_t lane = 0; lane < lanes.size(); ++lane) {
        const size_t index = lanes[lane];
        const LabTake& take = lab.takes.list[index];
        const int32_t y = LANE_TOP + int32_t(lane) * LANE_PITCH;
        const int32_t from = XOfFrame(take.fork, span);
        const int32_t to = XOfFrame(TakeLength(lab, index), span) + 1;
        const uint32_t colour = index == lab.takes.shown  ? SHOWN_OWN
                                : TakeUnsaved(lab, index) ? OTHER_UNSAVED
                                                          : OTHER_SAVED;
        Fill(canvas, from, y, to - from, LANE_PITCH - 1, colour);
        Fill(canvas, from, y - 1, 1, LANE_PITCH, FORK);
        // Named as the takes panel names it: on the line in black where it
        // is long enough, else after its end in its colour.
        const std::string label =
            std::to_string(take.number) + (take.name.empty() ? "" : " ") + take.name;
        // Four pixels a character and 2 spare: a label of two characters needs 10, so it goes
        // inside a line of 12 pixels or more.
        const int32_t needed = int32_t(label.size()) * 4 + 2;
        if (to - from >= needed + 2) {
            DrawLaneLabel(canvas, from + 2, y, label, 0xFF000000u);
        } else {
            DrawLaneLabel(canvas, to + 2, y, label, colour);
        }
    }
    // Where takes leave the shown one, and where it left its own.
    for (const LabTake& take : lab.takes.list) {
        // The address test picks out the shown take's own entry; with parent 0 it gets no mark
        // here.
        if (take.parent == shown.number || (&take == &shown && take.parent != 0)) {
            Fill(canvas, XOfFrame(take.fork, span), BAR_TOP - 2, 1, BAR_HEIGHT + 4, FORK);
        }
    }
    for (const LabMarker& m : shown.markers) {
        Fill(canvas, XOfFrame(m.frame, span), BAR_TOP - 2, 2, 4, MARKER);
    }
    const int32_t frameX = XOfFrame(lab.timeline.frame, span);
    Fill(canvas, frameX - 1, LAB_STAGE_HEIGHT + 1, 3, LAB_TIMELINE_HEIGHT - 2, SHOWN_FRAME);

    if (lab.enteringFrame) {
        PathCanvas view = StageView(canvas);
        const std::string text = "go to frame: " + lab.frameEntry + "_  (Return)";
        const int32_t width = int32_t(text.size()) * LAB_TEXT_ADVANCE + 8;
        Fill(canvas, TRACK_LEFT, LAB_STAGE_HEIGHT + 4, width, 16, 0xFF000000u);
        OutlineRect(view, TRACK_LEFT, LAB_STAGE_HEIGHT + 4, width, 16, ENTRY);
        DrawLabText(view, TRACK_LEFT + 4, LAB_STAGE_HEIGHT + 7, text, ENTRY);
    }
}

TimelineSpot TimelineSpotAt(const Lab& lab, int32_t x, int32_t y) {
    TimelineSpot spot;
    if (y < LAB_STAGE_HEIGHT || y >= LAB_STAGE_HEIGHT + LAB_TIMELINE_HEIGHT ||
        x < TRACK_LEFT - SLACK || x >= TRACK_LEFT + TRACK_WIDTH + SLACK) {
        return spot;
    }
    // Stays the answer on the bar itself and below the last lane in use.
    size_t index = lab.takes.shown;
    const std::vector<size_t> lanes = LaneTakes(lab);
    if (y >= LANE_TOP) {
        const size_t lane = size_t((y - LANE_TOP) / LANE_PITCH);
        if (lane < lanes.size()) {
            index = lanes[lane];
        }
    }
    const int64_t span = Span(lab);
    const int64_t along = std::clamp<int64_t>(x - TRACK_LEFT, 0, TRACK_WIDTH - 1);
    // The inverse of XOfFrame, rounded to the nearest frame by adding half the divisor. The scale
    // is the longest take's, so the result is cut below to the length of the take found.
    const int64_t frame = (along * span + (TRACK_WIDTH - 1) / 2) / (TRACK_WIDTH - 1);
    spot.take = lab.takes.list[index].number;
    spot.frame = std::min(frame, TakeLength(lab, index));
    return spot;
}

void LabPointer(Lab& lab, int32_t x, int32_t y, int32_t phase) {
    if (LabRoutePointer(lab, x, y, phase) || LabEditorPointer(lab, x, y, phase)) {
        return;
    }
    if (phase == POINTER_RELEASE) {
        lab.dragging = false;
        return;
    }
    // A drag counts only after a press that hit the timeline; otherwise one begun elsewhere would
    // start to seek as it crossed the bar.
    if (phase == POINTER_DRAG && !lab.dragging) {
        return;
    }
    if (const int32_t take = TakeAtPanelPoint(lab, x, y); phase == POINTER_PRESS && take != 0) {
        ShowTake(lab, take, -1);
        return;
    }
    if (phase == POINTER_DRAG) {
        // A drag stays on the take it started on, wherever it goes.
        y = LAB_STAGE_HEIGHT + 4;
        // The bar's row lies above LANE_TOP (the stage's height + 14), so with x held on the track
        // the spot found is on the shown take.
        x = std::clamp(x, TRACK_LEFT, TRACK_LEFT + TRACK_WIDTH - 1);
    }
    const TimelineSpot spot = TimelineSpotAt(lab, x, y);
    if (spot.take == 0) {
        return;
    }
    lab.dragging = true;
    if (spot.take == ShownTake(lab).number) {
        SeekFrame(lab, spot.frame);
    } else {
        ShowTake(lab, spot.take, spot.frame);
    }
}
