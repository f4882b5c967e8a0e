// How the lab's canvas is laid out for the screen and lands on it, the
// pointer on it in each layout, and the panel's wrapped lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "lib/sim/reach.h"
#include "platform/common/placement.h"
#include "programs/lab/canvas.h"
#include "programs/lab/drawings.h"
#include "programs/lab/lab.h"
#include "programs/lab/lab_draw.h"
#include "programs/lab/lab_route.h"
#include "programs/lab/lab_tuning.h"
#include "programs/lab/layout.h"
#include "programs/lab/takes.h"
#include "programs/lab/takes_panel.h"
#include "programs/lab/view.h"
#include "tests/lab/lab_fixture.h"

namespace {

// In full screen on the common screens the stage fills at least 90 % of the
// height and a font pixel (2 canvas pixels) is at least 2 screen pixels;
// where a whole scale comes within 90 % of what fits it is kept.
TEST(LabViewTest, TheCommonScreensFillTheirHeightWithTheStage) {
    const struct {
        int32_t width, height;
        int32_t scaling;
        const char* line;
    } cases[] = {
        {1280, 720, PICTURE_SCALE_SHARP, "1.50x, sharp"},
        {1366, 768, PICTURE_SCALE_SHARP, "1.60x, sharp"},
        {1600, 900, PICTURE_SCALE_SHARP, "1.88x, sharp"},
        {1920, 1080, PICTURE_SCALE_SHARP, "2.25x, sharp"},
        {2560, 1440, PICTURE_SCALE_WHOLE, "3x, exact"},
        {1696, 960, PICTURE_SCALE_WHOLE, "2x, exact"},   // the window at 2x
        {1750, 1000, PICTURE_SCALE_WHOLE, "2x, exact"},  // 2 of 2.06 is kept
        {848, 480, PICTURE_SCALE_WHOLE, "1x, exact"},
        {1000, 1000, PICTURE_SCALE_SHARP, "1.18x, sharp"},  // the width decides
        {600, 400, PICTURE_SCALE_SHARP, "0.71x, sharp"},    // smaller than the canvas
    };
    for (const auto& c : cases) {
        const LabView view = ChooseLabView(c.width, c.height, LAB_CANVAS_WIDTH, LAB_CANVAS_HEIGHT);
        EXPECT_EQ(view.scaling, c.scaling) << c.width << "x" << c.height;
        EXPECT_EQ(LabViewLine(view), c.line) << c.width << "x" << c.height;
        // Centred, inside the output, its aspect kept to the pixel.
        EXPECT_GE(view.placed.x, 0);
        EXPECT_GE(view.placed.y, 0);
        EXPECT_LE(view.placed.x + view.placed.width, c.width);
        EXPECT_LE(view.placed.y + view.placed.height, c.height);
        EXPECT_NEAR(double(view.placed.width) / view.placed.height,
                    double(LAB_CANVAS_WIDTH) / LAB_CANVAS_HEIGHT, 0.01);
        if (c.width * 9 == c.height * 16 || c.width == 1366) {
            const double stage = view.scale * LAB_STAGE_HEIGHT;
            EXPECT_GE(stage, 0.9 * c.height) << c.width << "x" << c.height;
            EXPECT_GE(2.0 * view.scale, 2.0) << c.width << "x" << c.height;
        }
    }
    EXPECT_EQ(LabViewLine(ChooseLabView(0, 0, LAB_CANVAS_WIDTH, LAB_CANVAS_HEIGHT)), "");
}

// Sharp scaling places the shown part as large as fits; the prescale is the
// smallest whole scale that reaches that size.
TEST(LabViewTest, SharpPlacementAndPrescale) {
    const PixelRect all{0, 0, 848, 480};
    EXPECT_EQ(PlacePicture(1280, 720, 848, 480, all, PICTURE_SCALE_SHARP),
              (PixelRect{4, 0, 1272, 720}));
    EXPECT_EQ(PlacePicture(1280, 720, 848, 480, all, PICTURE_SCALE_WHOLE),
              (PixelRect{216, 120, 848, 480}));
    EXPECT_EQ(PlacePicture(1696, 960, 848, 480, all, PICTURE_SCALE_SHARP),
              (PixelRect{0, 0, 1696, 960}));
    EXPECT_EQ(SharpPrescale(PixelRect{4, 0, 1272, 720}, 848, 480), 2);
    EXPECT_EQ(SharpPrescale(PixelRect{0, 0, 1908, 1080}, 848, 480), 3);
    EXPECT_EQ(SharpPrescale(PixelRect{0, 0, 1696, 960}, 848, 480), 2);
    EXPECT_EQ(SharpPrescale(PixelRect{0, 0, 600, 339}, 848, 480), 1);
}

bool Inside(const PixelRect& r, const LabLayout& layout) {
    return r.x >= 0 && r.y >= 0 && r.x + r.width <= layout.width && r.y + r.height <= layout.height;
}

bool Overlap(const PixelRect& a, const PixelRect& b) {
    return a.width > 0 && b.width > 0 && a.x < b.x + b.width && b.x < a.x + a.width &&
           a.y < b.y + b.height && b.y < a.y + a.height;
}

// The widest layout that keeps the stage at 90 % of the screen's height is
// chosen: the wide one on 16:9, a narrower panel on 16:10, one compact
// column on 4:3; on a tall window (the stage's width the limit) or a tiny
// one, the layout that gives the stage the most rows. Every layout holds
// the stage and the timeline at the top left, and its panel and legends
// beside or under them, inside the canvas, never empty.
TEST(LabLayoutTest, TheWidestLayoutThatKeepsTheStageHighIsChosen) {
    const struct {
        int32_t width, height;
        int32_t kind;
        const char* line;
        bool full;  // a full screen: the stage at 90 % and more, the font at 2 and more
    } cases[] = {
        {1280, 720, LAB_LAYOUT_WIDE, "1.50x, sharp", true},
        {1920, 1080, LAB_LAYOUT_WIDE, "2.25x, sharp", true},
        {1696, 960, LAB_LAYOUT_WIDE, "2x, exact", false},  // the window at 2x
        {1280, 800, LAB_LAYOUT_COLUMN, "1.67x, sharp", true},
        {1440, 900, LAB_LAYOUT_COLUMN, "1.88x, sharp", true},
        {1920, 1200, LAB_LAYOUT_COLUMN, "2.50x, sharp", true},
        {1536, 960, LAB_LAYOUT_COLUMN, "2x, exact", true},
        {1024, 768, LAB_LAYOUT_NARROW, "1.58x, sharp", true},
        {1600, 1200, LAB_LAYOUT_NARROW, "2.47x, sharp", true},
        {800, 600, LAB_LAYOUT_NARROW, "1.23x, sharp", true},
        {1296, 960, LAB_LAYOUT_NARROW, "2x, exact", true},
        // 5:4: the column is the limit, the stage at 86 %.
        {1280, 1024, LAB_LAYOUT_NARROW, "1.98x, sharp", false},
        // Tall and narrow: the stage's width is the limit.
        {600, 1000, LAB_LAYOUT_BELOW, "1x, exact", false},
        {400, 1200, LAB_LAYOUT_BELOW, "0.78x, sharp", false},
        {300, 2000, LAB_LAYOUT_BELOW, "0.59x, sharp", false},
        // Tiny, or of no size.
        {40, 30, LAB_LAYOUT_NARROW, "0.06x, sharp", false},
        {1, 1, LAB_LAYOUT_BELOW, "0.00x, sharp", false},
        {1, 1000, LAB_LAYOUT_BELOW, "0.00x, sharp", false},
        {1000, 1, LAB_LAYOUT_WIDE, "0.00x, sharp", false},
        {0, 0, LAB_LAYOUT_WIDE, "", false},
        {-5, 100, LAB_LAYOUT_WIDE, "", false},
    };
    for (const auto& c : cases) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        const LabLayout layout = ChooseLabLayout(c.width, c.height);
        EXPECT_EQ(layout.kind, c.kind) << size;
        const LabView view = ChooseLabView(c.width, c.height, layout.width, layout.height);
        EXPECT_EQ(LabViewLine(view), c.line) << size;
        const PixelRect stage{0, 0, LAB_STAGE_WIDTH, LAB_CANVAS_HEIGHT};
        EXPECT_TRUE(Inside(stage, layout)) << size;
        EXPECT_GT(layout.panel.width, 0) << size;
        EXPECT_GT(layout.panel.height, 0) << size;
        EXPECT_TRUE(Inside(layout.panel, layout)) << size;
        EXPECT_FALSE(Overlap(layout.panel, stage)) << size;
        EXPECT_EQ(layout.compact, layout.legends.width == 0) << size;
        if (!layout.compact) {
            EXPECT_GT(layout.legends.height, 0) << size;
            EXPECT_TRUE(Inside(layout.legends, layout)) << size;
            EXPECT_FALSE(Overlap(layout.legends, stage) || Overlap(layout.legends, layout.panel))
                << size;
        }
        if (c.full) {
            EXPECT_GE(view.scale * LAB_STAGE_HEIGHT, 0.9 * c.height) << size;
            EXPECT_GE(2.0 * view.scale, 2.0) << size;
        }
        // No other layout gives a stage that is short of 90 % more rows.
        const double rows = LabStageRows(layout, c.width, c.height);
        for (int32_t kind = 0; kind < LAB_LAYOUT_COUNT; ++kind) {
            if (rows < 0.9 * c.height) {
                EXPECT_LE(LabStageRows(LabLayoutOf(kind), c.width, c.height), rows) << size;
            }
        }
    }
}

