// The platform layer without a real display: SDL's dummy video driver gives
// a window and only SDL's software renderer.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "game/frame/frame_sequence.h"
#include "game/gfx/sprite_batch.h"
#include "platform/common/placement.h"
#include "platform/sdl/keyboard.h"
#include "platform/sdl/present_way.h"
#include "platform/sdl/screen.h"
#include "platform/sdl/window.h"
#include "programs/kestrel/startup.h"

namespace {

// The dummy driver whatever the environment says: these tests must neither
// need a display nor open a window on a developer's desktop.
bool StartDummyVideo(std::string* error = nullptr) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    return StartVideo(error);
}

// Where the game's frame lands: placed by its visible part.
PixelRect PlaceGameFrame(int32_t outputWidth, int32_t outputHeight) {
    const PlatformPicture picture = GamePicture(nullptr);
    return PlacePicture(outputWidth, outputHeight, picture.width, picture.height, picture.shown);
}

TEST(PlaceGameFrameTest, LargestWholeScaleOfTheVisibleAreaCentredOrFittingBelowOne) {
    struct Case {
        int32_t outputWidth, outputHeight;
        PixelRect expected;
    };
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {1280, 960, {0, 0, 1280, 960}},
        {1920, 1080, {320, 60, 1280, 960}},
        {1280, 1024, {0, 32, 1280, 960}},
        // A laptop screen: 2x, although the whole back buffer would not fit.
        {1600, 900, {160, -30, 1280, 960}},
        {1366, 768, {363, 144, 640, 480}},
        {1279, 960, {-1, 0, 1280, 960}},
        {2560, 1440, {320, 0, 1920, 1440}},  // height-limited at 3
        {3840, 2160, {640, 120, 2560, 1920}},
        {512, 448, {-64, -16, 640, 480}},
        // Smaller than 512 by 448: below 1, aspect kept, centred.
        {256, 224, {-32, -8, 320, 240}},
        {320, 240, {-11, -8, 342, 257}},
        {0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        PixelRect placed = PlaceGameFrame(c.outputWidth, c.outputHeight);
        EXPECT_EQ(placed, c.expected)
            << c.outputWidth << "x" << c.outputHeight << " gave " << placed.width << "x"
            << placed.height << "+" << placed.x << "+" << placed.y;
    }
}

// Whatever the output, the visible area lies inside it and is centred: to
// the pixel at a whole scale, within the rounding of a fractional one. No
// larger whole scale would fit.
TEST(PlaceGameFrameTest, VisibleAreaAlwaysInsideAndCentred) {
    for (int32_t width = 100; width <= 4000; width += 37) {
        for (int32_t height = 100; height <= 2500; height += 41) {
            const PixelRect p = PlaceGameFrame(width, height);
            const int32_t scale = p.width / 640;
            const int32_t left = p.x + p.width * 64 / 640;
            const int32_t top = p.y + p.height * 16 / 480;
            const int32_t visibleWidth = p.width * 512 / 640;
            const int32_t visibleHeight = p.height * 448 / 480;
            const int32_t slack = scale >= 1 ? 1 : 3;
            ASSERT_GE(left, 0) << width << "x" << height;
            ASSERT_GE(top, 0) << width << "x" << height;
            ASSERT_LE(left + visibleWidth, width) << width << "x" << height;
            ASSERT_LE(top + visibleHeight, height) << width << "x" << height;
            ASSERT_LE(std::abs((width - visibleWidth) - 2 * left), slack) << width << "x" << height;
            ASSERT_LE(std::abs((height - visibleHeight) - 2 * top), slack)
                << width << "x" << height;
            if (scale >= 1) {
                ASSERT_EQ(p.width, 640 * scale);
                ASSERT_TRUE(512 * (scale + 1) > width || 448 * (scale + 1) > height)
                    << width << "x" << height << " fits scale " << scale + 1;
            }
        }
    }
}

TEST(CentredWindowOriginTest, IntegerHalvesOfTheScreen) {
    struct Case {
        int32_t screenWidth, screenHeight;
        WindowOrigin expected;
    };
    const Case cases[] = {
        {1920, 1080, {704, 316}},
        {1280, 960, {384, 256}},
        {1366, 768, {427, 160}},
        {1023, 767, {255, 159}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CentredWindowOrigin(c.screenWidth, c.screenHeight, WINDOW_WIDTH, WINDOW_HEIGHT),
                  c.expected)
            << c.screenWidth << "x" << c.screenHeight;
    }
}

