// Sound: the embedded landing sound, its restart rule, the looping music and
// the failure paths. Each test picks its own SDL audio driver before
// InitSoundLibrary and closes the device again when it ends, so the tests
// pass alike one per process (CTest) and all in one run of the binary. With
// the disk driver the mixer's output lands in a file (44100 Hz, 16-bit,
// stereo) that the test reads back.
#include "sound/sound.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "game/res/resources.h"
#include "platform/platform.h"
#include "tools/wave_header.h"

namespace {

namespace fs = std::filesystem;

constexpr int TEST_CHANNELS = 2;
constexpr size_t TEST_BUFFER_SAMPLES = size_t(AUDIO_BUFFER_FRAMES) * TEST_CHANNELS;

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> bytes(in ? size_t(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

uint32_t U32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// A 16-bit mono 44100 Hz WAVE file.
std::vector<uint8_t> MonoWave(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes = PcmWaveHeader(1, AUDIO_RATE, 16, uint32_t(samples.size() * 2));
    for (int16_t s : samples) {
        bytes.push_back(uint8_t(s));
        bytes.push_back(uint8_t(uint16_t(s) >> 8));
    }
    return bytes;
}

std::vector<int16_t> MonoWaveSamples(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> samples;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) samples.push_back(int16_t(U16(&bytes[i])));
    return samples;
}

// The left channel of frames [from, from + count) of a disk-driver output file.
std::vector<int16_t> ReadLeft(const fs::path& path, size_t from, size_t count) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(std::streamoff(from * TEST_CHANNELS * 2));
    std::vector<int16_t> stereo(count * TEST_CHANNELS);
    in.read(reinterpret_cast<char*>(stereo.data()), std::streamsize(stereo.size() * 2));
    stereo.resize(size_t(in.gcount()) / 2);
    std::vector<int16_t> left(stereo.size() / TEST_CHANNELS);
    for (size_t i = 0; i < left.size(); ++i) left[i] = stereo[TEST_CHANNELS * i];
    return left;
}

size_t FirstNonSilent(const std::vector<int16_t>& out, size_t from = 0) {
    while (from < out.size() && out[from] == 0) ++from;
    return from;
}

// Sound starts on a device-buffer boundary; the first audible sample may lag
// it by a few samples of fade-in.
size_t BufferStart(size_t sample) {
    return sample / TEST_BUFFER_SAMPLES * TEST_BUFFER_SAMPLES;
}

// One past the last sample of the sound starting at from: where a stretch of
// silence longer than any zero crossing begins.
size_t EndOfSound(const std::vector<int16_t>& out, size_t from) {
    size_t end = from;
    for (size_t i = from; i < out.size() && i < end + 256; ++i) {
        if (out[i] != 0)
            end = i + 1;
    }
    return end;
}

int MaxAbs(const std::vector<int16_t>& v, size_t from, size_t to) {
    int peak = 0;
    for (size_t i = from; i < std::min(to, v.size()); ++i)
        peak = std::max(peak, std::abs(int(v[i])));
    return peak;
}

// A fresh folder to work in and, with the disk driver, the mixer's output.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kestrel-sound-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        outPath = dir / "mixed.raw";
        fs::create_directory(dir / "cwd");
        fs::create_directory(dir / "fallback");
        unsetenv("SDL_DISKAUDIODELAY");
    }
    void TearDown() override {
        CloseSoundLibrary();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // realTime false lets the disk driver mix as fast as it can.
    void OpenDiskAudio(bool realTime = true) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", outPath.c_str(), 1);
        if (!realTime) {
            setenv("SDL_DISKAUDIODELAY", "0", 1);
        }
        ASSERT_EQ(InitSoundLibrary(), 0);
    }

    // Interleaved stereo samples mixed so far.
    std::vector<int16_t> Mixed() const {
        const std::vector<uint8_t> bytes = ReadFile(outPath);
        std::vector<int16_t> out(bytes.size() / 2);
        if (!out.empty()) {
            std::memcpy(out.data(), bytes.data(), out.size() * 2);
        }
        return out;
    }

    // The disk driver paces itself like a sound card but falls behind on a
    // busy machine: waits until the output holds at least this many seconds.
    std::vector<int16_t> MixedFor(double seconds) const {
        const size_t wanted = size_t(seconds * AUDIO_RATE) * TEST_CHANNELS;
        std::vector<int16_t> out = Mixed();
        for (int tries = 0; tries < 250 && out.size() < wanted; ++tries) {
            SleepMs(20);
            out = Mixed();
        }
        return out;
    }

    fs::path dir, outPath;
};