// The canvas is composed in the layout of the output: with the drawings off
// its stage area is the same in every layout, the game's frame, and the
// panel shows the frame line at its top left.
TEST_F(LabTest, EveryLayoutKeepsTheStageAreaAndDrawsThePanel) {
    LoadTextures(lab.display);
    CreateSpriteBatch(lab.display);
    StartLab(lab, ScriptOf("90 RIGHT\n1 -\n30 X RIGHT\n"));
    PauseAt(lab, 100);
    const std::vector<uint32_t> wide = ComposeLab(lab).pixels;
    for (int32_t kind = 0; kind < LAB_LAYOUT_COUNT; ++kind) {
        lab.layout = LabLayoutOf(kind);
        const Canvas& canvas = ComposeLab(lab);
        ASSERT_EQ(canvas.width, lab.layout.width);
        ASSERT_EQ(canvas.height, lab.layout.height);
        int64_t stageDiffers = 0;
        for (int32_t y = 0; y < LAB_CANVAS_HEIGHT; ++y) {
            for (int32_t x = 0; x < LAB_STAGE_WIDTH; ++x) {
                stageDiffers += canvas.pixels[size_t(y * canvas.width + x)] !=
                                wide[size_t(y * LAB_CANVAS_WIDTH + x)];
            }
        }
        EXPECT_EQ(stageDiffers, 0) << "layout " << kind;
        int64_t heading = 0;  // "frame 100 of 121" in the heading's colour
        const PixelRect& panel = lab.layout.panel;
        for (int32_t y = panel.y; y < panel.y + 18; ++y) {
            for (int32_t x = panel.x; x < panel.x + panel.width; ++x) {
                heading += canvas.pixels[size_t(y * canvas.width + x)] == 0xFF60C0FFu;
            }
        }
        EXPECT_GT(heading, 200) << "layout " << kind;
    }
}

