/*
 * Turns recorded frames into the numbers of a motion graph and draws them as one SVG document.
 * MotionGraphOf reads a MotionSource into curve values, axes and stretches of equal state or held
 * key; MotionPlotSvg calls it once per run, then lays out legend, curve panels, bands and frame
 * axis from top to bottom. One Scale maps frames to x for panels, bands and axis alike, so a frame
 * stands on the same vertical line in them, and a run's shift is added just where something is
 * placed. The SVG text grows by appending, so later elements paint over earlier ones.
 */
#include "lib/pictures/motion_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "game/player/states.h"
#include "lib/pictures/path_marks.h"

namespace {

constexpr double LEFT = 70.0;  // the value axis and its labels
constexpr double RIGHT = 20.0;
constexpr double TOP = 46.0;     // the title and the legend
constexpr double PANEL = 120.0;  // height of one curve panel
constexpr double GAP = 26.0;
constexpr double BAND = 14.0;  // one row of a band
constexpr double MAX_PLOT_WIDTH = 4000.0;

// The line styles of the runs, first run first.
const char* const RUN_COLOURS[] = {"#1f6fd0", "#e0621a", "#2a9d3a", "#9b3fc2"};
// Dash patterns pair with RUN_COLOURS by index, and both are read with r % 4, so a fifth run looks
// like the first; a new style needs an entry in both arrays and a new divisor.
const char* const RUN_DASHES[] = {"none", "6 3", "2 2", "8 2 2 2"};

std::string Rgb(uint32_t argb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", argb & 0xFFFFFFu);
    return text;
}

std::string Escape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // Where char is signed, bytes of 0x80 and up are negative and would pass for control
        // characters below; as unsigned they are copied, which keeps UTF-8 text whole.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '&') {
            out += "&amp;";
        } else if (c == '"') {
            out += "&quot;";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += '?';
        } else {
            out += c;
        }
    }
    return out;
}

// A step between ticks of 1, 2 or 5 times a power of ten, at least span.
double NiceStep(double span) {
    // Multiplying by 2, 2.5 and 2 in turn walks 1, 2, 5, 10, 20, 50 and so on; a span of 12 stops
    // at 20. The start at 1 is also the floor, so the step is a whole number and can serve as a
    // frame count.
    double step = 1.0;
    while (step < span) {
        for (const double m : {2.0, 2.5, 2.0}) {
            if (step >= span) {
                break;
            }
            step *= m;
        }
    }
    return step;
}

struct Scale {
    double frame0, frame1;       // the frames at the plot's two edges
    double x0, x1;               // their canvas x
    std::vector<int64_t> ticks;  // the labelled frames
    double X(double frame) const { return x0 + (frame - frame0) * (x1 - x0) / (frame1 - frame0); }
};

// Collects elements in painting order. Text and title strings go through Escape; colours, anchors
// and whatever is given to Add are written as they are, so they must already be valid SVG.
struct Svg {
    std::string text;
    void Add(const std::string& s) { text += s; }
    void Line(double x0, double y0, double x1, double y1, const char* stroke, double width = 1.0) {
        Add("<line x1=\"" + MotionNumber(x0) + "\" y1=\"" + MotionNumber(y0) + "\" x2=\"" +
            MotionNumber(x1) + "\" y2=\"" + MotionNumber(y1) + "\" stroke=\"" + stroke +
            "\" stroke-width=\"" + MotionNumber(width) + "\"/>\n");
    }
    void Text(double x, double y, const std::string& s, const char* anchor = "start",
              const char* fill = "#333", int size = 11) {
        Add("<text x=\"" + MotionNumber(x) + "\" y=\"" + MotionNumber(y) + "\" text-anchor=\"" +
            anchor + "\" fill=\"" + fill + "\" font-size=\"" + std::to_string(size) + "\">" +
            Escape(s) + "</text>\n");
    }
    void Rect(double x, double y, double w, double h, const std::string& fill,
              const std::string& title = "") {
        Add("<rect x=\"" + MotionNumber(x) + "\" y=\"" + MotionNumber(y) + "\" width=\"" +
            MotionNumber(w) + "\" height=\"" + MotionNumber(h) + "\" fill=\"" + fill + "\"");
        Add(title.empty() ? "/>\n" : "><title>" + Escape(title) + "</title></rect>\n");
    }
};

