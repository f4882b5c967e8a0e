// The lab's part of the SDL backend without a display or a sound card:
// where a whole picture (its canvas) lands and how it is drawn, the size its window opens at,
// the mixer's pause, and pads read through SDL's virtual joysticks as the
// live key reader sees them.
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/common/placement.h"
#include "platform/platform.h"
#include "platform/sdl/gamepad.h"
#include "platform/sdl/window.h"

namespace {

// A picture shown whole, as the lab's canvas is.
PixelRect PlaceWhole(int32_t outputWidth, int32_t outputHeight, int32_t width, int32_t height) {
    return PlacePicture(outputWidth, outputHeight, width, height, PixelRect{0, 0, width, height});
}

TEST(PlaceWholePictureTest, LargestWholeScaleCentredOrFittingBelowOne) {
    struct Case {
        int32_t outputWidth, outputHeight, width, height;
        PixelRect expected;
    };
    const Case cases[] = {
        {728, 448, 728, 448, {0, 0, 728, 448}},
        {1456, 896, 728, 448, {0, 0, 1456, 896}},
        {1455, 896, 728, 448, {363, 224, 728, 448}},  // one pixel short of scale 2
        {1920, 1080, 728, 448, {232, 92, 1456, 896}},
        {3840, 2160, 728, 448, {464, 184, 2912, 1792}},  // height-limited at 4
        {364, 448, 728, 448, {0, 112, 364, 224}},        // below 1, aspect kept
        {728, 224, 728, 448, {182, 0, 364, 224}},
        // Below 1 the width is tried first: a height that just fits keeps
        // the whole width (not 698, from the height).
        {700, 430, 728, 448, {0, 0, 700, 430}},
        {100, 100, 0, 448, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaceWhole(c.outputWidth, c.outputHeight, c.width, c.height), c.expected)
            << c.outputWidth << "x" << c.outputHeight << " for " << c.width << "x" << c.height;
    }
}

TEST(LabWindowScaleTest, TwiceWhereTwiceFitsElseOnce) {
    EXPECT_EQ(LabWindowScale(728, 448, 1920, 1050), 2);
    EXPECT_EQ(LabWindowScale(728, 448, 1456, 896), 2);
    EXPECT_EQ(LabWindowScale(728, 448, 1455, 896), 1);
    EXPECT_EQ(LabWindowScale(728, 448, 1920, 895), 1);
    EXPECT_EQ(LabWindowScale(728, 448, 640, 480), 1);
}

// The lab's window on the dummy driver: it stays a window, and the canvas
// lands on it at the largest whole scale, centred on black, pixel for pixel.
// On each way of showing pictures (KESTREL_PRESENT): SDL's software
// renderer and the window's own pixels.
class LabWindowTest : public testing::TestWithParam<const char*> {};

TEST_P(LabWindowTest, TheCanvasIsDrawnAtAWholeScaleCentredOnBlack) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("KESTREL_PRESENT", GetParam(), 1);
    std::string error;
    ASSERT_TRUE(StartVideo(&error)) << error;
    constexpr int32_t W = 91;
    constexpr int32_t H = 56;
    PlatformWindow* window = CreateLabWindow("kestrel-lab", W, H, &error);
    ASSERT_NE(window, nullptr) << error;
    PlatformScreen* screen = CreateScreen(window, W, H, &error);
    ASSERT_NE(screen, nullptr) << error;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window->window, &width, &height);
    EXPECT_EQ(width, 2 * W);  // twice fits the dummy display
    EXPECT_EQ(height, 2 * H);
    EXPECT_FALSE(WindowIsFullScreen(window));

    std::vector<uint32_t> canvas(size_t(W) * H);
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            canvas[size_t(y) * W + size_t(x)] =
                0xFF000000u | uint32_t(x * 2 << 16 | y * 4 << 8 | 0x40);
        }
    }
    // The last draws a canvas of half the width on the same window: nothing
    // of the wider one may stay.
    const struct {
        int width, height;
        int32_t canvasWidth;
        PixelRect placed;
    } cases[] = {{2 * W, 2 * H, W, {0, 0, 2 * W, 2 * H}},
                 {3 * W + 7, 3 * H + 3, W, {3, 1, 3 * W, 3 * H}},
                 {W + 5, 2 * H, W, {2, (2 * H - H) / 2, W, H}},
                 {W + 5, 2 * H, W / 2, {3, 0, 2 * (W / 2), 2 * H}}};
    for (const auto& c : cases) {
        SDL_SetWindowSize(window->window, c.width, c.height);
        HandleEvents(screen);
        // The canvas's rows stay W pixels apart: a narrower one is its left
        // part.
        std::vector<uint32_t> drawn(size_t(c.canvasWidth) * H);
        for (int32_t y = 0; y < H; ++y) {
            for (int32_t x = 0; x < c.canvasWidth; ++x) {
                drawn[size_t(y) * size_t(c.canvasWidth) + size_t(x)] =
                    canvas[size_t(y) * W + size_t(x)];
            }
        }
        ASSERT_TRUE(DrawPicture(screen, PlatformPicture{drawn.data(), c.canvasWidth, H,
                                                        PixelRect{0, 0, c.canvasWidth, H}}))
            << SDL_GetError();
        std::vector<uint32_t> shown;
        int32_t shownWidth = 0;
        int32_t shownHeight = 0;
        ASSERT_TRUE(ReadScreen(screen, &shown, &shownWidth, &shownHeight));
        ASSERT_EQ(shownWidth, c.width);
        ASSERT_EQ(shownHeight, c.height);
        const int32_t scale = c.placed.width / c.canvasWidth;
        int64_t wrong = 0;
        for (int32_t y = 0; y < shownHeight; ++y) {
            for (int32_t x = 0; x < shownWidth; ++x) {
                const int32_t cx = x - c.placed.x;
                const int32_t cy = y - c.placed.y;
                const bool inside =
                    cx >= 0 && cy >= 0 && cx < c.placed.width && cy < c.placed.height;
                const uint32_t expected =
                    inside ? canvas[size_t(cy / scale) * W + size_t(cx / scale)] : 0xFF000000u;
                wrong +=
                    (shown[size_t(y) * size_t(shownWidth) + size_t(x)] | 0xFF000000u) != expected;
            }
        }
        EXPECT_EQ(wrong, 0) << "window " << c.width << "x" << c.height << ", canvas "
                            << c.canvasWidth;
        PresentScreen(screen);
    }
    DestroyScreen(screen);
    DestroyMainWindow(window);
    unsetenv("KESTREL_PRESENT");
    SDL_Quit();
}