// The pointer on the screen lands on the canvas pixel under it in every
// layout shown at a scale of 1 or more (the backends' arithmetic:
// PlacePicture, PointOnPicture), so a
// press and a drag on the timeline and a press on a take's line in the
// takes panel do the same in each.
TEST_F(LabTest, ThePointerMapsToTheTimelineAndTheTakesInEveryLayout) {
    Hold(FRAME_KEY_RIGHT);
    Ticks(495);  // one frame a pixel of the 496-pixel track from x 8
    Press(CONTROL_R);
    Hold(FRAME_KEY_LEFT);
    Ticks(100);
    Press(CONTROL_SPACE);
    ASSERT_EQ(ShownTake(lab).number, 2);
    ASSERT_EQ(LastFrame(lab.timeline), 100);
    const struct {
        int32_t width, height;
        int32_t kind;
    } screens[] = {{1280, 720, LAB_LAYOUT_WIDE},
                   {1024, 768, LAB_LAYOUT_NARROW},
                   {1280, 800, LAB_LAYOUT_COLUMN},
                   {600, 1000, LAB_LAYOUT_BELOW}};
    for (const auto& s : screens) {
        FitLabToOutput(lab, s.width, s.height);
        ASSERT_EQ(lab.layout.kind, s.kind) << s.width << "x" << s.height;
        ComposeLab(lab);
        const LabView& view = lab.view;
        // The screen pixel under canvas pixel (x, y)'s middle, and back.
        auto at = [&](int32_t x, int32_t y, int32_t phase) {
            const int32_t sx =
                view.placed.x + int32_t((x + 0.5) * view.placed.width / lab.canvas.width);
            const int32_t sy =
                view.placed.y + int32_t((y + 0.5) * view.placed.height / lab.canvas.height);
            const PicturePoint p =
                PointOnPicture(view.placed, lab.canvas.width, lab.canvas.height, sx, sy);
            LabPointer(lab, p.x, p.y, phase);
        };
        const std::string where = std::to_string(s.width) + "x" + std::to_string(s.height);
        ShowTake(lab, 1, 0);
        at(8 + 100, LAB_STAGE_HEIGHT + 6, POINTER_PRESS);
        EXPECT_EQ(lab.timeline.frame, 100) << where;
        at(8 + 300, LAB_CANVAS_HEIGHT + 200, POINTER_DRAG);  // below the timeline: still seeking
        EXPECT_EQ(lab.timeline.frame, 300) << where;
        at(8 + 300, LAB_STAGE_HEIGHT + 6, POINTER_RELEASE);
        at(lab.layout.panel.x + 40, lab.layout.panel.y + 40, POINTER_PRESS);  // the panel
        EXPECT_EQ(lab.timeline.frame, 300) << where;
        EXPECT_EQ(ShownTake(lab).number, 1) << where;

        lab.showTakes = true;
        int32_t takeTwoAt = -1;
        for (int32_t row = 0; row < LAB_STAGE_HEIGHT && takeTwoAt < 0; ++row) {
            takeTwoAt = TakeAtPanelPoint(lab, 100, row) == 2 ? row : -1;
        }
        ASSERT_GE(takeTwoAt, 0);
        at(100, takeTwoAt + 5, POINTER_PRESS);
        EXPECT_EQ(ShownTake(lab).number, 2) << where;
        at(100, takeTwoAt + 5, POINTER_RELEASE);
        lab.showTakes = false;
    }
}

