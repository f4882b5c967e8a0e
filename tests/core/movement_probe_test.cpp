// The movement probe against its recorded hashes: 200,000 frames of seeded
// random keys, some changing between two polls of one frame, with 6,239 of
// them composed. The hashes were recorded from the core before its rules
// were moved apart from the drawing; any change to a key poll, its order,
// the record, a landing sound or a single pixel changes at least one.
#include "tests/core/movement_probe.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "game/frame/frame_sequence.h"
#include "game/gfx/display.h"
#include "game/player/game.h"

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

// A float as a literal that reads back as the same float: 25.0f, 25.125f.
std::string FloatLiteral(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", double(value));
    std::string literal = text;
    if (literal.find_first_of(".e") == std::string::npos) {
        literal += ".0";
    }
    return literal + "f";
}

// The hashes as the C++ of PROBE_RECORDED, to be pasted over it.
std::string PasteableHashes(const ProbeHashes& h) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "constexpr ProbeHashes PROBE_RECORDED = {\n"
                  "    .polls = 0x%016" PRIx64
                  "ull,\n"
                  "    .records = 0x%016" PRIx64
                  "ull,\n"
                  "    .sounds = 0x%016" PRIx64
                  "ull,\n"
                  "    .buffers = 0x%016" PRIx64
                  "ull,\n"
                  "    .pollCount = %" PRId64
                  ",\n"
                  "    .drawnFrames = %" PRId64
                  ",\n"
                  "    .landingSounds = %" PRId64
                  ",\n"
                  "    .lowestY = %s,\n"
                  "};\n",
                  h.polls, h.records, h.sounds, h.buffers, h.pollCount, h.drawnFrames,
                  h.landingSounds, FloatLiteral(h.lowestY).c_str());
    return text;
}

TEST(MovementProbe, PollsMovesSoundsAndDrawsAsRecorded) {
    CoreRig rig;
    const ProbeHashes got = RunProbe(rig, PROBE_FRAMES, PROBE_DRAW_EVERY);
    // What the run covered: runs, jumps, landings, and climbs up to y 25.
    EXPECT_EQ(got.pollCount, PROBE_RECORDED.pollCount);
    EXPECT_EQ(got.drawnFrames, PROBE_RECORDED.drawnFrames);
    EXPECT_EQ(got.landingSounds, PROBE_RECORDED.landingSounds);
    EXPECT_EQ(got.lowestY, PROBE_RECORDED.lowestY);
    EXPECT_EQ(got.polls, PROBE_RECORDED.polls) << "a key poll, its order or its answer";
    EXPECT_EQ(got.records, PROBE_RECORDED.records) << "the record after a frame";
    EXPECT_EQ(got.sounds, PROBE_RECORDED.sounds) << "a frame's landing sounds";
    EXPECT_EQ(got.buffers, PROBE_RECORDED.buffers) << "a composed back buffer";
    if (!(got == PROBE_RECORDED)) {
        ADD_FAILURE() << "If the change is meant, paste this over PROBE_RECORDED in "
                         "tests/core/movement_probe.h:\n"
                      << PasteableHashes(got);
    }
}

// The printed block reads back as the values it was printed from, so a
// paste records exactly what the run gave.
TEST(MovementProbe, PrintedHashesAreTheCodeOfTheValues) {
    const ProbeHashes sample = {.polls = 0x0123456789abcdefull,
                                .records = 0xfedcba9876543210ull,
                                .sounds = 0x1ull,
                                .buffers = 0x8000000000000000ull,
                                .pollCount = 1223547,
                                .drawnFrames = 0,
                                .landingSounds = 6502,
                                .lowestY = 25.125f};
    EXPECT_EQ(FloatLiteral(25.0f), "25.0f");
    EXPECT_EQ(FloatLiteral(-0.1f), "-0.100000001f");
    EXPECT_EQ(PasteableHashes(sample),
              "constexpr ProbeHashes PROBE_RECORDED = {\n"
              "    .polls = 0x0123456789abcdefull,\n"
              "    .records = 0xfedcba9876543210ull,\n"
              "    .sounds = 0x0000000000000001ull,\n"
              "    .buffers = 0x8000000000000000ull,\n"
              "    .pollCount = 1223547,\n"
              "    .drawnFrames = 0,\n"
              "    .landingSounds = 6502,\n"
              "    .lowestY = 25.125f,\n"
              "};\n");
}

}  // namespace
