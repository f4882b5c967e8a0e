// The pointer reaches a program's observer on the pixels of the picture it
// showed: the arithmetic without a display, and SDL's mouse events through
// the backend's real event queue on the dummy driver.
#include "platform/sdl/pointer_events.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/common/placement.h"
#include "platform/platform.h"
#include "platform/sdl/window.h"

namespace {

// Checks the mapping from output pixels to picture pixels twice: first as plain arithmetic over a
// table, then through mouse events queued in SDL and drained by HandleEvents into a recording
// observer. Division rounds down, not towards zero: at scale 2, an offset of 3 gives 1 and an
// offset of -1 gives -1. Points beyond the picture keep their out-of-range coordinates, while an
// empty placement gives (-1, -1).
TEST(PointOnPictureTest, OutputPixelsBackToThePicturesOwnOutsideItToo) {
    const struct {
        PixelRect placed;
        int32_t width, height, outputX, outputY;
        PicturePoint expected;
    } cases[] = {
        {{232, 92, 1456, 960}, 728, 480, 232, 92, {0, 0}},  // scale 2, centred
        {{232, 92, 1456, 960}, 728, 480, 233, 93, {0, 0}},
        {{232, 92, 1456, 960}, 728, 480, 234, 95, {1, 1}},
        {{232, 92, 1456, 960}, 728, 480, 1687, 1051, {727, 479}},
        {{232, 92, 1456, 960}, 728, 480, 1688, 1052, {728, 480}},  // just past it
        {{232, 92, 1456, 960}, 728, 480, 231, 91, {-1, -1}},       // just before it
        {{232, 92, 1456, 960}, 728, 480, 0, 0, {-116, -46}},
        {{0, 112, 364, 240}, 728, 480, 1, 113, {2, 2}},  // below scale 1
        {{0, 0, 0, 0}, 728, 480, 10, 10, {-1, -1}},      // nothing drawn yet
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PointOnPicture(c.placed, c.width, c.height, c.outputX, c.outputY), c.expected)
            << c.outputX << "," << c.outputY << " on " << c.placed.width << "x" << c.placed.height
            << "+" << c.placed.x << "+" << c.placed.y;
    }
}

// The defaulted equality lets whole vectors be compared, so a missing, extra or reordered call
// fails as surely as a wrong coordinate.
struct Seen {
    int32_t x, y, phase;
    bool operator==(const Seen&) const = default;
};

// The context is the vector handed over in the PointerObserver, so it must outlive the
// registration.
void Record(void* context, int32_t x, int32_t y, int32_t phase) {
    static_cast<std::vector<Seen>*>(context)->push_back(Seen{x, y, phase});
}

// SDL copies the event into its queue, so the local may go; nothing is delivered until
// HandleEvents runs. SDL_PushEvent returns 0 for a filtered event, hence the check for exactly 1.
void PushButton(Uint32 type, Uint8 button, int32_t x, int32_t y) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void PushMotion(Uint32 buttons, int32_t x, int32_t y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.state = buttons;
    event.motion.x = x;
    event.motion.y = y;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

TEST(PointerEventsTest, PressDragAndReleaseOfTheLeftButtonOnThePicturesPixels) {
    // SDL reads this when video starts, so it must be set before StartVideo.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    ASSERT_TRUE(StartVideo(&error)) << error;
    constexpr int32_t W = 91;
    constexpr int32_t H = 56;
    PlatformWindow* window = CreateLabWindow("kestrel-lab", W, H, &error);
    ASSERT_NE(window, nullptr) << error;
    PlatformScreen* screen = CreateScreen(window, W, H, &error);
    ASSERT_NE(screen, nullptr) << error;
    // Scale 3 with 3 and 1 pixels to spare: the picture at (3, 1).
    SDL_SetWindowSize(window->window, 3 * W + 7, 3 * H + 3);
    // Takes in the resize before the draw, as the expected points assume the 280x171 window.
    HandleEvents(screen);
    const std::vector<uint32_t> canvas(size_t(W) * H, 0xFF204060u);
    ASSERT_TRUE(DrawPicture(screen, PlatformPicture{canvas.data(), W, H, PixelRect{0, 0, W, H}}));

    std::vector<Seen> seen;
    ObservePointer(PointerObserver{Record, &seen});
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3 + 30, 1 + 15);
    // Offset (31, 17) divides down to (10, 5), the pixel already pressed; the drag is still
    // reported.
    PushMotion(SDL_BUTTON_LMASK, 3 + 31, 1 + 17);
    PushMotion(0, 100, 100);                                  // no button held: not a drag
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 9, 9);  // not the main button
    PushMotion(SDL_BUTTON_LMASK, 0, 0);                       // left of the picture
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 3 + 3 * W, 1 + 3 * H);
    EXPECT_FALSE(HandleEvents(screen));
    const std::vector<Seen> expected = {{10, 5, POINTER_PRESS},
                                        {10, 5, POINTER_DRAG},
                                        {-1, -1, POINTER_DRAG},
                                        {W, H, POINTER_RELEASE}};
    EXPECT_EQ(seen, expected);

    // Unregisters the observer while its vector still exists. The next press, at (10, 10), lies on
    // the picture, so only the missing observer explains an empty record.
    ObservePointer(PointerObserver{});
    seen.clear();
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10);
    EXPECT_FALSE(HandleEvents(screen));
    EXPECT_TRUE(seen.empty());
    DestroyScreen(screen);
    DestroyMainWindow(window);
    SDL_Quit();
}

}  // namespace
