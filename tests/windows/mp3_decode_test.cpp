// The Windows backend's MP3 decoding through ACM, under Wine: the layout
// read from the first frames, the span kept of the decoder's output, and
// the music itself against libmpg123's gapless decoding of the same file.
#include "platform/win32/mp3_decode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[65536];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
            bytes.insert(bytes.end(), buffer, buffer + got);
        }
        std::fclose(file);
    }
    return bytes;
}

// MPEG-1 layer III, 96 kbit/s, 44100 Hz, mono: 313-byte frames.
constexpr int FRAME_BYTES = 313;
const uint8_t FRAME_HEADER[] = {0xFF, 0xFB, 0x70, 0xC4};

std::vector<uint8_t> Frame() {
    std::vector<uint8_t> frame(FRAME_BYTES, 0);
    std::copy(std::begin(FRAME_HEADER), std::end(FRAME_HEADER), frame.begin());
    return frame;
}

// The Info frame LAME writes: frame count, and delay and padding in its
// LAME header when lame is true.
std::vector<uint8_t> InfoFrame(uint32_t frames, bool lame, int delay, int padding) {
    std::vector<uint8_t> frame = Frame();
    const size_t at = 4 + 17;  // after the mono side information
    const uint8_t tag[] = {'I',
                           'n',
                           'f',
                           'o',
                           0,
                           0,
                           0,
                           0x0F,
                           uint8_t(frames >> 24),
                           uint8_t(frames >> 16),
                           uint8_t(frames >> 8),
                           uint8_t(frames)};
    std::copy(std::begin(tag), std::end(tag), frame.begin() + at);
    // Then bytes (4), the table of contents (100) and the quality (4).
    const size_t lameAt = at + 12 + 4 + 100 + 4;
    if (lame) {
        const char version[] = "LAME3.100";
        std::copy(version, version + 9, frame.begin() + lameAt);
        frame[lameAt + 21] = uint8_t(delay >> 4);
        frame[lameAt + 22] = uint8_t((delay & 0x0F) << 4 | padding >> 8);
        frame[lameAt + 23] = uint8_t(padding);
    }
    return frame;
}

struct LayoutCase {
    const char* name;
    bool id3v2;  // a 20-byte ID3v2 tag in front
    int info;    // 0: no Info frame, 1: Info only, 2: Info with LAME header
    bool id3v1;  // a 128-byte ID3v1 tag at the end
    size_t firstFrame;
    bool gapless;
};