// ---------------------------------------------------------------------------
// The embedded landing sound
// ---------------------------------------------------------------------------

TEST(LandingSoundResource, IsThePcmWaveFileOfTheHeaderTable) {
    const ResourceData wave = FindEmbeddedResource("WAVE", "#1");
    ASSERT_NE(wave.data, nullptr);
    ASSERT_EQ(wave.size, 5468u);
    const uint8_t* p = wave.data;
    struct Field {
        size_t offset;
        int size;  // 0: four characters
        const char* text;
        uint32_t value;
    };
    const Field fields[] = {
        {0, 0, "RIFF", 0},      {4, 4, nullptr, 5460},   {8, 0, "WAVE", 0},
        {12, 0, "fmt ", 0},     {16, 4, nullptr, 16},    {20, 2, nullptr, 1},
        {22, 2, nullptr, 2},    {24, 4, nullptr, 22050}, {28, 4, nullptr, 44100},
        {32, 2, nullptr, 2},    {34, 2, nullptr, 8},     {36, 0, "data", 0},
        {40, 4, nullptr, 5424},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.offset);
        if (f.size == 0) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + f.offset), 4), f.text);
        } else if (f.size == 2) {
            EXPECT_EQ(U16(p + f.offset), f.value);
        } else {
            EXPECT_EQ(U32(p + f.offset), f.value);
        }
    }
    // Audible, and it ends on exact silence so that the end does not click.
    const uint8_t* samples = p + 44;
    const auto [lo, hi] = std::minmax_element(samples, samples + 5424);
    EXPECT_GT(*hi - *lo, 100);
    for (int i = 5424 - 8; i < 5424; ++i) EXPECT_EQ(samples[i], 128) << i;
}

// ---------------------------------------------------------------------------
// Playing the landing sound
// ---------------------------------------------------------------------------

TEST_F(SoundTest, LandingPlaysTheSoundOnceAndThenFallsSilent) {
    OpenDiskAudio();
    ASSERT_GE(LoadLandingSound(), 0);
    EXPECT_EQ(landingSound, 0);
    const size_t before = MixedFor(0.06).size();
    PlayLandingSoundSeam(nullptr);
    const std::vector<int16_t> out = MixedFor(double(before) / TEST_CHANNELS / AUDIO_RATE + 0.35);
    ASSERT_GT(before, TEST_BUFFER_SAMPLES);
    EXPECT_EQ(MaxAbs(out, 0, before), 0) << "sound before the landing";
    const size_t start = FirstNonSilent(out);
    ASSERT_LT(start, out.size()) << "nothing was heard";
    EXPECT_GT(MaxAbs(out, start, start + 4410), 8000);
    // 2712 frames at 22050 Hz: about 123 ms, then silence again.
    const size_t last = EndOfSound(out, start);
    ASSERT_LT(last + 256, out.size()) << "still sounding 350 ms later";
    EXPECT_EQ(MaxAbs(out, last, out.size()), 0);
    const double heardMs = double(last - start) / TEST_CHANNELS * 1000.0 / AUDIO_RATE;
    EXPECT_NEAR(heardMs, 123.0, 5.0);
    RecordProperty("heardMs", std::to_string(heardMs));
}

