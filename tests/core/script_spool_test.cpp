// The trace tool's script: checked whole before the first frame, then played
// from a memory that does not grow with the script.
#include "lib/keys/script_spool.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "lib/keys/key_script.h"

namespace {

constexpr int64_t MILLION = 1000000;
// Far below what a million runs take as a list (16 MB), and the same for
// any length.
constexpr size_t HELD_BOUND = 256 * 1024;

// Line i holds keys that differ from line i - 1's, so no two lines share a
// run.
FrameKeys KeysOfLine(int64_t i) {
    return FrameKeys((i * 37 + 1) % FRAME_KEYS_ALL) | (i % 2 == 0 ? uint32_t(FRAME_KEY_X) : 0u);
}

std::string LineOf(FrameKeys keys) {
    std::string line = "1";
    for (uint32_t bit = 1; bit <= FRAME_KEYS_ALL; bit <<= 1) {
        if ((keys & bit) != 0) {
            line += std::string(" ") + FrameKeyName(bit);
        }
    }
    return keys == 0 ? line + " -\n" : line + "\n";
}

TEST(SpooledScript, AMillionLinesOfChangingKeysHoldAFixedMemoryAndPlayBackInOrder) {
    std::string text;
    FrameKeys previous = ~0u;
    int64_t lines = 0;
    for (int64_t i = 0; lines < MILLION; ++i) {
        const FrameKeys keys = KeysOfLine(i);
        if (keys != previous) {
            text += LineOf(keys);
            previous = keys;
            ++lines;
        }
    }
    std::istringstream in(text);
    SpooledScript script;
    std::string error;
    ASSERT_TRUE(script.Read(in, error)) << error;
    EXPECT_EQ(script.frames(), MILLION);
    EXPECT_EQ(script.runs(), MILLION);
    EXPECT_LE(script.HeldBytes(), HELD_BOUND);

    // The same runs as the whole parse gives, in the same order, twice.
    std::istringstream again(text);
    KeyScript whole;
    ASSERT_TRUE(ParseKeyScript(again, whole, error)) << error;
    ASSERT_EQ(whole.runs.size(), size_t(MILLION));
    EXPECT_GT(whole.runs.capacity() * sizeof(ScriptRun), HELD_BOUND);
    for (int pass = 0; pass < 2; ++pass) {
        ScriptRun run{};
        for (const ScriptRun& expected : whole.runs) {
            ASSERT_TRUE(script.Next(run, error)) << error;
            ASSERT_EQ(run.count, expected.count);
            ASSERT_EQ(run.keys, expected.keys);
        }
        EXPECT_FALSE(script.Next(run, error));
        EXPECT_EQ(error, "");
        EXPECT_LE(script.HeldBytes(), HELD_BOUND);
        ASSERT_TRUE(script.Rewind(error)) << error;
    }
}

TEST(SpooledScript, LinesOfTheSameKeysBecomeOneRun) {
    std::string text;
    for (int64_t i = 0; i < MILLION; ++i) {
        text += i % 3 == 0 ? "right\n" : i % 3 == 1 ? "1 RIGHT # a comment\n" : "\n";
    }
    text += "2 x\n3 X\n-\n";
    std::istringstream in(text);
    SpooledScript script;
    std::string error;
    ASSERT_TRUE(script.Read(in, error)) << error;
    const int64_t rightFrames = (MILLION + 2) / 3 + (MILLION + 1) / 3;
    EXPECT_EQ(script.frames(), rightFrames + 6);
    ASSERT_EQ(script.runs(), 3);
    ScriptRun run{};
    ASSERT_TRUE(script.Next(run, error));
    EXPECT_EQ(run.count, rightFrames);
    EXPECT_EQ(run.keys, FRAME_KEY_RIGHT);
    ASSERT_TRUE(script.Next(run, error));
    EXPECT_EQ(run.count, 5);
    EXPECT_EQ(run.keys, FRAME_KEY_X);
    ASSERT_TRUE(script.Next(run, error));
    EXPECT_EQ(run.count, 1);
    EXPECT_EQ(run.keys, 0u);
    EXPECT_FALSE(script.Next(run, error));
}

// The check is the whole parse's: the same message for the same line, and
// no run is played from a script that is wrong further on.
TEST(SpooledScript, RefusesWhatTheParseRefusesWithTheSameMessage) {
    for (const char* text : {"5 RIGHT\nX\nQ\n", "3 X\n0 RIGHT\n", "99999999 X\n2 -\n", "- X\n"}) {
        std::istringstream spoolIn(text), parseIn(text);
        SpooledScript script;
        KeyScript whole;
        std::string spoolError, parseError;
        EXPECT_FALSE(script.Read(spoolIn, spoolError)) << text;
        EXPECT_FALSE(ParseKeyScript(parseIn, whole, parseError)) << text;
        EXPECT_EQ(spoolError, parseError) << text;
        EXPECT_NE(spoolError, "") << text;
    }
}

}  // namespace