// One curve panel: the curve of every run, on one axis for them all.
void Panel(Svg& svg, const Scale& scale, double top, MotionCurve curve,
           const std::vector<PlotRun>& runs, const std::vector<MotionGraph>& graphs) {
    const MotionCurveInfo& info = MOTION_CURVES[curve];
    // With no value in the graphs these stay the wrong way round, and MotionAxisOf takes least
    // above most as empty and gives an axis from -2 to 2.
    double least = 1e30, most = -1e30;
    for (const MotionGraph& g : graphs) {
        for (const double v : g.values[curve]) {
            least = std::min(least, v);
            most = std::max(most, v);
        }
    }
    const MotionAxis axis = MotionAxisOf(least, most);
    const double lo = axis.lo, hi = axis.hi, step = axis.step;
    auto y = [&](double v) {
        const double t = (v - lo) / (hi - lo);
        // Canvas y grows downward, so a curve whose smaller values belong higher maps lo to the
        // panel's top; the others are flipped to put lo at the bottom.
        return info.upwardIsSmaller ? top + t * PANEL : top + PANEL - t * PANEL;
    };
    svg.Rect(scale.x0, top, scale.x1 - scale.x0, PANEL, "#fafafa");
    for (const int64_t f : scale.ticks) {
        svg.Line(scale.X(double(f)), top, scale.X(double(f)), top + PANEL, "#ececec");
    }
    for (double v = lo; v <= hi + step / 2; v += step) {
        svg.Line(scale.x0, y(v), scale.x1, y(v), "#e2e2e2");
        svg.Text(scale.x0 - 6, y(v) + 4, MotionNumber(v), "end", "#666", 10);
    }
    if (info.change && lo < 0 && hi > 0) {
        svg.Line(scale.x0, y(0), scale.x1, y(0), "#b0b0b0");
    }
    svg.Text(scale.x0, top - 6, info.label, "start", "#222", 12);
    for (size_t r = 0; r < runs.size(); ++r) {
        const std::vector<double>& values = graphs[r].values[curve];
        std::string points;
        // The index serves as the run's frame number, which holds because MotionPlotSvg has its
        // graphs start at frame 0; a graph starting later would need its first frame added.
        for (size_t i = 0; i < values.size(); ++i) {
            points += MotionNumber(scale.X(double(int64_t(i) + runs[r].shift))) + "," +
                      MotionNumber(y(values[i])) + " ";
        }
        svg.Add("<polyline fill=\"none\" stroke=\"" + std::string(RUN_COLOURS[r % 4]) +
                "\" stroke-width=\"1.5\" stroke-dasharray=\"" + RUN_DASHES[r % 4] + "\" points=\"" +
                points + "\"/>\n");
    }
}

// The phase a record shows: a jump's first frame still holds the phase of
// the jump before (its take-off decides the new one next frame), so it has
// none yet.
int32_t ShownPhase(const Player& p) {
    return p.state == STATE_JUMP && p.jumpStart == 1 ? -1 : p.jumpPhase;
}

// MotionGraphOf splits the state band by this text, so a change of phase name begins a new stretch
// even when the state stays. A state without a row reads as its number, such as "state 99".
std::string StateLabel(const Player& p) {
    const StateRow* row = FindState(p.state);
    std::string name = row != nullptr ? row->overlayName : "state " + std::to_string(p.state);
    if (const StatePhaseRow* phase = FindStatePhase(p.state, ShownPhase(p))) {
        name += std::string(" ") + phase->name;
    }
    return name;
}

// A run's name in the legend, with its shift.
std::string RunLabel(const PlotRun& r) {
    std::string label = r.run->name;
    if (r.shift != 0) {
        label += " (shifted " + std::string(r.shift > 0 ? "+" : "") + std::to_string(r.shift) +
                 " frames)";
    }
    return label;
}