TEST(WrapLabTextTest, BreaksAtSpacesAndInsideWordsLongerThanALine) {
    const struct {
        const char* text;
        size_t columns;
        std::vector<std::string> lines;
    } cases[] = {
        {"", 10, {}},
        {"short", 10, {"short"}},
        {"saved 205 frames to lab-001.keys", 26, {"saved 205 frames to", "lab-001.keys"}},
        {"cannot write /nonexistent/folder/x.keys: denied",
         16,
         {"cannot write", "/nonexistent/fol", "der/x.keys:", "denied"}},
        {"exactly ten", 11, {"exactly ten"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WrapLabText(c.text, c.columns), c.lines) << c.text;
    }
}

}  // namespace

namespace {

// The panel names F1 in every layout the lab opens in, with any one drawing
// on (the graph and what moved take the place of other lines), whole and
// inside the panel.
TEST_F(LabTest, ThePanelNamesFOneInEveryLayout) {
    StartLab(lab, ScriptOf("90 RIGHT\n1 -\n30 X RIGHT\n"));
    PauseAt(lab, 100);
    const int32_t screens[][2] = {{1280, 720}, {1280, 800}, {1024, 768}, {600, 1000}};
    for (const auto& s : screens) {
        for (int32_t drawing = -1; drawing < LAB_DRAWING_COUNT; ++drawing) {
            lab.drawings = LabDrawings{};
            if (drawing >= 0) {
                lab.drawings.*LAB_DRAWINGS[drawing].on = true;
            }
            FitLabToOutput(lab, s[0], s[1]);
            ComposeLab(lab);
            const PixelRect& panel = lab.layout.panel;
            const bool named = std::any_of(
                lab.panelLines.begin(), lab.panelLines.end(), [&](const Lab::PanelLine& l) {
                    return l.text.find("F1 help") != std::string::npos && l.box.x >= panel.x &&
                           l.box.x + l.box.width <= panel.x + panel.width &&
                           l.box.y + l.box.height <= panel.y + panel.height;
                });
            EXPECT_TRUE(named) << s[0] << "x" << s[1] << " drawing " << drawing;
        }
    }
}

// Opened with no script, the lab waits for the first game key: the
// drawings' keys and play add no frame; the first frame holds the key.
TEST_F(LabTest, WithNoScriptTheFirstTakeStartsAtTheFirstKey) {
    StartLab(lab, KeyScript{});
    ASSERT_TRUE(lab.waitsForFirstKey);
    Press(CONTROL_F3);
    Press(CONTROL_F5);
    Ticks(300);
    EXPECT_EQ(LastFrame(lab.timeline), 0);
    EXPECT_EQ(lab.takes.changes, 0);  // nothing for the recovery file
    Hold(FRAME_KEY_RIGHT);
    Ticks(10);
    Hold(0);
    Ticks(5);  // once begun, frames with no key are the take's
    ASSERT_EQ(LastFrame(lab.timeline), 15);
    EXPECT_EQ(lab.timeline.keys[0], FRAME_KEY_RIGHT);
    EXPECT_EQ(lab.timeline.keys[14], 0u);
    // A script's take plays at once, its idle frames its own.
    StartLab(lab, ScriptOf("20 -\n"));
    EXPECT_FALSE(lab.waitsForFirstKey);
}

}  // namespace

