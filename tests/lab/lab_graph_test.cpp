// The graph of the motion in the lab's panel (F8): on and off, its line at
// the shown frame, and its data against the graph kestrel-trace --plot draws
// of the same keys.
#include "programs/lab/lab_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/player/game.h"
#include "lib/pictures/motion_plot.h"
#include "lib/pictures/route_marks.h"
#include "tests/lab/lab_fixture.h"

namespace {

// Over the wall and up the ladder: 236 frames, longer than the graph's window.
constexpr const char* ROUTE = "90 RIGHT\n1 -\n30 X RIGHT\n24 RIGHT\n60 -\n30 UP\n";

// The run as the trace tool records it for its graph.
RecordedRun RecordKeys(const std::vector<uint32_t>& keys) {
    RecordedRun run;
    run.keysKnown = true;
    ScriptedKeys scripted;
    Game game;
    ConnectScriptedKeys(game, scripted);
    run.frames.push_back({game.player, 0, 0, {}});
    for (const uint32_t k : keys) {
        scripted.current = k;
        run.frames.push_back(StepRecorded(game, k));
    }
    return run;
}

// The stretches of a graph of every frame cut to frames first to last.
std::vector<MotionStretch> Cut(const std::vector<MotionStretch>& stretches, int64_t first,
                               int64_t last) {
    std::vector<MotionStretch> cut;
    for (MotionStretch s : stretches) {
        if (s.last >= first && s.first <= last) {
            s.first = std::max(s.first, first);
            s.last = std::min(s.last, last);
            cut.push_back(s);
        }
    }
    return cut;
}

struct LabGraphTest : LabTest {
    uint32_t Pixel(int32_t x, int32_t y) const {
        return lab.canvas.pixels[size_t(y) * size_t(lab.canvas.width) + size_t(x)];
    }
    // The column of the panel at x over the graph's four curves (above the
    // shown frame's number).
    int32_t MarkedRows(int32_t x) const {
        int32_t marked = 0;
        for (int32_t y = LAB_GRAPH_TOP; y < LAB_GRAPH_TOP + 270; ++y) {
            marked += Pixel(x, y) == LAB_GRAPH_MARK ? 1 : 0;
        }
        return marked;
    }
};

TEST_F(LabGraphTest, F8TurnsTheGraphOnAndOff) {
    StartLab(lab, ScriptOf(ROUTE));
    PauseAt(lab, 100);
    ComposeLab(lab);
    const std::vector<uint32_t> off = lab.canvas.pixels;
    EXPECT_EQ(lab.graph.markX, -1);
    Press(CONTROL_F8);
    ASSERT_TRUE(lab.drawings.graph);
    ComposeLab(lab);
    ASSERT_GT(lab.graph.markX, LAB_STAGE_WIDTH);
    ASSERT_LT(lab.graph.markX, LAB_LEGEND_LEFT);
    EXPECT_GT(MarkedRows(lab.graph.markX), 260);  // across the curves
    EXPECT_NE(lab.canvas.pixels, off);
    Press(CONTROL_F8);
    EXPECT_FALSE(lab.drawings.graph);
    ComposeLab(lab);
    EXPECT_EQ(lab.graph.markX, -1);
    EXPECT_EQ(lab.canvas.pixels, off);
}

// Each frame moves the line a frame's width; past two thirds of the
// window the window moves instead and the line stays.
TEST_F(LabGraphTest, TheLineMarksTheShownFrame) {
    StartLab(lab, ScriptOf(ROUTE));
    Press(CONTROL_F8);
    const struct {
        int64_t frame, first;
    } cases[] = {{0, 0}, {40, 0}, {119, 0}, {120, 0}, {150, 30}, {235, 56}};
    int32_t before = -1;
    for (const auto& c : cases) {
        SeekFrame(lab, c.frame);
        ComposeLab(lab);
        EXPECT_EQ(lab.graph.data.first, c.first) << c.frame;
        EXPECT_EQ(lab.graph.data.last, c.first + LAB_GRAPH_FRAMES - 1) << c.frame;
        const int32_t x = lab.graph.markX;
        EXPECT_EQ(x, int32_t(std::lround(lab.graph.X(c.frame)))) << c.frame;
        EXPECT_GT(MarkedRows(x), 260) << c.frame;
        if (before >= 0 && before != x) {
            EXPECT_EQ(MarkedRows(before), 0) << c.frame;  // the old line is gone
        }
        if (c.first == 0) {
            EXPECT_GT(x, before) << c.frame;
        }
        before = x;
    }
    SeekFrame(lab, 150);
    ComposeLab(lab);
    const int32_t at150 = lab.graph.markX;
    SeekFrame(lab, 151);
    ComposeLab(lab);
    EXPECT_EQ(lab.graph.markX, at150);  // the window moved a frame
    EXPECT_EQ(lab.graph.data.first, 31);
}

// A short take is graphed whole, as the trace tool graphs it; a long one's
// window holds the same values, states and keys as the whole graph there.
TEST_F(LabGraphTest, TheDataIsTheTraceToolsGraph) {
    for (const std::string& script :
         {std::string("30 RIGHT\n20 X\n40 LEFT\n"), std::string(ROUTE)}) {
        StartLab(lab, ScriptOf(script));
        PauseAt(lab, LastFrame(lab.timeline));
        lab.drawings.graph = true;
        ComposeLab(lab);
        const RecordedRun run = RecordKeys(lab.timeline.keys);
        const MotionGraph whole = MotionGraphOf(MotionSourceOf(run), 0, int64_t(run.frames.size()));
        const MotionGraph& shown = lab.graph.data;
        const int64_t first = shown.first, last = shown.last;
        ASSERT_EQ(last, LastFrame(lab.timeline));
        EXPECT_EQ(first, std::max<int64_t>(0, last + 1 - LAB_GRAPH_FRAMES));
        for (int32_t c = 0; c < CURVE_COUNT; ++c) {
            const std::vector<double> window(whole.values[c].begin() + first,
                                             whole.values[c].begin() + last + 1);
            EXPECT_EQ(shown.values[c], window) << MOTION_CURVES[c].name;
        }
        EXPECT_EQ(shown.states, Cut(whole.states, first, last));
        for (size_t k = 0; k < MOTION_KEY_ROWS; ++k) {
            EXPECT_EQ(shown.keys[k], Cut(whole.keys[k], first, last)) << MOTION_KEY_NAMES[k];
        }
        if (first == 0) {
            EXPECT_EQ(shown.axes, whole.axes);
        }
    }
}

// What the graph of the trace tool's SVG is made of: the states and the
// key stretches its titles name, the axis its numbers show.
TEST(MotionGraph, IsWhatTheSvgDraws) {
    std::vector<uint32_t> keys(12, FRAME_KEY_X);
    keys.resize(45, 0);
    RecordedRun run = RecordKeys(keys);
    run.name = "hold12";
    const MotionGraph g = MotionGraphOf(MotionSourceOf(run), 0, 45);
    const std::string svg = MotionPlotSvg({{&run, 0}}, "hold 12");
    ASSERT_FALSE(g.states.empty());
    for (const MotionStretch& s : g.states) {
        EXPECT_NE(svg.find("<title>" + s.label + ", frames " + std::to_string(s.first) + " to " +
                           std::to_string(s.last) + "</title>"),
                  std::string::npos)
            << s.label;
    }
    ASSERT_EQ(g.keys[4].size(), 1u);
    EXPECT_EQ(g.keys[4][0].first, 1);
    EXPECT_EQ(g.keys[4][0].last, 12);
    EXPECT_NE(svg.find("<title>jump held, frames 1 to 12</title>"), std::string::npos);
    // y's axis: its lowest and highest numbers are labels of the SVG.
    for (const double v : {g.axes[CURVE_Y].lo, g.axes[CURVE_Y].hi}) {
        EXPECT_NE(svg.find(">" + std::to_string(int(v)) + "</text>"), std::string::npos) << v;
    }
    // A change at frame 0 is 0; each later one is the step from the frame before.
    EXPECT_EQ(g.values[CURVE_DY][0], 0.0);
    EXPECT_EQ(g.values[CURVE_DY][5], double(run.frames[5].record.y) - run.frames[4].record.y);
}

}  // namespace