// A sharp picture on a window that takes no whole scale: it fills the
// window as far as its aspect lets it, centred on black, and an edge
// between black and white is smoothed over one or two pixels, no more.
TEST_P(LabWindowTest, ASharpPictureFillsTheWindowAndKeepsItsEdges) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("KESTREL_PRESENT", GetParam(), 1);
    std::string error;
    ASSERT_TRUE(StartVideo(&error)) << error;
    constexpr int32_t W = 91;
    constexpr int32_t H = 56;
    PlatformWindow* window = CreateLabWindow("kestrel-lab", W, H, &error);
    ASSERT_NE(window, nullptr) << error;
    PlatformScreen* screen = CreateScreen(window, W, H, &error);
    ASSERT_NE(screen, nullptr) << error;
    std::vector<uint32_t> canvas(size_t(W) * H, 0xFF000000u);
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = W / 2; x < W; ++x) {
            canvas[size_t(y) * W + size_t(x)] = 0xFFFFFFFFu;
        }
    }
    SDL_SetWindowSize(window->window, 150, 84);
    HandleEvents(screen);
    int32_t outputWidth = 0;
    int32_t outputHeight = 0;
    ASSERT_TRUE(ScreenOutputSize(screen, &outputWidth, &outputHeight));
    EXPECT_EQ(outputWidth, 150);
    EXPECT_EQ(outputHeight, 84);
    const PixelRect placed =
        PlacePicture(150, 84, W, H, PixelRect{0, 0, W, H}, PICTURE_SCALE_SHARP);
    ASSERT_EQ(placed, (PixelRect{7, 0, 136, 84}));  // 1.49 times: no whole scale
    PlatformPicture picture{canvas.data(), W, H, PixelRect{0, 0, W, H}, PICTURE_SCALE_SHARP};
    ASSERT_TRUE(DrawPicture(screen, picture)) << SDL_GetError();
    std::vector<uint32_t> shown;
    int32_t shownWidth = 0;
    int32_t shownHeight = 0;
    ASSERT_TRUE(ReadScreen(screen, &shown, &shownWidth, &shownHeight));
    ASSERT_EQ(shownWidth, 150);
    for (int32_t y = 0; y < shownHeight; ++y) {
        int32_t between = 0;
        uint32_t darkest = 0;
        for (int32_t x = 0; x < shownWidth; ++x) {
            const uint32_t p = shown[size_t(y) * size_t(shownWidth) + size_t(x)] & 0xFFFFFFu;
            if (x < placed.x || x >= placed.x + placed.width) {
                EXPECT_EQ(p, 0u) << x << "," << y;  // the black around it
                continue;
            }
            EXPECT_GE(p & 0xFFu, darkest) << x << "," << y;  // no darker to the right
            darkest = p & 0xFFu;
            between += p != 0u && p != 0xFFFFFFu;
        }
        // Smoothed, not sampled: the edge falls inside a screen pixel.
        EXPECT_GE(between, 1) << "row " << y;
        EXPECT_LE(between, 2) << "row " << y;
        // Black up to about the middle of the placed picture, white after.
        EXPECT_EQ(shown[size_t(y) * size_t(shownWidth) + size_t(placed.x + 60)] & 0xFFFFFFu, 0u);
        EXPECT_EQ(shown[size_t(y) * size_t(shownWidth) + size_t(placed.x + 76)] & 0xFFFFFFu,
                  0xFFFFFFu);
    }
    PresentScreen(screen);
    DestroyScreen(screen);
    DestroyMainWindow(window);
    unsetenv("KESTREL_PRESENT");
    SDL_Quit();
}