// Dark text on a light fill, white on a dark one.
const char* TextOn(uint32_t rgb) {
    const double luma = 0.299 * double(rgb >> 16 & 0xFF) + 0.587 * double(rgb >> 8 & 0xFF) +
                        0.114 * double(rgb & 0xFF);
    return luma > 150.0 ? "#222" : "#fff";
}

// Each key row's action; a letter counts as its arrow.
constexpr FrameKeys KEY_BITS[MOTION_KEY_ROWS] = {FRAME_KEY_LEFT, FRAME_KEY_RIGHT, FRAME_KEY_UP,
                                                 FRAME_KEY_DOWN, FRAME_KEY_X};

// Runs of equal value over frames first to last, as [first, last] pairs.
template <class Key>
void ForEachStretch(int64_t first, int64_t last, Key key,
                    const std::function<void(int64_t, int64_t)>& stretch) {
    // Keeps the start of the open stretch and closes it at the frame before a change: keys A, A, B
    // over frames 3 to 5 give (3, 4) and (5, 5). With last below first nothing is called.
    int64_t start = first;
    for (int64_t i = first + 1; i <= last + 1; ++i) {
        // The end test comes first so that key is not asked about last + 1, which may lie past the
        // run's frames.
        if (i == last + 1 || key(i) != key(start)) {
            stretch(start, i - 1);
            start = i;
        }
    }
}

}  // namespace

const MotionCurveInfo MOTION_CURVES[CURVE_COUNT] = {
    {"x (pixels, left edge of the box)", "x", false, false},
    {"y (pixels, top of the box; up is up)", "y", true, false},
    {"change of x per frame (pixels)", "dx", false, true},
    {"change of y per frame (pixels; up is up)", "dy", true, true},
};
// Same order as KEY_BITS, since one index picks the name, the bit and the row of the graph's keys.
const char* const MOTION_KEY_NAMES[MOTION_KEY_ROWS] = {"left", "right", "up", "down", "jump"};

// The functions hold a reference to run, so the source must not outlive it.
MotionSource MotionSourceOf(const RecordedRun& run) {
    MotionSource source;
    source.frames = run.frames.size();
    // The return type is spelled out because the lambda would otherwise return a copy, and the
    // function's reference would point at a temporary.
    source.record = [&run](size_t i) -> const Player& { return run.frames[i].record; };
    source.keys = [&run](size_t i) { return run.frames[i].keys; };
    source.keysKnown = run.keysKnown;
    return source;
}

MotionAxis MotionAxisOf(double least, double most) {
    double lo = least, hi = most;
    if (lo > hi) {
        lo = hi = 0.0;
    }
    // A flat or narrow curve still gets an axis at least four units high: a constant 100 becomes
    // 98 to 102 with a step of 1.
    if (hi - lo < 4.0) {
        lo -= 2.0;
        hi += 2.0;
    }
    // Aims at about four steps: 3 to 250 spans 247, a quarter of that is 61.75, so the step
    // becomes 100 and the axis runs from 0 to 300. Rounding lo down and hi up keeps the values
    // inside.
    const double step = NiceStep((hi - lo) / 4.0);
    return {std::floor(lo / step) * step, std::ceil(hi / step) * step, step};
}

uint32_t MotionStateRgb(int32_t state, int32_t jumpPhase) {
    uint32_t rgb = StateColour(state) & 0xFFFFFFu;
    if (const StatePhaseRow* phase = FindStatePhase(state, jumpPhase)) {
        const double f = phase->shade;
        // The channels are scaled one by one and truncated; a shade up to 1 keeps each in its own
        // byte, while a larger one could carry into the next.
        const auto shade = [f](uint32_t c) { return uint32_t(double(c) * f); };
        rgb = shade(rgb >> 16 & 0xFF) << 16 | shade(rgb >> 8 & 0xFF) << 8 | shade(rgb & 0xFF);
    }
    return rgb;
}

