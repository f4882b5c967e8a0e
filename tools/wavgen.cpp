// Build tool: writes the landing sound, a short 8-bit thud.
//   kestrel-wavgen OUT.wav
// A square wave sweeping quickly down in pitch, a burst of noise for the
// impact, and a decay that ends on exact silence so the end does not click.
// The result depends on nothing but this file.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "tools/synth.h"
#include "tools/wave_header.h"

namespace {

constexpr int WAVGEN_RATE = 22050;
constexpr int WAVGEN_CHANNELS = 2;
constexpr int WAVGEN_FRAMES = 2712;
constexpr int WAVGEN_DATA_BYTES = WAVGEN_FRAMES * WAVGEN_CHANNELS;
constexpr double WAVGEN_PI = 3.14159265358979323846;

std::vector<double> RenderThud() {
    std::vector<double> out(WAVGEN_FRAMES);
    uint32_t noise = 0x1D872B41u;  // fixed seed: the same bytes on every build
    double phase = 0.0;
    double noiseLow = 0.0;
    const double seconds = double(WAVGEN_FRAMES) / WAVGEN_RATE;
    for (int i = 0; i < WAVGEN_FRAMES; ++i) {
        const double t = double(i) / WAVGEN_RATE;
        // Exponential sweep 240 Hz -> 50 Hz: reads as something heavy landing.
        const double freq = 50.0 + 190.0 * std::exp(-t / 0.025);
        const double dt = freq / WAVGEN_RATE;
        double square = phase < 0.5 ? 1.0 : -1.0;
        square += PolyBlep(phase, dt);
        double down = phase + 0.5;
        if (down >= 1.0) {
            down -= 1.0;
        }
        square -= PolyBlep(down, dt);
        phase += dt;
        if (phase >= 1.0) {
            phase -= 1.0;
        }

        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        const double white = double(noise & 0xFFFF) / 32767.5 - 1.0;
        // A gentle low-pass takes the hiss off the scuff.
        noiseLow += 0.45 * (white - noiseLow);
        const double noiseEnv = std::exp(-t / 0.008);

        const double toneEnv = std::exp(-t / 0.045);
        const double attack = std::fmin(1.0, t / 0.0006);
        // Raised-cosine fade over the last 12 ms: the last frame is exactly 0.
        const double fadeStart = seconds - 0.012;
        double fade = 1.0;
        if (t > fadeStart) {
            const double u = (t - fadeStart) / (seconds - 1.0 / WAVGEN_RATE - fadeStart);
            fade = u >= 1.0 ? 0.0 : 0.5 + 0.5 * std::cos(WAVGEN_PI * u);
        }
        out[i] = attack * fade * (0.62 * toneEnv * square + 0.38 * noiseEnv * noiseLow);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrel-wavgen OUT.wav\n");
        return 2;
    }
    std::vector<uint8_t> bytes = PcmWaveHeader(WAVGEN_CHANNELS, WAVGEN_RATE, 8, WAVGEN_DATA_BYTES);
    for (double s : RenderThud()) {
        const long v = std::lround(128.0 + 127.0 * s);
        const uint8_t sample = uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
        for (int c = 0; c < WAVGEN_CHANNELS; ++c) {
            bytes.push_back(sample);
        }
    }
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return (std::fclose(file) == 0 && ok) ? 0 : 1;
}