INSTANTIATE_TEST_SUITE_P(EachWay, LabWindowTest, testing::Values("renderer", "surface"));

// A second of silence as a WAVE file: 44100 Hz, mono, 16 bits.
std::vector<uint8_t> SilentSecond() {
    std::vector<uint8_t> wave = {'R', 'I', 'F',  'F',  0,   0,   0,    0,    'W',  'A', 'V',
                                 'E', 'f', 'm',  't',  ' ', 16,  0,    0,    0,    1,   0,
                                 1,   0,   0x44, 0xAC, 0,   0,   0x88, 0x58, 1,    0,   2,
                                 0,   16,  0,    'd',  'a', 't', 'a',  0x88, 0x58, 1,   0};
    wave.resize(wave.size() + 88200, 0);
    const uint32_t riffSize = uint32_t(wave.size() - 8);
    for (int i = 0; i < 4; ++i) {
        wave[size_t(4 + i)] = uint8_t(riffSize >> (8 * i));
    }
    return wave;
}

// The lab's pause of the mixer: the music and a sound that plays stop where
// they are and go on from there.
TEST(AudioPauseTest, MusicAndSoundsPauseAndResume) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(AudioOpen()) << AudioError();
    ASSERT_TRUE(AudioPlayMusicLooped(KESTREL_SOURCE_DIR "/game/res/bgm.mp3")) << AudioError();
    // Long enough that it is still playing below.
    const std::vector<uint8_t> wave = SilentSecond();
    const int32_t sound = AudioLoadSound(wave.data(), wave.size());
    ASSERT_GE(sound, 0) << AudioError();
    AudioPlaySound(sound);
    ASSERT_EQ(Mix_Playing(sound), 1);

    AudioSetPaused(true);
    EXPECT_EQ(Mix_PausedMusic(), 1);
    EXPECT_EQ(Mix_Paused(sound), 1);
    AudioSetPaused(false);
    EXPECT_EQ(Mix_PausedMusic(), 0);
    EXPECT_EQ(Mix_Paused(sound), 0);
    EXPECT_EQ(Mix_Playing(sound), 1);
    AudioClose();
}

