// What changed between two pictures: the smallest rectangle around every
// differing pixel, the kept copy brought up to date, and a first picture or
// one of a new size counted as changed whole.
#include "platform/common/changed_part.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int32_t W = 13;
constexpr int32_t H = 9;

std::vector<uint32_t> Picture() {
    std::vector<uint32_t> pixels(size_t(W) * H);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = 0xFF000000u | uint32_t(i * 40503u);
    }
    return pixels;
}

TEST(TakeChangedPartTest, TheSmallestRectangleAroundEveryChangedPixel) {
    const struct {
        std::vector<std::pair<int32_t, int32_t>> changed;  // (x, y) of pixels changed
        PixelRect part;
    } cases[] = {
        {{}, {}},
        {{{0, 0}}, {0, 0, 1, 1}},
        {{{W - 1, H - 1}}, {W - 1, H - 1, 1, 1}},
        {{{3, 2}, {7, 6}}, {3, 2, 5, 5}},
        {{{8, 1}, {2, 5}}, {2, 1, 7, 5}},  // the left end from one row, the right from another
        {{{0, 4}, {W - 1, 4}}, {0, 4, W, 1}},
        {{{5, 0}, {5, H - 1}}, {5, 0, 1, H}},
    };
    for (const auto& c : cases) {
        KeptPicture kept{Picture(), W, H};
        std::vector<uint32_t> next = Picture();
        for (const auto& [x, y] : c.changed) {
            next[size_t(y) * W + size_t(x)] ^= 0x00010203u;
        }
        EXPECT_EQ(TakeChangedPart(&kept, next.data(), W, H), c.part)
            << c.changed.size() << " changed, first at "
            << (c.changed.empty() ? -1 : c.changed[0].first);
        EXPECT_EQ(kept.pixels, next);
        // Nothing changes the second time.
        EXPECT_EQ(TakeChangedPart(&kept, next.data(), W, H), PixelRect{});
    }
}

TEST(TakeChangedPartTest, AFirstPictureOrANewSizeIsChangedWhole) {
    KeptPicture kept;
    const std::vector<uint32_t> picture = Picture();
    EXPECT_EQ(TakeChangedPart(&kept, picture.data(), W, H), (PixelRect{0, 0, W, H}));
    EXPECT_EQ(kept.pixels, picture);
    // The same pixels read as 9 by 13 are another picture.
    EXPECT_EQ(TakeChangedPart(&kept, picture.data(), H, W), (PixelRect{0, 0, H, W}));
    EXPECT_EQ(TakeChangedPart(&kept, picture.data(), W, H - 1), (PixelRect{0, 0, W, H - 1}));
    EXPECT_EQ(kept.pixels.size(), size_t(W) * (H - 1));
    EXPECT_EQ(kept.height, H - 1);
}

}  // namespace