std::vector<MotionStateSwatch> MotionStateSwatches() {
    std::vector<MotionStateSwatch> swatches;
    for (int32_t i = 0; i < STATE_COUNT; ++i) {
        const StateRow& row = StateTable[i];
        if (!StateHasPhases(row.value)) {
            swatches.push_back({row.legendName, MotionStateRgb(row.value, 0)});
        }
        for (int32_t p = 0; p < STATE_PHASE_COUNT; ++p) {
            const StatePhaseRow& phase = StatePhaseTable[p];
            if (phase.state == row.value) {
                swatches.push_back({phase.name, MotionStateRgb(row.value, phase.phase)});
            }
        }
    }
    return swatches;
}

MotionGraph MotionGraphOf(const MotionSource& source, int64_t first, int64_t last) {
    MotionGraph g;
    g.keysKnown = source.keysKnown;
    // An empty run returns with last at -1 and no values, before the clamps below, whose upper
    // bound would otherwise fall under the lower one.
    if (source.frames == 0) {
        return g;
    }
    // The window is clamped to hold at least one frame, so the axes below have a value to read.
    // MotionPlotSvg leans on the clamp by passing the frame count as last, one past the end.
    g.first = std::clamp<int64_t>(first, 0, int64_t(source.frames) - 1);
    g.last = std::clamp<int64_t>(last, g.first, int64_t(source.frames) - 1);
    const auto record = [&source](int64_t f) -> const Player& { return source.record(size_t(f)); };
    for (int64_t f = g.first; f <= g.last; ++f) {
        const Player& now = record(f);
        // The frame before is read from the source even when it lies ahead of g.first, so a window
        // into the run starts with its true change. Both references are in use together, so record
        // must return one that stays valid over the next call.
        const Player* before = f > 0 ? &record(f - 1) : nullptr;
        g.values[CURVE_X].push_back(now.x);
        g.values[CURVE_Y].push_back(now.y);
        g.values[CURVE_DX].push_back(before != nullptr ? double(now.x) - double(before->x) : 0.0);
        g.values[CURVE_DY].push_back(before != nullptr ? double(now.y) - double(before->y) : 0.0);
    }
    for (int32_t c = 0; c < CURVE_COUNT; ++c) {
        const auto [least, most] = std::minmax_element(g.values[c].begin(), g.values[c].end());
        g.axes[c] = MotionAxisOf(*least, *most);
    }
    ForEachStretch(
        g.first, g.last, [&](int64_t f) { return StateLabel(record(f)); },
        [&](int64_t a, int64_t b) {
            const Player& p = record(a);
            g.states.push_back({a, b, StateLabel(p), MotionStateRgb(p.state, ShownPhase(p))});
        });
    if (!source.keysKnown) {
        return g;
    }
    for (size_t k = 0; k < MOTION_KEY_ROWS; ++k) {
        // Frame 0 is the start: no keys are held in it.
        const auto held = [&](int64_t f) {
            return f > 0 && (FrameKeyActions(source.keys(size_t(f))) & KEY_BITS[k]) != 0;
        };
        ForEachStretch(g.first, g.last, held, [&](int64_t a, int64_t b) {
            // ForEachStretch reports the released stretches too, and they are dropped here. The
            // colour stays 0 because the SVG paints keys in the run's colour.
            if (held(a)) {
                g.keys[k].push_back({a, b, MOTION_KEY_NAMES[k], 0});
            }
        });
    }
    return g;
}

std::vector<int64_t> MotionFrameTicks(int64_t first, int64_t last, double pixelsPerFrame,
                                      double spacing) {
    // With 48 units between labels and 4 to a frame the span is 12 frames, so labels come every
    // 20. pixelsPerFrame must be above zero.
    const auto tick = int64_t(std::max(1.0, NiceStep(spacing / pixelsPerFrame)));
    std::vector<int64_t> ticks;
    // The division truncates toward zero: from 7 with a tick of 5 it starts at 5, which the test
    // below drops, and from -7 it starts at -5, already inside.
    for (int64_t f = (first / tick) * tick; f <= last; f += tick) {
        if (f >= first) {
            ticks.push_back(f);
        }
    }
    return ticks;
}