// The music starts on the music loader's thread while the lab may pause or
// resume already (kestrel-lab --pause-at pauses at once). Music that
// SDL_mixer plays itself (anything but MP3) clears the mixer's pause when it
// starts, and the loader puts the pause back: whichever the lab asked for
// last must hold, wherever in the start it came. The lab's call is made at
// every moment of a start, one after the other.
TEST(AudioPauseTest, APauseOrResumeDuringTheMusicsStartHolds) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(AudioOpen()) << AudioError();
    char folder[] = "/tmp/kestrel-music-pause-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/music.wav";
    {
        const std::vector<uint8_t> wave = SilentSecond();
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(wave.data(), 1, wave.size(), file), wave.size());
        std::fclose(file);
    }
    using Clock = std::chrono::steady_clock;
    // How long a start on a thread of its own takes here, the slowest of a
    // few: the lab's call is spread over a little more than that.
    Clock::duration start{};
    for (int i = 0; i < 5; ++i) {
        const Clock::time_point began = Clock::now();
        std::thread loader([&path] { AudioPlayMusicLooped(path.c_str()); });
        loader.join();
        start = std::max(start, Clock::now() - began);
    }
    // Three times over the start, a pause and a resume at each moment.
    constexpr int STEPS = 200;
    constexpr int STARTS = 3 * 2 * STEPS;
    int wrong = 0;
    for (int step = 0; step < STARTS; ++step) {
        const bool last = step % 2 == 0;  // what the lab asks for last
        AudioSetPaused(!last);
        bool started = false;
        const Clock::time_point began = Clock::now();
        const Clock::time_point call = began + start * (step / 2 % STEPS) * 5 / (4 * STEPS);
        std::thread loader([&path, &started] { started = AudioPlayMusicLooped(path.c_str()); });
        while (Clock::now() < call) {
        }
        AudioSetPaused(last);
        loader.join();
        ASSERT_TRUE(started) << AudioError();
        if (Mix_PausedMusic() != (last ? 1 : 0)) {
            ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << STARTS << " starts, the music's pause was not the last "
                        << "asked for (a start takes some "
                        << std::chrono::duration_cast<std::chrono::microseconds>(start).count()
                        << " us)";
    AudioSetPaused(false);
    AudioClose();
    std::remove(path.c_str());
    rmdir(folder);
}

// A virtual pad with every button and axis of a game controller, attached
// after the backend started, as a pad plugged in during play.
struct VirtualPadTest : testing::Test {
    int deviceIndex = -1;
    SDL_Joystick* joystick = nullptr;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string error;
        ASSERT_TRUE(StartVideo(&error)) << error;
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "kestrel test pad";
        deviceIndex = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(deviceIndex, 0) << SDL_GetError();
        HandleEvents(nullptr);  // the device event opens the pad
        ASSERT_EQ(OpenGamepadCount(), 1);
        joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(deviceIndex));
        ASSERT_NE(joystick, nullptr);
    }
    void TearDown() override {
        if (deviceIndex >= 0) {
            SDL_JoystickDetachVirtual(deviceIndex);
            HandleEvents(nullptr);
        }
        SDL_Quit();
    }

    // Which of the five game keys the live key reader sees held.
    std::string HeldKeys() {
        const KeyReader reader = LiveKeyReader();
        std::string held;
        const struct {
            int32_t key;
            const char* name;
        } keys[] = {{VK_LEFT, "LEFT "}, {VK_RIGHT, "RIGHT "}, {VK_UP, "UP "},
                    {VK_DOWN, "DOWN "}, {KEY_X, "X "},        {KEY_H, "H "}};
        for (const auto& k : keys) {
            if (reader.held(reader.context, k.key)) {
                held += k.name;
            }
        }
        return held;
    }
};

TEST_F(VirtualPadTest, DpadAndLeftStickAreTheArrowsAndTheSouthButtonIsX) {
    const struct {
        int button;  // or -1 for the axis
        int axis;
        Sint16 value;
        const char* held;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, -1, 1, "LEFT "},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, -1, 1, "RIGHT "},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, -1, 1, "UP "},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, -1, 1, "DOWN "},
        {SDL_CONTROLLER_BUTTON_A, -1, 1, "X "},
        {SDL_CONTROLLER_BUTTON_B, -1, 1, ""},
        {SDL_CONTROLLER_BUTTON_X, -1, 1, ""},
        {-1, SDL_CONTROLLER_AXIS_LEFTX, SDL_JOYSTICK_AXIS_MIN, "LEFT "},
        {-1, SDL_CONTROLLER_AXIS_LEFTX, SDL_JOYSTICK_AXIS_MAX, "RIGHT "},
        {-1, SDL_CONTROLLER_AXIS_LEFTY, SDL_JOYSTICK_AXIS_MIN, "UP "},
        {-1, SDL_CONTROLLER_AXIS_LEFTY, SDL_JOYSTICK_AXIS_MAX, "DOWN "},
        {-1, SDL_CONTROLLER_AXIS_LEFTX, 8000, ""},  // a stick barely off centre
        {-1, SDL_CONTROLLER_AXIS_RIGHTX, SDL_JOYSTICK_AXIS_MIN, ""},
    };
    for (const auto& c : cases) {
        if (c.button >= 0) {
            SDL_JoystickSetVirtualButton(joystick, c.button, 1);
        } else {
            SDL_JoystickSetVirtualAxis(joystick, c.axis, c.value);
        }
        EXPECT_EQ(HeldKeys(), c.held) << "button " << c.button << " axis " << c.axis;
        if (c.button >= 0) {
            SDL_JoystickSetVirtualButton(joystick, c.button, 0);
        } else {
            SDL_JoystickSetVirtualAxis(joystick, c.axis, 0);
        }
        EXPECT_EQ(HeldKeys(), "") << "released: button " << c.button << " axis " << c.axis;
    }
}

TEST_F(VirtualPadTest, APadPulledOutHoldsNothingMore) {
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    ASSERT_EQ(HeldKeys(), "X ");
    SDL_JoystickDetachVirtual(deviceIndex);
    deviceIndex = -1;
    HandleEvents(nullptr);
    EXPECT_EQ(OpenGamepadCount(), 0);
    EXPECT_EQ(HeldKeys(), "");
}

}  // namespace
