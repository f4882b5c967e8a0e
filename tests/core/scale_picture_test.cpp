// The picture scaler against a plain per-pixel statement of where each
// target pixel comes from: whole scales 1 to 5 (the SSE2 rows of 2, 3 and
// 4, the plain rows of the others), odd sizes, placements that hang off
// every edge or miss the target, rows wider than the target, and sizes that
// are no whole multiple.
#include "platform/common/scale_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/frame/frame_sequence.h"
#include "platform/common/placement.h"

namespace {

// Where the game places its 640 by 480 frame on a screen: its visible part
// at the largest whole scale, centred.
PixelRect PlaceFrame(int32_t width, int32_t height) {
    return PlacePicture(width, height, 640, 480,
                        PixelRect{VISIBLE_LEFT, VISIBLE_TOP, VISIBLE_WIDTH, VISIBLE_HEIGHT});
}

constexpr uint32_t UNTOUCHED = 0x12345678u;

// Every pixel different, so that one taken from the wrong place shows.
std::vector<uint32_t> Picture(int32_t width, int32_t height) {
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    }
    return pixels;
}

// The picture's pixel that target pixel (x, y) must show, or UNTOUCHED
// outside the placement.
uint32_t Expected(const std::vector<uint32_t>& picture, int32_t width, int32_t height,
                  const PixelRect& place, int32_t x, int32_t y) {
    const int64_t px = int64_t(x) - place.x;
    const int64_t py = int64_t(y) - place.y;
    if (px < 0 || py < 0 || px >= place.width || py >= place.height) {
        return UNTOUCHED;
    }
    const int64_t sx = px * width / place.width;
    const int64_t sy = py * height / place.height;
    return picture[size_t(sy) * size_t(width) + size_t(sx)];
}

// Scales into a target of targetWidth by targetHeight, rows pitch pixels
// apart, and counts the pixels that differ from Expected, the padding at
// the end of each row included (it must stay untouched).
int64_t WrongPixels(int32_t width, int32_t height, const PixelRect& place, int32_t targetWidth,
                    int32_t targetHeight, int32_t pitch) {
    const std::vector<uint32_t> picture = Picture(width, height);
    std::vector<uint32_t> target(size_t(pitch) * size_t(targetHeight), UNTOUCHED);
    ScalePicture(picture.data(), width, height, place,
                 PixelTarget{target.data(), targetWidth, targetHeight, pitch});
    int64_t wrong = 0;
    for (int32_t y = 0; y < targetHeight; ++y) {
        for (int32_t x = 0; x < pitch; ++x) {
            const uint32_t expected =
                x < targetWidth ? Expected(picture, width, height, place, x, y) : UNTOUCHED;
            wrong += target[size_t(y) * size_t(pitch) + size_t(x)] != expected;
        }
    }
    return wrong;
}

std::string Describe(int32_t width, int32_t height, const PixelRect& place) {
    return std::to_string(width) + "x" + std::to_string(height) + " at " +
           std::to_string(place.width) + "x" + std::to_string(place.height) +
           (place.x < 0 ? "" : "+") + std::to_string(place.x) + (place.y < 0 ? "" : "+") +
           std::to_string(place.y);
}

TEST(ScalePictureTest, WholeScalesEqualNearestNeighbourAtEveryOffset) {
    const struct {
        int32_t width, height;
    } pictures[] = {{1, 1}, {7, 5}, {13, 3}, {3, 11}, {33, 17}};
    for (const auto& picture : pictures) {
        for (int32_t scale = 1; scale <= 5; ++scale) {
            const int32_t placedWidth = picture.width * scale;
            const int32_t placedHeight = picture.height * scale;
            // A target somewhat larger than the placement, with padded rows.
            const int32_t targetWidth = placedWidth + 9;
            const int32_t targetHeight = placedHeight + 7;
            const int32_t pitch = targetWidth + 3;
            const int32_t xs[] = {-placedWidth - 1,          -placedWidth + 1, -scale - 1, -1, 0, 4,
                                  targetWidth - placedWidth, targetWidth - 2,  targetWidth};
            const int32_t ys[] = {-placedHeight,
                                  -placedHeight + 1,
                                  -scale - 1,
                                  -1,
                                  0,
                                  3,
                                  targetHeight - placedHeight,
                                  targetHeight - 1};
            for (int32_t x : xs) {
                for (int32_t y : ys) {
                    const PixelRect place{x, y, placedWidth, placedHeight};
                    ASSERT_EQ(WrongPixels(picture.width, picture.height, place, targetWidth,
                                          targetHeight, pitch),
                              0)
                        << Describe(picture.width, picture.height, place);
                }
            }
        }
    }
}

