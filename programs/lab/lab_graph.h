// The graph of the motion of the shown take (F8), in the panel right of the
// stage area: x, y and their change per frame, the state and the keys as
// bands, the frame numbers on the axis, as kestrel-trace --plot draws them
// (lib/pictures/motion_plot.h), over a window of frames around the shown frame,
// which is marked by a line across it.
#pragma once

#include <cstdint>

#include "lib/pictures/motion_plot.h"
#include "lib/pictures/path_marks.h"
#include "platform/platform.h"

struct Lab;

// The most frames the graph shows: a longer take shows a window of them,
// the shown frame two thirds of the way along while it can be.
constexpr int64_t LAB_GRAPH_FRAMES = 180;

// Where the graph lies in the panel: its width, under its first lines
// (LAB_GRAPH_TOP down from the panel's top while they take three lines);
// shorter in the compact panel, which holds the legends under it.
constexpr int32_t LAB_GRAPH_TOP = 44;
constexpr int32_t LAB_GRAPH_HEIGHT = 352;
constexpr int32_t LAB_GRAPH_COMPACT_HEIGHT = 208;

// Colours of the graph, ARGB.
constexpr uint32_t LAB_GRAPH_CURVE = 0xFF60A8FFu;
constexpr uint32_t LAB_GRAPH_KEY = 0xFF3F8FF0u;
constexpr uint32_t LAB_GRAPH_MARK = 0xFFFFD040u;

// What the graph drew last: its frames and their data, the canvas x of
// each frame's middle, and where the shown frame's line is (-1: no graph).
struct LabGraph {
    MotionGraph data;
    float x0 = 0.0f, pixelsPerFrame = 1.0f;  // frame data.first's left edge
    int32_t markX = -1;
    float X(int64_t frame) const {
        return x0 + (float(frame - data.first) + 0.5f) * pixelsPerFrame;
    }
};

// The frames the graph shows of a take whose last frame is last, at frame.
void LabGraphWindow(int64_t frame, int64_t last, int64_t& first, int64_t& windowLast);

// Draws the graph of the shown frame's take into area of the canvas
// (canvas: StageView of lab.canvas), its value labels inside area's left
// edge, and keeps it in lab.graph.
void DrawLabGraph(Lab& lab, PathCanvas& canvas, const PixelRect& area);