class Mp3LayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(Mp3LayoutTest, FindsTheAudioAndTheEncoderDelay) {
    const LayoutCase& c = GetParam();
    std::vector<uint8_t> file;
    if (c.id3v2) {
        const uint8_t tag[10] = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 10};
        file.insert(file.end(), tag, tag + 10);
        file.insert(file.end(), 10, 0);
    }
    if (c.info != 0) {
        const std::vector<uint8_t> info = InfoFrame(3, c.info == 2, 576, 1000);
        file.insert(file.end(), info.begin(), info.end());
    }
    for (int i = 0; i < 3; ++i) {
        const std::vector<uint8_t> frame = Frame();
        file.insert(file.end(), frame.begin(), frame.end());
    }
    const size_t audioEnd = file.size();
    if (c.id3v1) {
        file.insert(file.end(), {'T', 'A', 'G'});
        file.insert(file.end(), 125, 0);
    }
    Mp3Layout layout;
    ASSERT_TRUE(ReadMp3Layout(file.data(), file.size(), &layout));
    EXPECT_EQ(layout.firstFrame, c.firstFrame);
    EXPECT_EQ(layout.audioEnd, audioEnd);
    EXPECT_EQ(layout.rate, 44100);
    EXPECT_EQ(layout.channels, 1);
    EXPECT_EQ(layout.bitrate, 96000);
    EXPECT_EQ(layout.samplesPerFrame, 1152);
    EXPECT_EQ(layout.gapless, c.gapless);
    if (c.gapless) {
        EXPECT_EQ(layout.frames, 3);
        EXPECT_EQ(layout.encoderDelay, 576);
        EXPECT_EQ(layout.encoderPadding, 1000);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, Mp3LayoutTest,
    testing::Values(LayoutCase{"Plain", false, 0, false, 0, false},
                    LayoutCase{"InfoWithoutLame", false, 1, false, FRAME_BYTES, false},
                    LayoutCase{"Lame", false, 2, false, FRAME_BYTES, true},
                    LayoutCase{"Id3Tags", true, 2, true, 20 + FRAME_BYTES, true}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(Mp3Layout, NoFrameIsNoMp3) {
    const std::vector<uint8_t> text(1000, 'x');
    Mp3Layout layout;
    EXPECT_FALSE(ReadMp3Layout(text.data(), text.size(), &layout));
    // A lone sync pattern followed by something that is no frame.
    std::vector<uint8_t> stray = text;
    std::copy(std::begin(FRAME_HEADER), std::end(FRAME_HEADER), stray.begin() + 100);
    EXPECT_FALSE(ReadMp3Layout(stray.data(), stray.size(), &layout));
}

TEST(Mp3MusicSpan, CutsTheDelaysAndThePadding) {
    Mp3Layout lame;
    lame.gapless = true;
    lame.frames = 3;
    lame.samplesPerFrame = 1152;
    lame.encoderDelay = 576;
    lame.encoderPadding = 1000;
    struct Case {
        const Mp3Layout layout;
        int64_t decoded, first, count;
    };
    for (const Case& c : {
             // The decoder's 529 and the encoder's 576 go at the start; the
             // music is 3 * 1152 - 576 - 1000 sample frames.
             Case{lame, 3 * 1152, 576 + MP3_DECODER_DELAY, 3 * 1152 - 576 - 1000},
             // A decoder that gave less than the file promises: what there is.
             Case{lame, 2000, 576 + MP3_DECODER_DELAY, 2000 - 576 - MP3_DECODER_DELAY},
             Case{lame, 100, 100, 0},
             // Nothing to cut by: all of it.
             Case{Mp3Layout{}, 5000, 0, 5000},
         }) {
        int64_t first = -1;
        int64_t count = -1;
        Mp3MusicSpan(c.layout, c.decoded, &first, &count);
        EXPECT_EQ(first, c.first) << c.decoded;
        EXPECT_EQ(count, c.count) << c.decoded;
    }
}

// The game's music through the system's codec: exactly the samples of the
// gapless decoding, none missing, none added, so its loop has no gap.
TEST(Mp3Decode, TheMusicIsTheGaplessDecodingSampleForSample) {
    const std::vector<uint8_t> file = ReadBytes(KESTREL_SOURCE_DIR "/game/res/bgm.mp3");
    const std::vector<uint8_t> reference = ReadBytes(KESTREL_MP3_REFERENCE);
    ASSERT_FALSE(file.empty());
    ASSERT_FALSE(reference.empty());
    Mp3Layout layout;
    std::vector<int16_t> pcm;
    std::string error;
    ASSERT_TRUE(DecodeMp3(file.data(), file.size(), &layout, &pcm, &error)) << error;
    EXPECT_TRUE(layout.gapless);
    ASSERT_EQ(pcm.size() * 2, reference.size());
    // Two decoders round differently, by a few steps at most.
    const auto* expected = reinterpret_cast<const int16_t*>(reference.data());
    int worst = 0;
    size_t worstAt = 0;
    for (size_t i = 0; i < pcm.size(); ++i) {
        const int off = std::abs(int(pcm[i]) - int(expected[i]));
        if (off > worst) {
            worst = off;
            worstAt = i;
        }
    }
    EXPECT_LE(worst, 8) << "at sample " << worstAt;
}

TEST(Mp3Decode, NotAnMp3IsAReason) {
    const std::vector<uint8_t> text(4096, 'x');
    Mp3Layout layout;
    std::vector<int16_t> pcm;
    std::string error;
    EXPECT_FALSE(DecodeMp3(text.data(), text.size(), &layout, &pcm, &error));
    EXPECT_EQ(error, "no MP3 frames");
    EXPECT_TRUE(pcm.empty());
}

}  // namespace
