// How the lab's canvas lands on the screen, and the panel's wrapped lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lab/canvas.h"
#include "lab/lab.h"
#include "lab/view.h"
#include "platform/placement.h"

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
