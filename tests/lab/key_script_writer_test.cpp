// The script writer against the parser: what the lab saves, the trace tool
// reads back frame for frame.
#include "lib/keys/key_script_writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

// Checks that key scripts survive being saved and read back. Keys given frame by frame are packed
// into runs, written as text and parsed again, and FramesOf spreads each run over its count, so
// the comparison is by frame and not by how the runs were split. The second test pins the exact
// text.
std::vector<uint32_t> FramesOf(const KeyScript& script) {
    std::vector<uint32_t> frames;
    for (const ScriptRun& run : script.runs) {
        frames.insert(frames.end(), size_t(run.count), run.keys);
    }
    return frames;
}

TEST(KeyScriptWriter, ParsingWhatWasWrittenGivesTheSameKeysEveryFrame) {
    const std::vector<std::vector<uint32_t>> cases = {
        {},
        {0},
        {FRAME_KEYS_ALL},
        {0, 0, 0, FRAME_KEY_X, FRAME_KEY_X, 0},
        {FRAME_KEY_H | FRAME_KEY_LEFT, FRAME_KEY_L, FRAME_KEY_RIGHT | FRAME_KEY_X, FRAME_KEY_K,
         FRAME_KEY_UP, FRAME_KEY_J | FRAME_KEY_DOWN, 0},
    };
    for (const std::vector<uint32_t>& keys : cases) {
        const std::string text = WriteKeyScript(KeyScriptFromFrames(keys), "a comment");
        std::istringstream in(text);
        KeyScript parsed;
        std::string error;
        ASSERT_TRUE(ParseKeyScript(in, parsed, error)) << error << "\n" << text;
        EXPECT_EQ(FramesOf(parsed), keys) << text;
        // The parsed script carries its own frame total besides the runs, so it is checked
        // separately; the empty case expects 0.
        EXPECT_EQ(parsed.frames, int64_t(keys.size()));
    }
}

TEST(KeyScriptWriter, ARunOfTheSameKeysIsOneLineWithItsCount) {
    std::vector<uint32_t> keys(300, 0);
    keys.insert(keys.end(), 12, FRAME_KEY_X | FRAME_KEY_RIGHT);
    keys.push_back(FRAME_KEY_LEFT);
    // A count is written even when it is 1, and an empty comment adds no line.
    EXPECT_EQ(WriteKeyScript(KeyScriptFromFrames(keys), ""), "300 -\n12 X RIGHT\n1 LEFT\n");
}

}  // namespace