// With every drawing on (or all but the two that take the record's place),
// in each layout the lab opens in, a drawing's key pressed twice (off, on)
// puts its legend first, drawn whole in the legends' place with its title;
// the "no room" line names exactly the legends that are on and not drawn,
// and is there only when one is. Standing with X still held after a jump,
// the reach's legend has its warning lines too.
TEST_F(LabTest, EachLegendIsShownByItsKeyPressedTwiceWithEveryDrawingOn) {
    StartLab(lab, ScriptOf("20 -\n90 X\n"));
    PauseAt(lab, 100);
    ASSERT_TRUE(ReachLetsGoFirst(Shown()));
    lab.route.maxFrames = 30;  // a short map search
    const int32_t screens[][2] = {{1280, 720}, {1280, 800}, {1024, 768}, {600, 1000}};
    const struct {
        const char* name;
        std::vector<int32_t> off;
    } others[] = {{"all on", {}}, {"record shown", {CONTROL_F8, CONTROL_F10}}};
    for (const auto& s : screens) {
        FitLabToOutput(lab, s[0], s[1]);
        for (const auto& set : others) {
            for (int32_t i = 0; i < LAB_DRAWING_COUNT; ++i) {
                const LabDrawingRow& row = LAB_DRAWINGS[i];
                if (row.legend == nullptr) {
                    continue;
                }
                const std::string where = std::to_string(s[0]) + "x" + std::to_string(s[1]) + " " +
                                          set.name + " " + row.key;
                for (int32_t j = 0; j < LAB_DRAWING_COUNT; ++j) {
                    const bool off = j != i && std::find(set.off.begin(), set.off.end(),
                                                         CONTROL_DRAWING + j) != set.off.end();
                    if (lab.drawings.*LAB_DRAWINGS[j].on == off) {
                        Press(CONTROL_DRAWING + j);
                    }
                }
                Press(CONTROL_DRAWING + i);
                Press(CONTROL_DRAWING + i);
                if (lab.route.job) {
                    FinishLabSearch(lab, true);  // the map's legend with its shades
                }
                ComposeLab(lab);

                ASSERT_FALSE(lab.legendSpots.empty()) << where;
                const Lab::LegendSpot& first = lab.legendSpots.front();
                EXPECT_EQ(first.row, i) << where;
                const PixelRect& own = lab.layout.compact ? lab.layout.panel : lab.layout.legends;
                EXPECT_TRUE(first.box.x >= own.x && first.box.y >= own.y &&
                            first.box.x + first.box.width <= own.x + own.width &&
                            first.box.y + first.box.height <= own.y + own.height)
                    << where;
                const std::string title = std::string(row.key) + " " + row.legendTitle;
                EXPECT_TRUE(std::any_of(lab.legendLines.begin(), lab.legendLines.end(),
                                        [&](const Lab::PanelLine& l) {
                                            return l.text == title && l.box.y == first.box.y + 4;
                                        }))
                    << where;

                std::vector<std::string> leftOut;
                for (int32_t j = 0; j < LAB_DRAWING_COUNT; ++j) {
                    const bool drawn =
                        std::any_of(lab.legendSpots.begin(), lab.legendSpots.end(),
                                    [j](const Lab::LegendSpot& spot) { return spot.row == j; });
                    if (LAB_DRAWINGS[j].legend != nullptr && lab.drawings.*LAB_DRAWINGS[j].on &&
                        !drawn) {
                        leftOut.push_back(LAB_DRAWINGS[j].key);
                    }
                }
                // The note's wrapped lines joined again, and its keys up to ';'.
                std::string note;
                for (const Lab::PanelLine& l : lab.legendLines) {
                    if (!note.empty() || l.text.starts_with("no room:")) {
                        note += (note.empty() ? "" : " ") + l.text;
                    }
                }
                std::vector<std::string> named;
                if (!note.empty()) {
                    std::istringstream keys(note.substr(8, note.find(';') - 8));
                    for (std::string key; keys >> key;) {
                        named.push_back(key);
                    }
                    EXPECT_TRUE(note.ends_with("press one twice to see it first")) << where << note;
                }
                std::sort(leftOut.begin(), leftOut.end());
                std::sort(named.begin(), named.end());
                EXPECT_EQ(named, leftOut) << where << ": " << note;
            }
        }
    }
}