std::string MotionPlotSvg(const std::vector<PlotRun>& runs, const std::string& title) {
    // Starting from 0 and 1 keeps frame 0 in the picture and the frame count above zero even
    // without runs; a shift of -12 moves first to -12.
    int64_t first = 0, last = 1;
    std::vector<MotionGraph> graphs;
    for (const PlotRun& r : runs) {
        first = std::min(first, r.shift);
        last = std::max(last, int64_t(r.run->frames.size()) - 1 + r.shift);
        graphs.push_back(MotionGraphOf(MotionSourceOf(*r.run), 0, int64_t(r.run->frames.size())));
    }
    const double frames = double(last - first + 1);
    const double plotWidth = std::clamp(frames * 4.0, 600.0, MAX_PLOT_WIDTH);
    const double pixelsPerFrame = plotWidth / frames;
    // Half a frame is added at either edge because the band boxes reach half a frame to both sides
    // of a frame's x.
    const Scale scale{double(first) - 0.5, double(last) + 0.5, LEFT, LEFT + plotWidth,
                      MotionFrameTicks(first, last, pixelsPerFrame, 48.0)};
    // The run names and the key to the state band share the line under the
    // title; a name longer than NAME_MOST is cut with an ellipsis, and the
    // picture is made wide enough for the line.
    constexpr size_t NAME_MOST = 40;
    // Cuts the label in place and returns the length to lay out, not the bytes: the ellipsis
    // counts as one, though UTF-8 takes three bytes for it. A 50-byte label keeps 39 bytes and
    // counts as 40.
    const auto fitted = [](std::string& label) {
        if (label.size() <= NAME_MOST) {
            return label.size();
        }
        label = label.substr(0, NAME_MOST - 1) + "\u2026";
        return NAME_MOST;
    };
    // Estimates the legend at 7 units a character. These sums must match the steps of legendX in
    // the drawing below, or the line runs off the picture.
    double legendWidth = 0.0;
    for (const PlotRun& r : runs) {
        std::string label = RunLabel(r);
        legendWidth += 30 + 7.0 * double(fitted(label)) + 24;
    }
    for (const MotionStateSwatch& sw : MotionStateSwatches()) {
        legendWidth += 24 + 7.0 * double(sw.name.size());
    }
    const double width = std::max(LEFT + plotWidth + RIGHT, LEFT + legendWidth + RIGHT);
    // The 4 is the number of curve panels and has to follow CURVE_COUNT; the sum is 46 + 4 * 146 =
    // 630.
    const double bandsTop = TOP + 4 * (PANEL + GAP);
    const double runBands = BAND * 6 + 10;  // the state row, five key rows, a gap
    const double axisTop = bandsTop + runBands * double(runs.size());
    const double height = axisTop + 40;

    Svg svg;
    svg.Add("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + MotionNumber(width) +
            "\" height=\"" + MotionNumber(height) + "\" viewBox=\"0 0 " + MotionNumber(width) +
            " " + MotionNumber(height) + "\" font-family=\"sans-serif\">\n");
    svg.Rect(0, 0, width, height, "#ffffff");
    svg.Text(LEFT, 18, title, "start", "#111", 14);
    double legendX = LEFT;
    for (size_t r = 0; r < runs.size(); ++r) {
        svg.Add("<line x1=\"" + MotionNumber(legendX) + "\" y1=\"32\" x2=\"" +
                MotionNumber(legendX + 24) + "\" y2=\"32\" stroke=\"" + RUN_COLOURS[r % 4] +
                "\" stroke-width=\"2\" stroke-dasharray=\"" + RUN_DASHES[r % 4] + "\"/>\n");
        std::string label = RunLabel(runs[r]);
        const size_t shown = fitted(label);
        svg.Text(legendX + 30, 36, label);
        legendX += 30 + 7.0 * double(shown) + 24;
    }

    // The key to the state band, right of the run names.
    for (const MotionStateSwatch& sw : MotionStateSwatches()) {
        svg.Rect(legendX, 25, 12, 10, Rgb(sw.rgb));
        svg.Add("<rect x=\"" + MotionNumber(legendX) +
                "\" y=\"25\" width=\"12\" height=\"10\" fill=\"none\" stroke=\"#999\"/>\n");
        svg.Text(legendX + 16, 34, sw.name, "start", "#444", 10);
        legendX += 24 + 7.0 * double(sw.name.size());
    }

    for (int32_t c = 0; c < CURVE_COUNT; ++c) {
        Panel(svg, scale, TOP + 14 + double(c) * (PANEL + GAP), MotionCurve(c), runs, graphs);
    }

    // The bands: per run, the state and each action's key.
    for (size_t r = 0; r < runs.size(); ++r) {
        const MotionGraph& g = graphs[r];
        const double top = bandsTop + runBands * double(r) + 14;
        const int64_t shift = runs[r].shift;
        // Boxes run from half a frame before the first to half a frame after the last, so
        // neighbouring stretches meet and a one-frame stretch is one frame wide. The tooltips keep
        // the run's own frame numbers: with a shift of 5, frame 10 stands over 15 on the axis.
        auto x0 = [&](int64_t f) { return scale.X(double(f + shift) - 0.5); };
        auto x1 = [&](int64_t f) { return scale.X(double(f + shift) + 0.5); };
        svg.Text(LEFT - 6, top + BAND - 3, "state", "end", RUN_COLOURS[r % 4], 10);
        for (const MotionStretch& s : g.states) {
            svg.Rect(
                x0(s.first), top, x1(s.last) - x0(s.first), BAND - 2, Rgb(s.rgb),
                s.label + ", frames " + std::to_string(s.first) + " to " + std::to_string(s.last));
            if (x1(s.last) - x0(s.first) > 7.0 * double(s.label.size()) + 4) {
                svg.Text(x0(s.first) + 3, top + BAND - 4, s.label, "start", TextOn(s.rgb), 10);
            }
        }
        for (size_t k = 0; k < MOTION_KEY_ROWS; ++k) {
            const double y = top + BAND * double(k + 1);
            svg.Text(LEFT - 6, y + BAND - 3, MOTION_KEY_NAMES[k], "end", "#666", 10);
            svg.Rect(scale.x0, y + 1, scale.x1 - scale.x0, BAND - 2, "#f4f4f4");
            for (const MotionStretch& s : g.keys[k]) {
                svg.Rect(x0(s.first), y + 2, x1(s.last) - x0(s.first), BAND - 4, RUN_COLOURS[r % 4],
                         s.label + " held, frames " + std::to_string(s.first) + " to " +
                             std::to_string(s.last));
            }
        }
        if (!g.keysKnown) {
            svg.Text(scale.x0 + 4, top + BAND * 3.5, "(keys not known for a stored trace)", "start",
                     "#999", 10);
        }
    }

    // The frame axis, under everything.
    for (const int64_t f : scale.ticks) {
        const double x = scale.X(double(f));
        svg.Line(x, bandsTop, x, axisTop, "#ececec");
        svg.Line(x, axisTop, x, axisTop + 5, "#555");
        svg.Text(x, axisTop + 17, std::to_string(f), "middle", "#444", 10);
    }
    svg.Line(scale.x0, axisTop, scale.x1, axisTop, "#555");
    svg.Text(scale.x1, axisTop + 32, "frame", "end", "#444", 11);
    svg.Add("</svg>\n");
    return svg.text;
}

std::string MotionNumber(double v) {
    char text[32];
    // Serves for coordinates too, which are thereby rounded to a tenth of a unit: 12.04 prints as
    // 12.0 and comes out as 12, while 12.06 gives 12.1.
    std::snprintf(text, sizeof text, "%.1f", v);
    std::string s = text;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) {
        s.resize(s.size() - 2);
    }
    return s;
}
