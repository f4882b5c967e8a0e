// Listens to the game through a sound server and watches its frames on the
// X server, on one clock. Reads the sink's monitor as raw 16-bit stereo at
// 44100 Hz on stdin (parec's output) and the root window of $DISPLAY.
//   kestrel-sound-probe MUSIC_FILE OUT_DIR
// Prints "listening" once sound flows; the game is started then. Once the
// game's first frame is shown it waits a second, jumps with the X key
// (xdotool) and waits for the frame of the landing. Then it checks that the
// music was heard from the first frame on and that the landing sound was
// heard no later than 100 ms after the landing frame was shown, and prints
// the figures. Leaves OUT_DIR/recording.wav.
//
// A sample counts as heard when the block that holds it reached us, which is
// never early. A frame was shown between the last look that missed it and the
// first that saw it; both ends are printed, and the landing fails when the
// sound came more than 100 ms after even the later one, so a busy machine
// that delays the looks does not make a verdict of its own.
#include <mpg123.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/frame/frame_sequence.h"
#include "game/gfx/display.h"
#include "game/player/game.h"
#include "game/res/resources.h"
#include "lib/keys/key_script.h"
#include "tests/e2e/x_screen.h"
#include "tools/wave_header.h"

namespace {

constexpr int RATE = 44100;
constexpr int CHANNELS = 2;
constexpr int64_t MS = 1000000;  // nanoseconds
constexpr int64_t LANDING_SOUND_LIMIT = 100 * MS;
// The music starts before the frame loop; allow for the server's start-up.
constexpr int64_t MUSIC_START_LIMIT = 500 * MS;
constexpr int64_t FRAME_TIMEOUT = 20000 * MS;
// Below this, a sample is the silence of a quiet sink, not sound.
constexpr int SILENCE = 64;
// Normalised correlation a stretch of the recording must reach with the
// sound it is taken for; mixed with the music the landing sound stays well
// above it, unrelated sound well below.
constexpr double MATCH = 0.5;

int64_t Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double Ms(int64_t ns) {
    return double(ns) / double(MS);
}

// ---------------------------------------------------------------------------
// The recording, each block stamped with the time it arrived
// ---------------------------------------------------------------------------

struct Recording {
    std::mutex lock;
    std::vector<float> mono;         // (left + right) / 2, one per sample frame
    std::vector<int16_t> stereo;     // as received, for the file
    std::vector<int64_t> blockEnd;   // sample frames received after each block
    std::vector<int64_t> blockTime;  // when that block arrived
    std::atomic<bool> ended{false};

    int64_t Frames() {
        std::lock_guard<std::mutex> hold(lock);
        return int64_t(mono.size());
    }
    // The arrival of the block that holds sample frame i (i received).
    int64_t HeardAt(int64_t i) {
        std::lock_guard<std::mutex> hold(lock);
        auto at = std::upper_bound(blockEnd.begin(), blockEnd.end(), i);
        return blockTime[size_t(at - blockEnd.begin())];
    }
    // The first sample frame that arrived at or after time t, or -1.
    int64_t FirstAt(int64_t t) {
        std::lock_guard<std::mutex> hold(lock);
        auto at = std::lower_bound(blockTime.begin(), blockTime.end(), t);
        if (at == blockTime.end()) {
            return -1;
        }
        const size_t block = size_t(at - blockTime.begin());
        return block == 0 ? 0 : blockEnd[block - 1];
    }
};

void ReadSound(Recording& recording) {
    std::vector<uint8_t> buffer(4096);
    std::vector<uint8_t> carry;
    for (;;) {
        const size_t got = std::fread(buffer.data(), 1, buffer.size(), stdin);
        if (got == 0) {
            break;
        }
        const int64_t arrived = Now();
        carry.insert(carry.end(), buffer.begin(), buffer.begin() + long(got));
        const size_t whole = carry.size() / (2 * CHANNELS) * (2 * CHANNELS);
        std::lock_guard<std::mutex> hold(recording.lock);
        for (size_t at = 0; at < whole; at += 2 * CHANNELS) {
            const int16_t left = int16_t(carry[at] | carry[at + 1] << 8);
            const int16_t right = int16_t(carry[at + 2] | carry[at + 3] << 8);
            recording.stereo.push_back(left);
            recording.stereo.push_back(right);
            recording.mono.push_back((float(left) + float(right)) / 2.0f);
        }
        carry.erase(carry.begin(), carry.begin() + long(whole));
        recording.blockEnd.push_back(int64_t(recording.mono.size()));
        recording.blockTime.push_back(arrived);
    }
    recording.ended = true;
}

bool WriteWave(const std::string& path, const std::vector<int16_t>& stereo) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const std::vector<uint8_t> header =
        PcmWaveHeader(CHANNELS, RATE, 16, uint32_t(stereo.size() * 2));
    std::fwrite(header.data(), 1, header.size(), file);
    std::fwrite(stereo.data(), 2, stereo.size(), file);
    return std::fclose(file) == 0;
}

