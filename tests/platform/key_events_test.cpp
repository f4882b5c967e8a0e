// Keys pressed and released reach a program's observer as the contract's
// key codes, through the SDL backend's real event queue.
#include "platform/sdl/key_events.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// Checks the key path in two ways: a table compares KeyCodeOf's results directly, and the
// fixture's tests push made-up SDL events, let HandleEvents take them from the queue, and compare
// what the observer recorded. Record appends each report to the fixture's vector, so a test sees
// both the codes and their order. Video must be started and the observer registered before
// HandleEvents runs.
struct Seen {
    int32_t keyCode;
    bool down;
    bool operator==(const Seen&) const = default;
};

// The context must be the address of a std::vector<Seen>, since the cast cannot check it.
void Record(void* context, int32_t keyCode, bool down) {
    static_cast<std::vector<Seen>*>(context)->push_back(Seen{keyCode, down});
}

// A failed ASSERT_EQ here leaves only this helper; the calling test goes on.
void PushKey(SDL_Keycode key, bool down, bool repeat = false) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

class KeyEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before StartVideo because SDL picks its video driver when video is initialised; the
        // dummy one needs no display.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string error;
        ASSERT_TRUE(StartVideo(&error)) << error;
        ObserveKeys(KeyObserver{Record, &seen});
    }
    void TearDown() override {
        // The observer holds a pointer to seen, which dies with the fixture, so it is cleared
        // first.
        ObserveKeys(KeyObserver{});
        SDL_Quit();
    }
    std::vector<Seen> seen;
};

TEST(KeyCodeOfTest, LettersDigitsFunctionKeysAndNamedKeys) {
    const struct {
        SDL_Keycode key;
        int32_t code;
    } cases[] = {
        {SDLK_a, 'A'},
        {SDLK_r, 'R'},
        {SDLK_z, 'Z'},
        {SDLK_0, '0'},
        {SDLK_4, '4'},
        {SDLK_9, '9'},
        {SDLK_F1, KEY_F1},
        {SDLK_F9, KEY_F1 + 8},
        {SDLK_F12, KEY_F12},
        {SDLK_SPACE, KEY_SPACE},
        {SDLK_BACKSPACE, KEY_BACKSPACE},
        {SDLK_TAB, KEY_TAB},
        {SDLK_ESCAPE, KEY_ESCAPE},
        {SDLK_PERIOD, KEY_PERIOD},
        {SDLK_COMMA, KEY_COMMA},
        {SDLK_LEFT, VK_LEFT},
        {SDLK_DOWN, VK_DOWN},
        {SDLK_QUOTE, KEY_APOSTROPHE},
        // Keys with no code are not reported.
        {SDLK_F13, 0},
        {SDLK_KP_1, 0},
        {SDLK_LSHIFT, 0},
        {SDLK_UNKNOWN, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyCodeOf(c.key), c.code) << SDL_GetKeyName(c.key);
    }
}

TEST_F(KeyEventsTest, PressesAndReleasesInOrderWithoutRepeatsOrKeysWithoutACode) {
    PushKey(SDLK_SPACE, true);
    PushKey(SDLK_SPACE, true, true);  // held: the repeat is not passed on
    PushKey(SDLK_LSHIFT, true);       // no code
    PushKey(SDLK_F4, true);
    PushKey(SDLK_SPACE, false);
    PushKey(SDLK_m, true);
    PushKey(SDLK_F4, false);
    EXPECT_FALSE(HandleEvents(nullptr));
    // Seven events leave five reports: the repeat and the shift key drop out. Function key codes
    // are consecutive, so F4 is KEY_F1 + 3.
    const std::vector<Seen> expected = {{KEY_SPACE, true},
                                        {KEY_F1 + 3, true},
                                        {KEY_SPACE, false},
                                        {'M', true},
                                        {KEY_F1 + 3, false}};
    EXPECT_EQ(seen, expected);
}

TEST_F(KeyEventsTest, EscapeIsReportedAndStillStops) {
    PushKey(SDLK_ESCAPE, true);
    // True is the request to stop; the other tests expect false.
    EXPECT_TRUE(HandleEvents(nullptr));
    EXPECT_EQ(seen, (std::vector<Seen>{{KEY_ESCAPE, true}}));
}

TEST_F(KeyEventsTest, AnObserverWithoutChangedHearsNothing) {
    // The context stays valid, so only the null function differs from SetUp's observer.
    ObserveKeys(KeyObserver{nullptr, &seen});
    PushKey(SDLK_r, true);
    EXPECT_FALSE(HandleEvents(nullptr));
    EXPECT_TRUE(seen.empty());
}

}  // namespace