TEST(KeyScancodeTest, EveryPolledKeyHasItsOwnScancode) {
    ASSERT_TRUE(StartDummyVideo());
    const int32_t polled[] = {KEY_H, KEY_J, KEY_K, KEY_L, KEY_X, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN};
    std::set<int32_t> seen;
    for (int32_t key : polled) {
        int32_t code = KeyScancode(key);
        EXPECT_NE(code, 0) << "key " << key;
        EXPECT_TRUE(seen.insert(code).second) << "key " << key << " shares scancode " << code;
    }
    // Codes the controller never polls are never held.
    const int32_t unpolled[] = {0, 'A', 'Z', 0x1B, 0x29, -1};
    for (int32_t key : unpolled) {
        EXPECT_EQ(KeyScancode(key), 0) << "key " << key;
        EXPECT_FALSE(LiveKeyReader().held(nullptr, key)) << "key " << key;
    }
}

TEST(DisplayDeviceTest, ReleaseWithNothingCreatedIsHarmless) {
    GameSession session;
    ReleaseDisplay(session);
    EXPECT_EQ(session.screen, nullptr);
    EXPECT_EQ(session.mainWindow, nullptr);
}

TEST(DisplayDeviceTest, NoWindowMeansNoScreenAndAReason) {
    ASSERT_TRUE(StartDummyVideo());
    std::string error;
    EXPECT_EQ(CreateScreen(nullptr, BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

// A back buffer in which every pixel is different, so a pixel shown in the
// wrong place cannot go unnoticed.
std::vector<uint32_t> Pattern(uint32_t seed) {
    std::vector<uint32_t> pixels(size_t(BACK_BUFFER_WIDTH) * BACK_BUFFER_HEIGHT);
    for (int32_t y = 0; y < BACK_BUFFER_HEIGHT; ++y) {
        for (int32_t x = 0; x < BACK_BUFFER_WIDTH; ++x) {
            pixels[size_t(y) * BACK_BUFFER_WIDTH + x] =
                0xFF000000u | ((uint32_t(y) << 10 | uint32_t(x)) ^ seed);
        }
    }
    return pixels;
}

// Run on each way of showing pictures: "renderer" (SDL's software renderer
// here, the only one the dummy driver has) and "surface" (the window's own
// pixels), as KESTREL_PRESENT forces them; "" leaves the choice to the
// backend.
class ScreenTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        setenv("KESTREL_PRESENT", GetParam(), 1);
        std::string error;
        ASSERT_TRUE(StartDummyVideo(&error)) << error;
        window = CreateMainWindow(WINDOW_WIDTH, WINDOW_HEIGHT, &error);
        ASSERT_NE(window, nullptr) << error;
        screen = CreateScreen(window, BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT, &error);
        ASSERT_NE(screen, nullptr) << error;
        ShowMainWindow(window);
        // Delivers the size change of going full screen.
        ASSERT_FALSE(HandleEvents(screen));
    }

    void TearDown() override {
        DestroyScreen(screen);
        DestroyMainWindow(window);
        unsetenv("KESTREL_PRESENT");
    }

    // Shows pixels and checks the whole output: the back buffer at its
    // placement, pixel for pixel, and black around it.
    void ExpectShown(const std::vector<uint32_t>& pixels) {
        ASSERT_TRUE(DrawPicture(screen, GamePicture(pixels.data())));
        std::vector<uint32_t> shown;
        int32_t width = 0;
        int32_t height = 0;
        ASSERT_TRUE(ReadScreen(screen, &shown, &width, &height));
        PresentScreen(screen);
        PixelRect place = PlaceGameFrame(width, height);
        ASSERT_GE(place.width, BACK_BUFFER_WIDTH) << "output " << width << "x" << height;
        int32_t scale = place.width / BACK_BUFFER_WIDTH;
        int64_t wrong = 0;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                bool inside = x >= place.x && x < place.x + place.width && y >= place.y &&
                              y < place.y + place.height;
                uint32_t expected = inside
                                        ? pixels[size_t((y - place.y) / scale) * BACK_BUFFER_WIDTH +
                                                 size_t((x - place.x) / scale)]
                                        : 0xFF000000u;
                wrong += (shown[size_t(y) * width + x] | 0xFF000000u) != expected;
            }
        }
        EXPECT_EQ(wrong, 0) << "output " << width << "x" << height;
    }

    PlatformWindow* window = nullptr;
    PlatformScreen* screen = nullptr;
};

