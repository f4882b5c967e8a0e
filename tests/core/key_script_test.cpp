// The key script on its own: a read error names its line like every other
// error; one frame's keys, bit by bit.
#include "lib/keys/key_script.h"

#include <gtest/gtest.h>

#include <fstream>
#include <istream>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>

#include "game/player/game.h"
#include "lib/keys/frame_keys.h"

namespace {

// Serves text, then fails the way a broken device does: the next read
// throws, which the stream turns into badbit.
class FailingBuffer : public std::streambuf {
public:
    explicit FailingBuffer(std::string text) : text_(std::move(text)) {
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

protected:
    int_type underflow() override { throw std::runtime_error("read error"); }

private:
    std::string text_;
};

TEST(KeyScriptParse, ReadErrorNamesTheLineThatCouldNotBeRead) {
    for (auto [text, message] : {std::pair{"", "line 1: cannot read the script"},
                                 {"X\n2 L\n", "line 3: cannot read the script"},
                                 {"X\n# note\n\nK", "line 4: cannot read the script"}}) {
        FailingBuffer buffer(text);
        std::istream in(&buffer);
        KeyScript script;
        std::string error;
        EXPECT_FALSE(ParseKeyScript(in, script, error)) << text;
        EXPECT_EQ(error, message) << text;
    }
}

// What the trace tool meets when it is given a folder for a script.
TEST(KeyScriptParse, AFolderIsAReadErrorOnLine1) {
    std::ifstream in(testing::TempDir());
#ifdef _WIN32
    // Windows does not open a folder as a file: the open fails before any
    // read, and the caller reports that.
    EXPECT_FALSE(in.is_open());
    return;
#endif
    ASSERT_TRUE(in.is_open());
#ifdef __EMSCRIPTEN__
    // Emscripten's file system reads a folder as an empty file: no frames,
    // and no error to report (ReadKeyScriptFile refuses a folder before).
    KeyScript empty;
    std::string none;
    EXPECT_TRUE(ParseKeyScript(in, empty, none));
    EXPECT_EQ(empty.frames, 0);
    return;
#endif
    KeyScript script;
    std::string error;
    EXPECT_FALSE(ParseKeyScript(in, script, error));
    EXPECT_EQ(error, "line 1: cannot read the script");
}

// Serves zero bytes without end, as /dev/zero does, counting them.
class EndlessZeros : public std::streambuf {
public:
    size_t served = 0;

protected:
    int_type underflow() override {
        served += sizeof(block_);
        setg(block_, block_, block_ + sizeof(block_));
        return 0;
    }

private:
    char block_[1024] = {};
};

TEST(KeyScriptParse, ALineLongerThanTheLimitIsRefusedByItsNumber) {
    const std::string most(SCRIPT_MAX_LINE_BYTES - 2, ' ');
    const struct {
        std::string text;
        const char* error;  // empty: it parses
    } cases[] = {
        {"X" + most + "\n", ""},                                     // the most, with its newline
        {"X " + most, ""},                                           // the most, the last line
        {"X\n" + most + "  X\n", "line 2: longer than 4096 bytes"},  // one more
        {"X\n\n# " + std::string(100000, 'x') + "\n", "line 3: longer than 4096 bytes"},
        {std::string(5000, '\0'), "line 1: longer than 4096 bytes"},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        KeyScript script;
        std::string error;
        EXPECT_EQ(ParseKeyScript(in, script, error), *c.error == '\0') << error;
        EXPECT_EQ(error, c.error);
    }
    // Endless input stops at the limit.
    EndlessZeros zeros;
    std::istream in(&zeros);
    KeyScript script;
    std::string error;
    EXPECT_FALSE(ParseKeyScript(in, script, error));
    EXPECT_EQ(error, "line 1: longer than 4096 bytes");
    EXPECT_LE(zeros.served, SCRIPT_MAX_LINE_BYTES + 1024);
}

// Each bit of a frame's keys is one virtual key the rules poll, in the
// scripts' order; the reader answers from the bits at every test.
TEST(FrameKeys, EachBitIsOneKeyAndTheReaderReadsItAtEveryTest) {
    const struct {
        FrameKeys bit;
        const char* name;
        int32_t virtualKey;
    } cases[] = {{FRAME_KEY_H, "H", KEY_H},
                 {FRAME_KEY_L, "L", KEY_L},
                 {FRAME_KEY_K, "K", KEY_K},
                 {FRAME_KEY_J, "J", KEY_J},
                 {FRAME_KEY_X, "X", KEY_X},
                 {FRAME_KEY_LEFT, "LEFT", VK_LEFT},
                 {FRAME_KEY_RIGHT, "RIGHT", VK_RIGHT},
                 {FRAME_KEY_UP, "UP", VK_UP},
                 {FRAME_KEY_DOWN, "DOWN", VK_DOWN}};
    FrameKeys all = 0;
    Game game;
    ScriptedKeys keys;
    ConnectScriptedKeys(game, keys);
    for (const auto& c : cases) {
        EXPECT_STREQ(FrameKeyName(c.bit), c.name);
        EXPECT_EQ(FrameKeyVirtual(c.bit), c.virtualKey);
        EXPECT_EQ(FrameKeyOf(c.virtualKey), c.bit);
        keys.current = c.bit;
        for (const auto& other : cases) {
            EXPECT_EQ(game.keys.held(game.keys.context, other.virtualKey), other.bit == c.bit)
                << c.name << " held, " << other.name << " tested";
        }
        all |= c.bit;
    }
    EXPECT_EQ(all, FRAME_KEYS_ALL);
    keys.current = FRAME_KEYS_ALL;
    EXPECT_FALSE(game.keys.held(game.keys.context, 'Q'));  // never polled, never held
    EXPECT_EQ(FrameKeyOf('Q'), 0u);
    EXPECT_EQ(FrameKeyName(FRAME_KEY_H | FRAME_KEY_L), nullptr);
}

// A direction's letter reads as its arrow; X and the arrows stay.
TEST(FrameKeys, ActionsReadEachLetterAsItsArrow) {
    const struct {
        FrameKeys keys, actions;
    } cases[] = {{0, 0},
                 {FRAME_KEY_H, FRAME_KEY_LEFT},
                 {FRAME_KEY_L | FRAME_KEY_X, FRAME_KEY_RIGHT | FRAME_KEY_X},
                 {FRAME_KEY_K | FRAME_KEY_UP, FRAME_KEY_UP},
                 {FRAME_KEY_J, FRAME_KEY_DOWN},
                 {FRAME_KEY_LEFT | FRAME_KEY_RIGHT, FRAME_KEY_LEFT | FRAME_KEY_RIGHT}};
    for (const auto& c : cases) {
        EXPECT_EQ(FrameKeyActions(c.keys), c.actions) << c.keys;
    }
}

}  // namespace