// After a change of tuning the reach is drawn twice, faint as it was and as
// it is: no label of one covers a label of the other.
TEST_F(LabTest, TheReachBeforeAndNowKeepTheirLabelsApart) {
    StartLab(lab, ScriptOf("20 -\n90 X\n"));
    PauseAt(lab, 100);
    Tuning higher = DEFAULT_TUNING;
    higher.run.fastStep = 4;
    higher.jump.hopRise = MakeStepTable({2, 1, 0});
    ApplyLabTuning(lab, higher);
    ASSERT_GT(lab.tuning.reloads, 0);
    if (!lab.drawings.reach) {
        Press(CONTROL_F4);
    }
    DrawLabDrawings(lab);
    const std::vector<int32_t>& d = lab.stageLabels.drawn;
    ASSERT_GE(d.size(), 8u) << "both reaches label their apexes";
    for (size_t i = 0; i < d.size(); i += 4) {
        for (size_t j = i + 4; j < d.size(); j += 4) {
            const bool apart = d[i] + d[i + 2] <= d[j] || d[j] + d[j + 2] <= d[i] ||
                               d[i + 1] + d[i + 3] <= d[j + 1] || d[j + 1] + d[j + 3] <= d[i + 1];
            EXPECT_TRUE(apart) << "label " << i / 4 << " and " << j / 4;
        }
    }
}
