// Graphs of the motion: x, y and their change per frame over the frames,
// with the state and the keys held as bands under the curves and the frame
// numbers on the axis. What is plotted (MotionGraphOf) is drawn twice: as
// SVG for one run or several (a comparison), each shifted so that the
// frames an alignment puts together stand one over the other, and in the
// lab's panel by the project's own drawing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lib/sim/run_compare.h"

struct PlotRun {
    const RecordedRun* run = nullptr;
    int64_t shift = 0;  // frame f of the run is drawn at f + shift
};

// The whole SVG document.
std::string MotionPlotSvg(const std::vector<PlotRun>& runs, const std::string& title);

// The curves, top to bottom.
enum MotionCurve : int32_t { CURVE_X, CURVE_Y, CURVE_DX, CURVE_DY, CURVE_COUNT };

// The key rows of the band, top to bottom: left, right, up, down, jump.
constexpr size_t MOTION_KEY_ROWS = 5;

struct MotionCurveInfo {
    const char* label;     // the SVG's title of its panel
    const char* name;      // the lab's: "x", "dx"
    bool upwardIsSmaller;  // drawn with smaller values higher (y: up is up)
    bool change;           // the change from the frame before
};
extern const MotionCurveInfo MOTION_CURVES[CURVE_COUNT];
extern const char* const MOTION_KEY_NAMES[MOTION_KEY_ROWS];

// The frames of a run as the graph reads them: the record after frame i
// (frame 0 holds the start) and the keys held during it.
struct MotionSource {
    size_t frames = 0;
    std::function<const Player&(size_t)> record;
    std::function<FrameKeys(size_t)> keys;
    bool keysKnown = false;
};
MotionSource MotionSourceOf(const RecordedRun& run);

// A value axis: from lo to hi, lines every step.
struct MotionAxis {
    double lo = 0.0, hi = 0.0, step = 1.0;
    bool operator==(const MotionAxis&) const = default;
};
// The axis that holds values from least to most, at round numbers.
MotionAxis MotionAxisOf(double least, double most);

// A stretch of frames [first, last] of one state (or one key held).
struct MotionStretch {
    int64_t first = 0, last = 0;
    std::string label;  // the state's: "JUMP RISE"
    uint32_t rgb = 0;   // its colour, 0xRRGGBB
    bool operator==(const MotionStretch&) const = default;
};

// What the graph shows of frames first to last of a run.
struct MotionGraph {
    int64_t first = 0, last = -1;
    // values[c][i]: curve c at frame first + i; a change at frame 0 is 0.
    std::array<std::vector<double>, CURVE_COUNT> values;
    std::array<MotionAxis, CURVE_COUNT> axes;  // each curve's, from its values
    std::vector<MotionStretch> states;
    std::array<std::vector<MotionStretch>, MOTION_KEY_ROWS> keys;  // where each is held
    bool keysKnown = false;
};
// first and last are clamped to the run's frames.
MotionGraph MotionGraphOf(const MotionSource& source, int64_t first, int64_t last);

// The labelled frames between first and last at pixelsPerFrame: every 1, 2
// or 5 times a power of ten frames, at least spacing pixels apart.
std::vector<int64_t> MotionFrameTicks(int64_t first, int64_t last, double pixelsPerFrame,
                                      double spacing);

// A value as the graphs label it: one decimal, none when it is whole.
std::string MotionNumber(double v);

// A state's colour, 0xRRGGBB; a phase of it (StatePhaseTable) in its shade.
uint32_t MotionStateRgb(int32_t state, int32_t jumpPhase);

// The key to the state band: each state of StateTable by its legend name,
// or, for one that has phases, each phase by its name; in the table's order.
struct MotionStateSwatch {
    std::string name;
    uint32_t rgb = 0;  // 0xRRGGBB
};
std::vector<MotionStateSwatch> MotionStateSwatches();