TEST_F(SoundTest, SecondLandingRestartsTheSoundInsteadOfMixing) {
    OpenDiskAudio();
    ASSERT_GE(LoadLandingSound(), 0);
    // A single playback first, as the reference.
    PlaySoundFromStart(landingSound);
    SleepMs(300);
    PlaySoundFromStart(landingSound);
    SleepMs(40);
    PlaySoundFromStart(landingSound);
    const std::vector<int16_t> out = MixedFor(0.75);

    const size_t refStart = BufferStart(FirstNonSilent(out));
    ASSERT_LT(refStart, out.size());
    const size_t refEnd = EndOfSound(out, refStart);
    const std::vector<int16_t> ref(out.begin() + refStart, out.begin() + refEnd);
    ASSERT_GT(ref.size(), 10000u);

    const size_t secondStart = BufferStart(FirstNonSilent(out, refEnd));
    ASSERT_LT(secondStart + ref.size(), out.size());
    // The second start plays the reference until the restart...
    size_t mismatch = secondStart;
    while (mismatch < out.size() && mismatch - secondStart < ref.size() &&
           out[mismatch] == ref[mismatch - secondStart]) {
        ++mismatch;
    }
    const size_t restart = BufferStart(mismatch);
    ASSERT_GT(restart, secondStart) << "the restart came before the sound was heard";
    ASSERT_LT(restart - secondStart, ref.size()) << "the sound ended before the restart";
    // ...and from the restart on, the sound again from its first sample, alone.
    for (size_t i = 0; i < ref.size(); ++i) {
        ASSERT_EQ(out[restart + i], ref[i]) << "sample " << i << " after the restart";
    }
    EXPECT_EQ(MaxAbs(out, restart + ref.size(), out.size()), 0);
    EXPECT_LE(MaxAbs(out, secondStart, out.size()), MaxAbs(ref, 0, ref.size()));
    RecordProperty("restartAfterMs", std::to_string(double(restart - secondStart) / TEST_CHANNELS *
                                                    1000 / AUDIO_RATE));
    RecordProperty("peak", MaxAbs(ref, 0, ref.size()));
}

TEST_F(SoundTest, UnknownHandlesPlayNothing) {
    OpenDiskAudio();
    ASSERT_GE(LoadLandingSound(), 0);
    for (int32_t handle : {-1, 1, 7, 1000}) PlaySoundFromStart(handle);
    const std::vector<int16_t> out = MixedFor(0.2);
    ASSERT_GT(out.size(), TEST_BUFFER_SAMPLES * 4);
    EXPECT_EQ(MaxAbs(out, 0, out.size()), 0);
}

// ---------------------------------------------------------------------------
// Music
// ---------------------------------------------------------------------------

// A quarter-second file found in the fallback folder plays again and again,
// every repetition sample for sample the file, without a gap.
TEST_F(SoundTest, MusicFromTheFallbackFolderLoopsWithoutAGap) {
    std::vector<int16_t> song(AUDIO_RATE / 4);
    for (size_t i = 0; i < song.size(); ++i) {
        song[i] = int16_t(std::lround(6000.0 * std::sin(2.0 * M_PI * 440.0 * i / AUDIO_RATE + 1.0) +
                                      3000.0 * std::sin(2.0 * M_PI * 3.0 * i / song.size())));
    }
    WriteFile(dir / "fallback" / "loop.wav", MonoWave(song));
    ASSERT_EQ(chdir((dir / "cwd").c_str()), 0);
    OpenDiskAudio();
    PlayMusicLooped("loop.wav", (dir / "fallback").c_str());
    const std::vector<int16_t> out = MixedFor(1.0);
    const size_t start = BufferStart(FirstNonSilent(out));
    const size_t period = song.size() * TEST_CHANNELS;
    ASSERT_GE(out.size(), start + 3 * period) << "music did not keep playing past its end";
    // The mixer's mono-to-stereo step goes through float and may round by one.
    for (size_t i = 0; i < 3 * period; ++i) {
        ASSERT_NEAR(out[start + i], song[i / TEST_CHANNELS % song.size()], 2)
            << "pass " << i / period << ", frame " << i % period / TEST_CHANNELS;
    }
}

