/*
 * Draws the motion graph of the shown take into one area of the canvas. DrawLabGraph picks a
 * window of frames with LabGraphWindow, has MotionGraphOf gather their values, and then works
 * downwards: the curves, the state band, the key bands, the frame axis and last the mark over
 * them. What it gathers goes into lab.graph, and everything placed by frame goes through
 * LabGraph::X, so the curves, bands, ticks and mark line up. For that reason the data, x0 and
 * pixelsPerFrame have to be set before the first Curve or Stretch.
 */
#include "programs/lab/lab_graph.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "programs/lab/lab.h"
#include "programs/lab/lab_draw.h"

namespace {

constexpr int32_t LABELS_WIDTH = 28;  // the value labels, left of the curves
constexpr int32_t RIGHT_MARGIN = 6;
// Of the graph's height, what is not the curves': the gaps, the bands, the
// frame axis (352 leaves 62 rows to each curve).
constexpr int32_t CURVES_AROUND = 104;
constexpr int32_t CURVE_GAP = 8;
constexpr int32_t STATE_ROW = 8;
constexpr int32_t KEY_ROW = 6;
constexpr uint32_t BACKGROUND = 0xFF101418u;
constexpr uint32_t GRID = 0xFF262C34u;
constexpr uint32_t ZERO = 0xFF505860u;
constexpr uint32_t LABEL = 0xFFA0A0A0u;
constexpr uint32_t NAME = 0xFFE0E0E0u;

// The columns the curves span, and their height.
struct GraphBox {
    // right is one past the last column, so right - left is the width to fill.
    int32_t left, right, curveHeight;
};

void Curve(PathCanvas& canvas, const LabGraph& graph, const GraphBox& box, MotionCurve curve,
           int32_t top) {
    const int32_t left = box.left, right = box.right, curveHeight = box.curveHeight;
    const MotionCurveInfo& info = MOTION_CURVES[curve];
    const MotionAxis& axis = graph.data.axes[curve];
    const auto y = [&](double v) {
        // t is 0 at axis.lo and 1 at axis.hi. The factor is curveHeight - 1 so that both ends fall
        // on rows inside the box: with 62 rows they land on top and top + 61. For a curve whose
        // smaller values lie higher, lo is the top row; otherwise it is the bottom one.
        const double t = (v - axis.lo) / (axis.hi - axis.lo);
        return float(info.upwardIsSmaller ? top + t * (curveHeight - 1)
                                          : top + (1.0 - t) * (curveHeight - 1));
    };
    FillRect(canvas, left, top, right - left, curveHeight, BACKGROUND);
    // A line and a number every step, the numbers as many as fit.
    const int32_t lines = int32_t(std::lround((axis.hi - axis.lo) / axis.step));
    // Allows about 8 rows for each number. Ten steps in 62 rows give 80 / 62 + 1 = 2, so every
    // second line is numbered; in 26 rows they give 80 / 26 + 1 = 4. The lines themselves are all
    // drawn.
    const int32_t every = std::max(1, lines * 8 / curveHeight + 1);
    for (int32_t i = 0; i <= lines; ++i) {
        const double v = axis.lo + axis.step * i;
        const int32_t at = int32_t(std::lround(y(v)));
        FillRect(canvas, left, at, right - left, 1, info.change && v == 0.0 ? ZERO : GRID);
        if (i % every == 0) {
            const std::string text = MotionNumber(v);
            DrawLabel(canvas, left - 3 - LabelWidth(text), at - 2, text, LABEL);
        }
    }
    const std::vector<double>& values = graph.data.values[curve];
    for (size_t i = 1; i < values.size(); ++i) {
        // values[i] belongs to frame data.first + i, and each segment joins the middles of two
        // neighbouring frames.
        const int64_t f = graph.data.first + int64_t(i);
        DrawLine(canvas, graph.X(f - 1), y(values[i - 1]), graph.X(f), y(values[i]),
                 LAB_GRAPH_CURVE);
    }
    // A single value makes no segment, so without this pixel a take of one frame would show an
    // empty curve.
    if (values.size() == 1) {
        FillRect(canvas, int32_t(graph.X(graph.data.first)), int32_t(y(values[0])), 1, 1,
                 LAB_GRAPH_CURVE);
    }
    DrawLabel(canvas, left + 2, top + 2, info.name, NAME);
}

// A stretch of frames as a bar from its first frame's left edge to its last
// one's right edge.
void Stretch(PathCanvas& canvas, const LabGraph& graph, const MotionStretch& s, int32_t top,
             int32_t height, uint32_t argb) {
    // X gives a frame's middle, so half a frame is taken off or added to reach its edges. The
    // right edge of frame 9 and the left edge of frame 10 round to the same column, so bars of
    // adjoining stretches meet without a gap or an overlap.
    const auto x0 = int32_t(std::lround(graph.X(s.first) - graph.pixelsPerFrame / 2));
    const auto x1 = int32_t(std::lround(graph.X(s.last) + graph.pixelsPerFrame / 2));
    // A stretch narrower than a pixel still shows as one column.
    FillRect(canvas, x0, top, std::max(1, x1 - x0), height, argb);
}

}  // namespace