// ---------------------------------------------------------------------------
// The sounds to look for, as mono at RATE
// ---------------------------------------------------------------------------

// Linear interpolation to RATE; enough to be recognised, not to be exact.
std::vector<float> Resample(const std::vector<float>& in, int rate) {
    if (rate == RATE || in.empty()) {
        return in;
    }
    std::vector<float> out(size_t(double(in.size()) * RATE / rate));
    for (size_t i = 0; i < out.size(); ++i) {
        const double at = double(i) * rate / RATE;
        const size_t k = size_t(at);
        const double f = at - double(k);
        const float next = k + 1 < in.size() ? in[k + 1] : in[k];
        out[i] = float(in[k] * (1.0 - f) + next * f);
    }
    return out;
}

// The embedded landing sound: a PCM WAVE file, 8 or 16 bits.
std::vector<float> LandingSound() {
    const ResourceData wave = FindEmbeddedResource(RESOURCE_WAVE, "#1");
    const uint8_t* p = wave.data;
    if (p == nullptr || wave.size < 12 || std::memcmp(p, "RIFF", 4) != 0) {
        return {};
    }
    int channels = 0, rate = 0, bits = 0;
    for (size_t at = 12; at + 8 <= wave.size;) {
        const uint32_t size =
            uint32_t(p[at + 4] | p[at + 5] << 8 | p[at + 6] << 16 | p[at + 7] << 24);
        const uint8_t* body = p + at + 8;
        if (at + 8 + size > wave.size) {
            break;
        }
        if (std::memcmp(p + at, "fmt ", 4) == 0 && size >= 16) {
            channels = body[2] | body[3] << 8;
            rate = int(body[4] | body[5] << 8 | body[6] << 16 | uint32_t(body[7]) << 24);
            bits = body[14] | body[15] << 8;
        } else if (std::memcmp(p + at, "data", 4) == 0 && channels > 0 &&
                   (bits == 8 || bits == 16)) {
            const size_t step = size_t(channels * bits / 8);
            std::vector<float> mono;
            for (size_t i = 0; i + step <= size; i += step) {
                float sum = 0;
                for (int c = 0; c < channels; ++c) {
                    const uint8_t* s = body + i + size_t(c * bits / 8);
                    sum += bits == 8 ? float(int(s[0]) - 128) * 256.0f
                                     : float(int16_t(s[0] | s[1] << 8));
                }
                mono.push_back(sum / float(channels));
            }
            return Resample(mono, rate);
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

// The first seconds of the music file.
std::vector<float> MusicStart(const char* path, double seconds) {
    std::vector<float> mono;
    if (mpg123_init() != MPG123_OK) {
        return mono;
    }
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    long rate = 0;
    int channels = 0, encoding = 0;
    if (handle != nullptr) {
        mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        mpg123_format_none(handle);
        for (long r : {44100L, 48000L, 22050L, 32000L}) {
            mpg123_format(handle, r, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        }
    }
    if (handle != nullptr && mpg123_open(handle, path) == MPG123_OK &&
        mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK) {
        std::vector<int16_t> pcm(8192);
        size_t got = 0;
        while (double(mono.size()) < seconds * double(rate) &&
               mpg123_read(handle, pcm.data(), pcm.size() * 2, &got) == MPG123_OK) {
            for (size_t i = 0; i + size_t(channels) <= got / 2; i += size_t(channels)) {
                float sum = 0;
                for (int c = 0; c < channels; ++c) {
                    sum += pcm[i + size_t(c)];
                }
                mono.push_back(sum / float(channels));
            }
        }
        mpg123_close(handle);
    }
    mpg123_delete(handle);
    return Resample(mono, int(rate == 0 ? RATE : rate));
}

// The best normalised correlation of what with the recording, starting at a
// sample frame in [from, to): its value and where.
struct Match {
    double value = 0;
    int64_t at = -1;
};

Match BestMatch(const std::vector<float>& recording, const std::vector<float>& what, int64_t from,
                int64_t to) {
    Match best;
    double whatEnergy = 0;
    for (float v : what) {
        whatEnergy += double(v) * v;
    }
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, int64_t(recording.size()) - int64_t(what.size()));
    if (whatEnergy == 0) {
        return best;
    }
    for (int64_t at = from; at < to; ++at) {
        double product = 0, energy = 0;
        for (size_t j = 0; j < what.size(); ++j) {
            const double r = recording[size_t(at) + j];
            product += r * what[j];
            energy += r * r;
        }
        const double value = energy > 0 ? product / std::sqrt(energy * whatEnergy) : 0;
        if (value > best.value) {
            best = {value, at};
        }
    }
    return best;
}

// ---------------------------------------------------------------------------
// The frames the core composes, and the screen
// ---------------------------------------------------------------------------

struct ExpectedFrames {
    std::vector<uint32_t> standing;  // the first frame
    std::vector<uint32_t> landed;    // the frame of the landing sound, and every one after
};

// A jump from standing, the key held for some frames: the frame that plays
// the landing sound shows the same whatever the number.
bool ComposeExpected(ExpectedFrames& expected) {
    Display display;
    LoadTextures(display);
    CreateSpriteBatch(display);
    Game game;
    ScriptedKeys keys;
    ConnectScriptedKeys(game, keys);
    RenderFrame(game, display);
    expected.standing = display.spriteBatch->backBuffer;
    for (int frame = 0; frame < 600; ++frame) {
        keys.current = frame < 18 ? uint32_t(FRAME_KEY_X) : 0u;
        RenderFrame(game, display);
        if (game.landingSounds == 1) {
            expected.landed = display.spriteBatch->backBuffer;
            return true;
        }
    }
    return false;
}

// When a frame was shown: after the start of the last look that did not see
// it, before the end of the first look that did.
struct Shown {
    int64_t after = -1;  // -1: not seen before the timeout
    int64_t before = -1;
};

Shown WaitForFrame(const std::vector<uint32_t>& frame) {
    const int64_t limit = Now() + FRAME_TIMEOUT;
    Shown shown;
    for (;;) {
        const int64_t look = Now();
        if (XScreenShows(frame.data(), BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT)) {
            shown.before = Now();
            shown.after = shown.after < 0 ? look : shown.after;
            return shown;
        }
        shown.after = look;
        if (look > limit) {
            return Shown{};
        }
        // Leaves the processor to the game and the X server between looks.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int Fail(const std::string& what) {
    std::printf("FAIL: %s\n", what.c_str());
    return 1;
}

int Probe(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kestrel-sound-probe MUSIC_FILE OUT_DIR < raw-sound\n");
        return 2;
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string out = argv[2];

    ExpectedFrames expected;
    if (!ComposeExpected(expected)) {
        return Fail("the core's jump never lands");
    }
    const std::vector<float> landing = LandingSound();
    const std::vector<float> music = MusicStart(argv[1], 0.25);
    if (landing.empty() || music.empty()) {
        return Fail("cannot read the landing sound or the music file");
    }
    if (std::string error; !XScreenOpen(BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT, &error)) {
        return Fail(error);
    }

    // Outlives Probe: the reader may still be in it when the probe leaves.
    static Recording recording;
    std::thread reader(ReadSound, std::ref(recording));
    reader.detach();
    const int64_t listenLimit = Now() + FRAME_TIMEOUT;
    while (recording.Frames() < RATE / 10) {
        if (recording.ended || Now() > listenLimit) {
            return Fail("no sound arrives from the sink's monitor");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Everything before the game is quiet.
    const int64_t quietUntil = recording.Frames();
    std::printf("listening\n");

    const int64_t firstShown = WaitForFrame(expected.standing).after;
    if (firstShown < 0) {
        return Fail("the game's first frame is not shown");
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const int64_t pressed = Now();
    if (std::system("xdotool keydown x && sleep 0.3 && xdotool keyup x") != 0) {
        return Fail("xdotool could not press X");
    }
    const Shown landed = WaitForFrame(expected.landed);
    if (landed.after < 0) {
        return Fail("the landing frame is not shown");
    }
    // Enough sound after the landing for the whole landing sound.
    const int64_t tailLimit = Now() + FRAME_TIMEOUT;
    while (recording.HeardAt(recording.Frames() - 1) < landed.before + 600 * MS) {
        if (recording.ended || Now() > tailLimit) {
            return Fail("the sound stopped arriving");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    std::vector<float> mono;
    {
        std::lock_guard<std::mutex> hold(recording.lock);
        mono = recording.mono;
        if (!WriteWave(out + "/recording.wav", recording.stereo)) {
            return Fail("cannot write " + out + "/recording.wav");
        }
    }
    int failures = 0;

    // The music: the first sound heard, no later than shortly after the
    // first frame, and it is the start of the music file.
    int64_t firstSound = -1;
    for (int64_t i = quietUntil; i < int64_t(mono.size()); ++i) {
        if (std::fabs(mono[size_t(i)]) > SILENCE) {
            firstSound = i;
            break;
        }
    }
    if (firstSound < 0) {
        return Fail("nothing was heard at all");
    }
    const int64_t musicHeard = recording.HeardAt(firstSound);
    const Match musicMatch = BestMatch(mono, music, firstSound - RATE / 10, firstSound + RATE / 10);
    std::printf(
        "music: first heard %.1f ms after the first frame was shown, matching the start "
        "of the music file by %.2f\n",
        Ms(musicHeard - firstShown), musicMatch.value);
    if (musicHeard > firstShown + MUSIC_START_LIMIT) {
        failures += Fail("the music started more than 500 ms after the first frame");
    }
    if (musicMatch.value < MATCH) {
        failures += Fail("the first sound heard is not the start of the music");
    }

    // The landing sound, looked for from the key press to 500 ms after the
    // landing frame: on a busy machine the frame may reach the screen after
    // its sound.
    const int64_t pressAt = recording.FirstAt(pressed);
    const int64_t searchTo = recording.FirstAt(landed.before + 500 * MS);
    const Match landingMatch = BestMatch(mono, landing, pressAt, searchTo);
    const Match before = BestMatch(mono, landing, firstSound, pressAt - int64_t(landing.size()));
    if (landingMatch.at < 0 || landingMatch.value < MATCH) {
        failures += Fail("no landing sound up to 500 ms after the landing frame (best match " +
                         std::to_string(landingMatch.value) + ")");
    } else {
        // Fails only when surely late: even against the look that saw the
        // frame. The figure is the bound against the look before it.
        const int64_t heard = recording.HeardAt(landingMatch.at);
        std::printf(
            "landing: the landing sound heard %.1f to %.1f ms after the landing frame "
            "was shown (match %.2f; before the jump at most %.2f)\n",
            Ms(heard - landed.before), Ms(heard - landed.after), landingMatch.value, before.value);
        if (heard - landed.before > LANDING_SOUND_LIMIT) {
            failures += Fail("the landing sound came more than 100 ms after the landing frame");
        }
    }
    if (before.value >= MATCH) {
        failures += Fail("a landing sound was heard before the jump");
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

// The reader thread may still be waiting for sound: leave without running
// the destructors of what it uses.
int main(int argc, char** argv) {
    const int code = Probe(argc, argv);
    std::fflush(stdout);
    std::_Exit(code);
}