// The committed bgm.mp3 through SDL_mixer's real MP3 decoder: lame's encoder
// delay and padding must be trimmed, so that the file plays in step with its
// source and repeats exactly one song length later, with no gap and no
// step at the seam.
TEST_F(SoundTest, CommittedMusicLoopsSeamlesslyThroughTheMp3Decoder) {
    const fs::path generator = fs::path(KESTREL_BUILD_DIR) / "kestrel-bgmgen";
    const fs::path source = dir / "source.wav";
    ASSERT_EQ(std::system((generator.string() + " " + source.string() + " >/dev/null").c_str()), 0);
    const std::vector<int16_t> song = MonoWaveSamples(ReadFile(source));
    const size_t n = song.size();
    ASSERT_GT(n, size_t(AUDIO_RATE) * 30);

    ASSERT_EQ(chdir((dir / "cwd").c_str()), 0);
    OpenDiskAudio(false);
    PlayMusicLooped("bgm.mp3", KESTREL_SOURCE_DIR "/game/res");
    // Mixes as fast as it can, some 150 times real time: only the size of
    // the output is watched, and only the frames needed are read.
    auto framesMixed = [&] {
        std::error_code ignored;
        return size_t(fs::file_size(outPath, ignored)) / (TEST_CHANNELS * 2);
    };
    const size_t none = size_t(-1);
    size_t first = none, scanned = 0;
    for (int tries = 0; tries < 1000; ++tries) {
        const size_t frames = framesMixed();
        if (first == none && frames > scanned) {
            const std::vector<int16_t> part = ReadLeft(outPath, scanned, frames - scanned);
            const size_t found = FirstNonSilent(part);
            first = found < part.size() ? scanned + found : none;
            scanned += part.size();
        }
        if (first != none && frames > first + 2 * n + AUDIO_RATE)
            break;
        ASSERT_LT(frames, size_t(AUDIO_RATE) * 600) << "no music after ten minutes of output";
        SleepMs(10);
    }
    ASSERT_NE(first, none) << "no music";
    const size_t base = first / AUDIO_BUFFER_FRAMES * AUDIO_BUFFER_FRAMES;
    const std::vector<int16_t> out = ReadLeft(outPath, base, 2 * n + AUDIO_RATE);
    ASSERT_EQ(out.size(), 2 * n + AUDIO_RATE) << "music did not play two passes";

    // Where the source lines up best with the output, near a given frame.
    auto align = [&](size_t around) {
        size_t best = around;
        double bestError = 1e300;
        for (size_t o = around > 2000 ? around - 2000 : 0; o < around + 2000; ++o) {
            double error = 0;
            for (size_t i = 0; i < size_t(AUDIO_RATE) / 2; i += 5) {
                const double d = double(out[o + i]) - song[i];
                error += d * d;
            }
            if (error < bestError)
                bestError = error, best = o;
        }
        return best;
    };
    const size_t pass1 = align(first - base);
    const size_t pass2 = align(pass1 + n);
    EXPECT_EQ(pass1, 0u) << "the song starts " << pass1 << " frames into the output";
    EXPECT_EQ(pass2 - pass1, n) << "a gap or overlap at the loop point";

    // 50 ms either side of the seam: the coding error stays small, nothing
    // drops out, and the step across the seam is no larger than the source's.
    const size_t seam = pass1 + n;
    const size_t w = AUDIO_RATE / 20;
    int error = 0;
    size_t zeros = 0, longestZeros = 0;
    for (size_t i = seam - w; i < seam + w; ++i) {
        error = std::max(error, std::abs(out[i] - song[(i - pass1) % n]));
        zeros = out[i] == 0 ? zeros + 1 : 0;
        longestZeros = std::max(longestZeros, zeros);
    }
    EXPECT_LT(error, 3300) << "more than 10% of full scale off its source";
    EXPECT_LT(longestZeros, 8u);
    const int playedStep = std::abs(out[seam] - out[seam - 1]);
    const int sourceStep = std::abs(song[0] - song[n - 1]);
    EXPECT_LT(playedStep, sourceStep + 1000);
    RecordProperty("loopFrames", std::to_string(pass2 - pass1));
    RecordProperty("seamError", error);
    RecordProperty("seamStep", playedStep);
    RecordProperty("sourceStep", sourceStep);
}

// A music file that cannot be played means silence: nothing crashes and
// nothing is printed, and a landing sound still plays.
struct BrokenMusicCase {
    const char* name;
    bool inFallback;  // else in the current folder
    int bytes;        // -1: no file at all; 0: empty
    bool randomTail;  // after the first bytes of the real file, random bytes
    bool random;      // random bytes only
};

void PrintTo(const BrokenMusicCase& c, std::ostream* os) {
    *os << c.name;
}

class BrokenMusicTest : public SoundTest, public ::testing::WithParamInterface<BrokenMusicCase> {};