TEST(ScalePictureTest, TheGameFrameWhereverTheGamePlacesIt) {
    // The frame's bands hang off the top and bottom of a 1600 by 900 screen.
    const struct {
        int32_t width, height;
    } screens[] = {{640, 480}, {1600, 900}, {1920, 1080}, {1366, 768}, {2560, 1440}};
    for (const auto& screen : screens) {
        const PixelRect place = PlaceFrame(screen.width, screen.height);
        EXPECT_GT(WholeScaleOf(place, 640, 480), 0);
        EXPECT_EQ(WrongPixels(640, 480, place, screen.width, screen.height, screen.width), 0)
            << Describe(640, 480, place);
    }
}

TEST(ScalePictureTest, SizesThatAreNoWholeMultipleTakeThePixelUnderEach) {
    const struct {
        int32_t width, height;
        PixelRect place;
    } cases[] = {
        {640, 480, PlaceFrame(300, 200)},  // below 1
        {7, 5, {2, 1, 10, 9}},             // wider and taller, not whole
        {7, 5, {-3, -2, 14, 15}},          // 2x across, 3x down
        {13, 3, {1, 0, 6, 2}},             // smaller than the picture
        {5, 5, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WholeScaleOf(c.place, c.width, c.height), 0);
        EXPECT_EQ(WrongPixels(c.width, c.height, c.place, 40, 30, 41), 0)
            << Describe(c.width, c.height, c.place);
    }
}

TEST(ScalePictureTest, ClipToTargetIsTheOverlap) {
    const struct {
        PixelRect place;
        PixelRect clip;
    } cases[] = {
        {{0, 0, 10, 10}, {0, 0, 10, 10}},
        {{-3, -4, 10, 10}, {0, 0, 7, 6}},
        {{15, 25, 10, 10}, {15, 25, 5, 5}},
        {{20, 0, 5, 5}, {}},
        {{0, -5, 5, 5}, {}},
        {{2, 2, 0, 7}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClipToTarget(c.place, 20, 30), c.clip) << Describe(1, 1, c.place);
    }
}

// Sharp scaling: at a whole size it is the whole scale, pixel for pixel; at
// any other a flat picture stays flat, and a black to white edge blurs by
// one target pixel at most, the blend between the two.
TEST(ScalePictureTest, SharpScalingBlursAnEdgeByOnePixelAtMost) {
    const std::vector<uint32_t> picture = Picture(7, 5);
    const PixelRect whole{3, 2, 21, 15};
    std::vector<uint32_t> nearest(40 * 30, UNTOUCHED), sharp(40 * 30, UNTOUCHED);
    ScalePicture(picture.data(), 7, 5, whole, PixelTarget{nearest.data(), 40, 30, 40});
    ScalePicture(picture.data(), 7, 5, whole, PixelTarget{sharp.data(), 40, 30, 40}, true);
    EXPECT_EQ(sharp, nearest);

    const std::vector<uint32_t> flat(7 * 5, 0xFF336699u);
    std::vector<uint32_t> out(40 * 30, UNTOUCHED);
    const PixelRect odd{1, 1, 17, 12};  // 2.43 and 2.4: from a 3x copy
    ScalePicture(flat.data(), 7, 5, odd, PixelTarget{out.data(), 40, 30, 40}, true);
    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
            const bool inside =
                x >= odd.x && x < odd.x + odd.width && y >= odd.y && y < odd.y + odd.height;
            EXPECT_EQ(out[size_t(y) * 40 + size_t(x)], inside ? 0xFF336699u : UNTOUCHED)
                << x << "," << y;
        }
    }

    // Black then white columns, at 1.5x and 2.25x.
    for (const PixelRect& place : {PixelRect{0, 0, 12, 6}, PixelRect{0, 0, 18, 9}}) {
        std::vector<uint32_t> edge(8 * 4, 0xFF000000u);
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 4; x < 8; ++x) {
                edge[size_t(y) * 8 + size_t(x)] = 0xFFFFFFFFu;
            }
        }
        std::vector<uint32_t> scaled(size_t(place.width) * size_t(place.height));
        ScalePicture(edge.data(), 8, 4, place,
                     PixelTarget{scaled.data(), place.width, place.height, place.width}, true);
        for (int32_t y = 0; y < place.height; ++y) {
            int32_t between = 0;
            uint32_t last = 0;
            for (int32_t x = 0; x < place.width; ++x) {
                const uint32_t p = scaled[size_t(y) * size_t(place.width) + size_t(x)];
                EXPECT_GE(p & 0xFFu, last & 0xFFu) << "x " << x;  // never darker to the right
                EXPECT_EQ(p >> 24, 0xFFu);
                between += p != 0xFF000000u && p != 0xFFFFFFFFu;
                last = p;
            }
            EXPECT_LE(between, 1) << place.width << " wide, row " << y;
        }
    }
}

}  // namespace