TEST_P(ScreenTest, DrawsOnTheProcessorWithoutARendererUnlessOneIsAskedForAndPacesItself) {
    // The dummy driver has no accelerated renderer: the retry gives SDL's
    // software renderer, which draws on the processor, so unless a renderer
    // is asked for the window's own pixels are used instead. Neither waits
    // for a vsync.
    const std::string asked = GetParam();
    EXPECT_EQ(ScreenRendererName(screen), asked == "renderer" ? "software" : "window surface");
    EXPECT_FALSE(ScreenPacedByVsync(screen));
}

TEST_P(ScreenTest, ShowsTheBackBufferPixelForPixel) {
    ExpectShown(Pattern(0));
    ExpectShown(Pattern(0x5A5A5));
}

TEST_P(ScreenTest, AFewChangedPixelsAndANewWindowSizeAreShownWithEverythingElse) {
    std::vector<uint32_t> pixels = Pattern(3);
    ExpectShown(pixels);
    // Changes in a corner, on a band and in the middle; then none.
    for (size_t at : {size_t(0), size_t(BACK_BUFFER_WIDTH) * 20 + 70, pixels.size() / 2 + 111,
                      pixels.size() - 1}) {
        pixels[at] ^= 0x00FFFFFFu;
        ExpectShown(pixels);
    }
    ExpectShown(pixels);
    // Smaller and larger than the full screen the window began with: the
    // black around the picture is all there and nothing of the old one.
    SDL_SetWindowFullscreen(window->window, 0);
    for (auto [width, height] :
         {std::pair{1600, 900}, std::pair{700, 500}, std::pair{1920, 1080}}) {
        SDL_SetWindowSize(window->window, width, height);
        ASSERT_FALSE(HandleEvents(screen));
        pixels[size_t(width)] ^= 0x00FF00FFu;
        ExpectShown(pixels);
    }
}

TEST_P(ScreenTest, RefusesAPictureWithoutPixelsOrWhoseShownPartIsNotInsideIt) {
    const std::vector<uint32_t> pixels = Pattern(3);
    const struct {
        const uint32_t* pixels;
        PixelRect shown;
        bool drawn;
    } cases[] = {
        // clang-format off
        {pixels.data(), {0, 0, 640, 480}, true},
        {pixels.data(), {64, 16, 512, 448}, true},
        {pixels.data(), {320, 240, 320, 240}, true},  // half each way: the least
        {pixels.data(), {320, 240, 319, 240}, false},
        {pixels.data(), {0, 0, 640, 239}, false},
        {pixels.data(), {639, 479, 1, 1}, false},
        {nullptr, {64, 16, 512, 448}, false},
        {pixels.data(), {0, 0, 0, 448}, false},
        {pixels.data(), {0, 0, 512, -1}, false},
        {pixels.data(), {-1, 16, 512, 448}, false},
        {pixels.data(), {129, 16, 512, 448}, false},
        {pixels.data(), {64, 33, 512, 448}, false},
        // clang-format on
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DrawPicture(screen, PlatformPicture{c.pixels, 640, 480, c.shown}), c.drawn)
            << c.shown.x << "," << c.shown.y << " " << c.shown.width << "x" << c.shown.height;
    }
}

TEST_P(ScreenTest, RecoversFromResets) {
    for (bool deviceReset : {false, true}) {
        SCOPED_TRACE(deviceReset ? "device reset" : "render targets reset");
        ExpectShown(Pattern(1));
        std::string error;
        ASSERT_TRUE(RecoverScreen(screen, deviceReset, &error)) << error;
        ExpectShown(Pattern(2));
    }
}

INSTANTIATE_TEST_SUITE_P(EachWay, ScreenTest, ::testing::Values("", "renderer", "surface"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param[0] == '\0' ? "chosen" : info.param);
                         });

TEST(PresentWayTest, AnUnknownWayIsRefusedByName) {
    ASSERT_TRUE(StartDummyVideo());
    std::string error;
    PlatformWindow* window = CreateMainWindow(WINDOW_WIDTH, WINDOW_HEIGHT, &error);
    ASSERT_NE(window, nullptr) << error;
    setenv("KESTREL_PRESENT", "gpu", 1);
    EXPECT_EQ(CreateScreen(window, BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT, &error), nullptr);
    unsetenv("KESTREL_PRESENT");
    EXPECT_NE(error.find("KESTREL_PRESENT is \"gpu\""), std::string::npos) << error;
    DestroyMainWindow(window);
}

}  // namespace