void LabGraphWindow(int64_t frame, int64_t last, int64_t& first, int64_t& windowLast) {
    // Besides showing a short take whole, this keeps the upper bound of the clamp below from going
    // negative, which std::clamp doesn't allow.
    if (last + 1 <= LAB_GRAPH_FRAMES) {
        first = 0;
        windowLast = last;
        return;
    }
    // The shown frame sits 120 frames into the window until an end of the take stops it. With last
    // at 499, frame 300 gives 180 to 359, frame 50 gives 0 to 179, and frame 499 gives 320 to 499.
    first = std::clamp<int64_t>(frame - LAB_GRAPH_FRAMES * 2 / 3, 0, last + 1 - LAB_GRAPH_FRAMES);
    windowLast = first + LAB_GRAPH_FRAMES - 1;
}

void DrawLabGraph(Lab& lab, PathCanvas& canvas, const PixelRect& area) {
    const GraphBox box{area.x + LABELS_WIDTH, area.x + area.width - RIGHT_MARGIN,
                       std::max(8, (area.height - CURVES_AROUND) / int32_t(CURVE_COUNT))};
    const int32_t left = box.left, right = box.right;
    const LabTimeline& timeline = lab.timeline;
    MotionSource source;
    source.frames = timeline.records.size();
    source.record = [&timeline](size_t i) -> const Player& { return timeline.records[i]; };
    source.keys = [&timeline](size_t i) {
        // Record 0 is the start and has no keys before it; record i goes with keys[i - 1]. An
        // index past the keys reads as no key held.
        return i > 0 && i <= timeline.keys.size() ? FrameKeys(timeline.keys[i - 1]) : FrameKeys(0);
    };
    source.keysKnown = true;
    int64_t first = 0, last = 0;
    LabGraphWindow(timeline.frame, int64_t(timeline.records.size()) - 1, first, last);
    LabGraph& graph = lab.graph;
    graph.data = MotionGraphOf(source, first, last);
    const int64_t count = graph.data.last - graph.data.first + 1;
    graph.x0 = float(left);
    // The count comes from the data returned, and is held to at least 1 so that the division has a
    // divisor.
    graph.pixelsPerFrame = float(right - left) / float(std::max<int64_t>(count, 1));

    FillRect(canvas, area.x, area.y, area.width, area.height, 0xFF000000u);
    int32_t y = area.y + 2;
    for (int32_t c = 0; c < CURVE_COUNT; ++c) {
        Curve(canvas, graph, box, MotionCurve(c), y);
        y += box.curveHeight + CURVE_GAP;
    }
    // The bands: the state, then each key held.
    const int32_t bandsTop = y;
    DrawLabel(canvas, left - 3 - LabelWidth("state"), y + 1, "state", LABEL);
    for (const MotionStretch& s : graph.data.states) {
        // The state's colour comes without alpha, so full opacity is added.
        Stretch(canvas, graph, s, y, STATE_ROW - 1, 0xFF000000u | s.rgb);
    }
    y += STATE_ROW;
    for (size_t k = 0; k < MOTION_KEY_ROWS; ++k) {
        FillRect(canvas, left, y, right - left, KEY_ROW - 1, BACKGROUND);
        const std::string name = MOTION_KEY_NAMES[k];
        DrawLabel(canvas, left - 3 - LabelWidth(name), y, name, LABEL);
        for (const MotionStretch& s : graph.data.keys[k]) {
            Stretch(canvas, graph, s, y, KEY_ROW - 1, LAB_GRAPH_KEY);
        }
        y += KEY_ROW;
    }
    // The frame axis: ticks and numbers at least 28 pixels apart.
    FillRect(canvas, left, y, right - left, 1, LABEL);
    for (const int64_t f :
         MotionFrameTicks(graph.data.first, graph.data.last, graph.pixelsPerFrame, 28.0)) {
        const auto x = int32_t(std::lround(graph.X(f)));
        FillRect(canvas, x, y, 1, 3, LABEL);
        const std::string text = std::to_string(f);
        DrawLabel(canvas, x - LabelWidth(text) / 2, y + 5, text, LABEL);
    }
    DrawLabel(canvas, right - LabelWidth("frame"), y + 12, "frame", LABEL);
    // The shown frame, across the curves and the bands.
    graph.markX = int32_t(std::lround(graph.X(timeline.frame)));
    // y is still the axis row here, so the line ends just above it.
    FillRect(canvas, graph.markX, area.y + 2, 1, y - area.y - 2, LAB_GRAPH_MARK);
    const std::string shown = std::to_string(timeline.frame);
    // The number stands in the gap under the last curve, which the loop has already added to y.
    // The clamp keeps it within the curves' columns when the mark is near either edge.
    DrawLabel(canvas,
              std::clamp(graph.markX - LabelWidth(shown) / 2, left, right - LabelWidth(shown)),
              bandsTop - CURVE_GAP + 1, shown, LAB_GRAPH_MARK);
}
