// Music files as users have them: cut, damaged, glued together, tagged
// without an Info frame, or not files at all. Whatever the file, the decoder
// prints nothing, what decodes plays and loops, and a name that is not a
// regular file never holds up the start. SDL's disk driver writes the
// mixer's output to a file, in real time, and the test reads it back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "sound/sound.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t FRAME_BYTES = 4;  // 16-bit stereo

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

const std::vector<uint8_t>& CommittedMusic() {
    static const std::vector<uint8_t> bytes = ReadBytes(KESTREL_SOURCE_DIR "/game/res/bgm.mp3");
    return bytes;
}

// The length of the MPEG-1 layer III frame whose header starts at p.
size_t Mp3FrameLength(const uint8_t* p) {
    static const int kbits[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                  112, 128, 160, 192, 224, 256, 320, 0};
    static const int rates[4] = {44100, 48000, 32000, 0};
    return size_t(144000 * kbits[p[2] >> 4] / rates[(p[2] >> 2) & 3] + ((p[2] >> 1) & 1));
}

// The committed file without its first frame, which holds the encoder's
// Info tag, behind an ID3v2 tag of tagBytes in all (header and padding).
std::vector<uint8_t> UntaggedBehindId3(size_t tagBytes) {
    const std::vector<uint8_t>& real = CommittedMusic();
    const size_t body = tagBytes - 10;
    std::vector<uint8_t> bytes = {'I',
                                  'D',
                                  '3',
                                  4,
                                  0,
                                  0,
                                  uint8_t(body >> 21 & 0x7F),
                                  uint8_t(body >> 14 & 0x7F),
                                  uint8_t(body >> 7 & 0x7F),
                                  uint8_t(body & 0x7F)};
    bytes.resize(tagBytes, 0);
    bytes.insert(bytes.end(), real.begin() + long(Mp3FrameLength(real.data())), real.end());
    return bytes;
}

std::vector<uint8_t> CutThenRandom(size_t kept, size_t randomBytes) {
    const std::vector<uint8_t>& real = CommittedMusic();
    std::vector<uint8_t> bytes(real.begin(), real.begin() + long(kept));
    uint32_t seed = 12345;
    for (size_t i = 0; i < randomBytes; ++i) {
        bytes.push_back(uint8_t((seed = seed * 1103515245u + 12345u) >> 16));
    }
    return bytes;
}

std::vector<uint8_t> Twice() {
    std::vector<uint8_t> bytes = CommittedMusic();
    bytes.insert(bytes.end(), CommittedMusic().begin(), CommittedMusic().end());
    return bytes;
}

size_t FirstSound(const std::vector<int16_t>& out) {
    size_t i = 0;
    while (i < out.size() && out[i] == 0) ++i;
    return i;
}

int Loudest(const std::vector<int16_t>& out, size_t from, size_t to) {
    int loudest = 0;
    for (size_t i = from; i < std::min(to, out.size()); ++i) {
        loudest = std::max(loudest, std::abs(int(out[i])));
    }
    return loudest;
}

class MusicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kestrel-music-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::create_directory(dir / "cwd");
        fs::create_directory(dir / "fallback");
        ASSERT_EQ(chdir((dir / "cwd").c_str()), 0);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (dir / "mixed.raw").c_str(), 1);
        ASSERT_EQ(InitSoundLibrary(), 0);
    }
    void TearDown() override {
        CloseSoundLibrary();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Starts bgm.mp3 as the game does and waits for the loader, with a
    // guard against one that never returns. Captures stderr until
    // StopCapture.
    bool StartMusic() {
        testing::internal::CaptureStderr();
        PlayMusicLooped("bgm.mp3", (dir / "fallback").c_str());
        auto loaded = std::async(std::launch::async, WaitForMusic);
        if (loaded.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            std::printf("FAIL: the music loader did not return\n");
            std::_Exit(1);  // the stuck loader would hold the process
        }
        return loaded.get();
    }

    // The left channel of the first `seconds` of the output, once the
    // output holds that much; only that much is read, however far the
    // driver has gone on since.
    std::vector<int16_t> MixedFor(double seconds) {
        const fs::path out = dir / "mixed.raw";
        const uintmax_t wanted = uintmax_t(seconds * AUDIO_RATE) * FRAME_BYTES;
        auto mixed = [&] { return uintmax_t(MixedFrames()) * FRAME_BYTES; };
        // The driver paces itself like a sound card; a busy machine slows
        // it, so this waits for the output rather than for the clock.
        for (int tries = 0; tries < 3000 && mixed() < wanted; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::vector<uint8_t> bytes(size_t(std::min(wanted, mixed())));
        std::ifstream in(out, std::ios::binary);
        in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
        std::vector<int16_t> left;
        for (size_t i = 0; i + 1 < size_t(in.gcount()); i += FRAME_BYTES) {
            left.push_back(int16_t(bytes[i] | bytes[i + 1] << 8));
        }
        return left;
    }

    size_t MixedFrames() const {
        std::error_code missing;
        const uintmax_t size = fs::file_size(dir / "mixed.raw", missing);
        return missing ? 0 : size_t(size / FRAME_BYTES);
    }

    // Once the loader is done the music is in the very next buffers.
    size_t PlaysSoonAfter() const { return MixedFrames() + 4 * size_t(AUDIO_BUFFER_FRAMES); }

    std::string StopCapture() { return testing::internal::GetCapturedStderr(); }

    fs::path dir;
};

struct PlayableCase {
    const char* name;
    std::vector<uint8_t> (*bytes)();
};

void PrintTo(const PlayableCase& c, std::ostream* os) {
    *os << c.name;
}

class PlayableMusicTest : public MusicFileTest,
                          public ::testing::WithParamInterface<PlayableCase> {};

// Each of these plays and is still heard a second after it started (a cut
// file by then on its second pass), and nothing reaches stderr.
TEST_P(PlayableMusicTest, PlaysLoopsAndPrintsNothing) {
    WriteBytes(dir / "cwd" / "bgm.mp3", GetParam().bytes());
    EXPECT_TRUE(StartMusic());
    const size_t soon = PlaysSoonAfter();
    const std::vector<int16_t> out = MixedFor(double(soon) / AUDIO_RATE + 1.5);
    const size_t onset = FirstSound(out);
    EXPECT_EQ(StopCapture(), "");
    ASSERT_LE(onset, soon) << "the music did not start once loaded";
    EXPECT_GT(Loudest(out, onset + AUDIO_RATE, onset + 3 * AUDIO_RATE / 2), 1000)
        << "silent a second after the start";
}

INSTANTIATE_TEST_SUITE_P(
    Music, PlayableMusicTest,
    ::testing::Values(
        // 6000 bytes: half a second at 96 kbit/s.
        PlayableCase{"Truncated", [] { return CutThenRandom(6000, 0); }},
        PlayableCase{"DamagedAfterTheStart", [] { return CutThenRandom(3000, 40000); }},
        // The Info tag promises half the length found.
        PlayableCase{"TwiceInOneFile", Twice},
        PlayableCase{"NoInfoTagBehind4KbId3", [] { return UntaggedBehindId3(4096); }},
        PlayableCase{"NoInfoTagBehind3000ByteId3", [] { return UntaggedBehindId3(3000); }}),
    [](const auto& info) { return std::string(info.param.name); });

// What is not a regular file is never opened for reading, so nothing waits
// on it; the music then comes from the fallback folder.
struct SpecialCase {
    const char* name;
    bool (*make)(const fs::path& path);
};

void PrintTo(const SpecialCase& c, std::ostream* os) {
    *os << c.name;
}

class SpecialFileTest : public MusicFileTest, public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(SpecialFileTest, IsPassedOverWithoutWaiting) {
    ASSERT_TRUE(GetParam().make(dir / "cwd" / "bgm.mp3"));
    WriteBytes(dir / "fallback" / "bgm.mp3", CommittedMusic());
    EXPECT_TRUE(StartMusic());
    const size_t soon = PlaysSoonAfter();
    EXPECT_LE(FirstSound(MixedFor(double(soon) / AUDIO_RATE + 0.1)), soon)
        << "the fallback's music is not heard";
    EXPECT_EQ(StopCapture(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Music, SpecialFileTest,
    ::testing::Values(
        // Opening a FIFO for reading waits for a writer; none comes.
        SpecialCase{"Fifo", [](const fs::path& p) { return mkfifo(p.c_str(), 0600) == 0; }},
        SpecialCase{"Directory", [](const fs::path& p) { return fs::create_directory(p); }},
        // Endless zeros: a decoder hunting for a frame would never stop.
        SpecialCase{"Device",
                    [](const fs::path& p) {
                        std::error_code failed;
                        fs::create_symlink("/dev/zero", p, failed);
                        return !failed;
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// A FIFO with nothing behind it: silence, and the loader still returns.
TEST_F(MusicFileTest, FifoAloneIsSilence) {
    ASSERT_EQ(mkfifo((dir / "cwd" / "bgm.mp3").c_str(), 0600), 0);
    EXPECT_FALSE(StartMusic());
    const std::vector<int16_t> out = MixedFor(1.0);
    EXPECT_EQ(StopCapture(), "");
    EXPECT_EQ(out.size(), size_t(AUDIO_RATE));
    EXPECT_EQ(FirstSound(out), out.size()) << "something played";
}

// MP3 music is ours, not SDL_mixer's, so its pause (the lab's) must reach
// it too: silence while paused, music again once resumed.
TEST_F(MusicFileTest, PausedMp3IsSilentUntilResumed) {
    WriteBytes(dir / "cwd" / "bgm.mp3", CommittedMusic());
    ASSERT_TRUE(StartMusic());
    const size_t soon = PlaysSoonAfter();
    ASSERT_LE(FirstSound(MixedFor(double(soon) / AUDIO_RATE + 0.1)), soon);
    AudioSetPaused(true);
    // Once the buffers mixed before the pause are out, nothing more plays.
    const size_t paused = PlaysSoonAfter();
    const std::vector<int16_t> whilePaused = MixedFor(double(paused) / AUDIO_RATE + 0.3);
    AudioSetPaused(false);
    const size_t resumed = PlaysSoonAfter();
    const std::vector<int16_t> afterwards = MixedFor(double(resumed) / AUDIO_RATE + 0.3);
    EXPECT_EQ(StopCapture(), "");
    EXPECT_EQ(Loudest(whilePaused, paused, whilePaused.size()), 0) << "music while paused";
    EXPECT_GT(Loudest(afterwards, resumed, afterwards.size()), 1000) << "no music once resumed";
}

// Where the game looks beside its program: the build folder's layout, an
// installed package's (/usr/bin and /usr/share/kestrel), and neither.
TEST(GameMusicFolder, BesideTheProgramOrInTheInstalledShareFolder) {
    const fs::path root =
        fs::temp_directory_path() / ("kestrel-music-folder-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "build");
    fs::create_directories(root / "usr" / "bin");
    fs::create_directories(root / "usr" / "share" / "kestrel");
    fs::create_directories(root / "bare" / "bin");
    fs::create_directories(root / "bare" / "share" / "kestrel" / "bgm.mp3");  // not a file
    WriteBytes(root / "build" / "bgm.mp3", {1});
    WriteBytes(root / "usr" / "share" / "kestrel" / "bgm.mp3", {1});
    const struct {
        fs::path program, music;
    } cases[] = {
        {root / "build", root / "build"},
        {root / "usr" / "bin", root / "usr" / "share" / "kestrel"},
        {root / "bare" / "bin", root / "bare" / "bin"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GameMusicFolder(c.program.string()), c.music.string()) << c.program;
    }
    // Beside the program wins over an installed copy.
    WriteBytes(root / "usr" / "bin" / "bgm.mp3", {1});
    EXPECT_EQ(GameMusicFolder((root / "usr" / "bin").string()), (root / "usr" / "bin").string());
    EXPECT_EQ(GameMusicFolder(""), "");
    fs::remove_all(root);
}

}  // namespace
