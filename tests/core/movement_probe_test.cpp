// The movement probe against its recorded hashes: 200,000 frames of seeded
// random keys, some changing between two polls of one frame, with 6,239 of
// them composed. The hashes were recorded from the core before its rules
// were moved apart from the drawing; any change to a key poll, its order,
// the record, a landing sound or a single pixel changes at least one.
#include "tests/core/movement_probe.h"

#include <gtest/gtest.h>

#include "app/frame_sequence.h"
#include "gfx/display.h"
#include "player/game.h"

namespace {

struct CoreRig {
    Game game;
    Display display;
    CoreRig() {
        LoadTextures(display);
        CreateSpriteBatch(display);
    }
    void Step() { UpdatePlayer(game); }
    const uint32_t* Draw() {
        RenderFrame(game, display);
        return display.spriteBatch->backBuffer.data();
    }
};

TEST(MovementProbe, PollsMovesSoundsAndDrawsAsRecorded) {
    CoreRig rig;
    const ProbeHashes got = RunProbe(rig, 200000, 33);
    // What the run covered: runs, jumps, landings, and climbs up to y 25.
    EXPECT_EQ(got.pollCount, 1223547);
    EXPECT_EQ(got.drawnFrames, 6239);
    EXPECT_EQ(got.landingSounds, 6502);
    EXPECT_EQ(got.lowestY, 25.0f);
    EXPECT_EQ(got.polls, 0xaacd0532ac7bbfd5ull) << "a key poll, its order or its answer";
    EXPECT_EQ(got.records, 0x4cadea07a85f7ce2ull) << "the record after a frame";
    EXPECT_EQ(got.sounds, 0x50e432697165dc65ull) << "a frame's landing sounds";
    EXPECT_EQ(got.buffers, 0x302c4c1dd8fb0816ull) << "a composed back buffer";
}

}  // namespace