TEST_P(BrokenMusicTest, OnlySilencesTheMusic) {
    const BrokenMusicCase& c = GetParam();
    const std::vector<uint8_t> real = ReadFile(KESTREL_SOURCE_DIR "/game/res/bgm.mp3");
    ASSERT_GT(real.size(), 100000u);
    std::vector<uint8_t> bytes;
    uint32_t seed = 12345;
    auto random = [&] { return uint8_t((seed = seed * 1103515245u + 12345u) >> 16); };
    if (c.random) {
        for (int i = 0; i < c.bytes; ++i) bytes.push_back(random());
    } else if (c.bytes > 0) {
        bytes.assign(real.begin(), real.begin() + c.bytes);
        if (c.randomTail) {
            for (int i = 0; i < 40000; ++i) bytes.push_back(random());
        }
    }
    if (c.bytes >= 0) {
        WriteFile(dir / (c.inFallback ? "fallback" : "cwd") / "bgm.mp3", bytes);
    }
    ASSERT_EQ(chdir((dir / "cwd").c_str()), 0);
    OpenDiskAudio();
    ASSERT_GE(LoadLandingSound(), 0);

    testing::internal::CaptureStderr();
    PlayMusicLooped("bgm.mp3", (dir / "fallback").c_str());
    const std::vector<int16_t> silent = MixedFor(0.25);
    PlaySoundFromStart(landingSound);
    // A busy machine may have mixed well past 0.25 s already: wait for a
    // further 0.2 s after what was seen, time for the sound to be heard.
    const double seenSeconds = double(silent.size()) / TEST_CHANNELS / AUDIO_RATE;
    const std::vector<int16_t> heard = MixedFor(seenSeconds + 0.2);
    const std::string printed = testing::internal::GetCapturedStderr();

    ASSERT_GT(silent.size(), TEST_BUFFER_SAMPLES * 4);
    EXPECT_EQ(MaxAbs(silent, 0, silent.size()), 0) << "something played";
    EXPECT_EQ(printed, "");
    ASSERT_GT(heard.size(), silent.size()) << "no output after the landing sound was started";
    EXPECT_GT(MaxAbs(heard, silent.size(), heard.size()), 8000) << "landing sound lost";
}

INSTANTIATE_TEST_SUITE_P(
    Sound, BrokenMusicTest,
    ::testing::Values(BrokenMusicCase{"Missing", false, -1, false, false},
                      BrokenMusicCase{"Empty", false, 0, false, false},
                      BrokenMusicCase{"EmptyInFallback", true, 0, false, false},
                      BrokenMusicCase{"HeaderOnly", true, 417, false, false},
                      BrokenMusicCase{"RandomBytes", false, 30000, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// No audio device
// ---------------------------------------------------------------------------

TEST(SoundStartUp, FailsWithOneLineNamingTheDriverRemedy) {
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    testing::internal::CaptureStderr();
    const int32_t result = InitSoundLibrary();
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_EQ(printed.back(), '\n');
    EXPECT_NE(printed.find("audio device"), std::string::npos) << printed;
    EXPECT_NE(printed.find("nosuchdriver"), std::string::npos) << "SDL's reason: " << printed;
    EXPECT_NE(printed.find("KESTREL_SOUND=off"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("SDL_"), std::string::npos) << "a variable of our own: " << printed;
    CloseSoundLibrary();
}

// The way out the message names works where no driver does.
TEST(SoundStartUp, SoundOffRunsWhereNoDriverWorks) {
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    setenv("KESTREL_SOUND", "off", 1);
    const int32_t result = InitSoundLibrary();
    unsetenv("KESTREL_SOUND");
    ASSERT_EQ(result, 0);
    EXPECT_GE(LoadLandingSound(), 0);
    PlaySoundFromStart(landingSound);
    CloseSoundLibrary();
    // Once the switch is gone the device is asked for again.
    EXPECT_EQ(InitSoundLibrary(), -1);
    CloseSoundLibrary();
}

TEST(SoundStartUp, DummyDriverRunsWithoutASoundCard) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(InitSoundLibrary(), 0);
    EXPECT_GE(LoadLandingSound(), 0);
    PlaySoundFromStart(landingSound);
    PlayMusicLooped("bgm.mp3", KESTREL_SOURCE_DIR "/game/res");
    CloseSoundLibrary();
}

}  // namespace
