// Build tool: synthesises the background music into a 16-bit mono WAVE file.
//   kestrel-bgmgen OUT.wav
// tools/make-bgm.sh turns the result into game/res/bgm.mp3. The score is below:
// 32 bars at 150 beats a minute, a pulse lead, a triangle bass, a quiet pulse
// arpeggio and noise drums. Notes that ring past the end are folded back onto
// the start, so the last sample runs straight into the first when it loops.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tools/synth.h"
#include "tools/wave_header.h"

namespace {

constexpr int BGM_RATE = 44100;
constexpr int BGM_STEP = 4410;  // one sixteenth at 150 bpm, a whole number of samples
constexpr int BGM_STEPS_PER_BAR = 16;
constexpr int BGM_BARS = 32;
constexpr int BGM_FRAMES = BGM_STEP * BGM_STEPS_PER_BAR * BGM_BARS;
constexpr int BGM_TAIL = BGM_RATE;  // room for notes ringing past the end
constexpr double BGM_PEAK = 0.70;   // leaves the MP3 decoder room to overshoot
constexpr double BGM_PI = 3.14159265358979323846;

// ---------------------------------------------------------------------------
// Score. One token per sixteenth: a note ("E5", "F#4", "Bb3"), "-" holds the
// note before, "." is a rest. Bars are separated by "|" for the reader.
// ---------------------------------------------------------------------------

const char* const BGM_THEME_A =
    "E5 - - G5 - - C6 - B5 - G5 - E5 - D5 - |"
    "D5 - - G5 - - B5 - D6 - - - B5 - A5 - |"
    "C6 - - B5 - - A5 - E5 - - - A5 - B5 - |"
    "C6 - - - A5 - F5 - A5 - C6 - D6 - C6 - |"
    "E6 - - D6 - - C6 - G5 - - - C6 - E6 - |"
    "D6 - - - B5 - G5 - B5 - D6 - G6 - - - |"
    "F6 - E6 - D6 - C6 - A5 - C6 - D6 - C6 - |"
    "B5 - - - D6 - - - G5 - A5 - B5 - D6 - |";

const char* const BGM_THEME_B =
    "A5 - - - - - C6 - E6 - - - D6 - C6 - |"
    "C6 - - - A5 - - - F5 - A5 - C6 - - - |"
    "G5 - - - - - E5 - G5 - C6 - E6 - - - |"
    "D6 - - - B5 - - - G5 - - - . . G5 - |"
    "A5 - C6 - E6 - A6 - G6 - E6 - C6 - E6 - |"
    "F6 - - - E6 - - - C6 - - - A5 - C6 - |"
    "B5 - - - D6 - - - G6 - - - F6 - D6 - |"
    "B5 - - - - - - - G5 - A5 - B5 - D6 - |";

const char* const BGM_BRIDGE =
    "A5 - - - C6 - - - F6 - - - E6 - C6 - |"
    "D6 - - - - - - - B5 - - - G5 - - - |"
    "G5 - - - B5 - - - E6 - - - D6 - B5 - |"
    "C6 - - - - - - - A5 - - - E5 - - - |"
    "F5 - A5 - C6 - F6 - E6 - C6 - A5 - C6 - |"
    "D6 - - - B5 - - - G5 - B5 - D6 - G6 - |"
    "E6 - - - G6 - - - E6 - C6 - G5 - C6 - |"
    "D6 - - - - - - - B5 - - - D6 - - - |";

// One chord a bar, for the bass and the arpeggio.
const char* const BGM_CHORDS =
    "C G Am F C G F G "
    "Am F C G Am F G G "
    "C G Am F C G F G "
    "F G Em Am F G C G";

// ---------------------------------------------------------------------------
// Score parsing
// ---------------------------------------------------------------------------

struct Note {
    int step;    // start, in sixteenths from the top
    int length;  // in sixteenths
    int midi;
};

// -1 for anything that is not a note name.
int ParseNoteName(const std::string& token) {
    static const int classes[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (token.empty() || token[0] < 'A' || token[0] > 'G') {
        return -1;
    }
    int pc = classes[token[0] - 'A'];
    size_t i = 1;
    if (i < token.size() && token[i] == '#') {
        ++pc, ++i;
    } else if (i < token.size() && token[i] == 'b') {
        --pc, ++i;
    }
    if (i + 1 != token.size() || token[i] < '0' || token[i] > '9') {
        return -1;
    }
    return 12 * (token[i] - '0' + 1) + pc;
}

[[noreturn]] void BadScore(const std::string& token) {
    std::fprintf(stderr, "kestrel-bgmgen: cannot read '%s' in the score\n", token.c_str());
    std::exit(1);
}

// Appends the notes of a melody that starts at firstStep; returns its length in steps.
int ParseMelody(const char* text, int firstStep, std::vector<Note>& notes) {
    std::string score = text;
    for (char& c : score) {
        if (c == '|') {
            c = ' ';
        }
    }
    std::istringstream in(score);
    std::string token;
    int step = firstStep;
    bool holding = false;
    while (in >> token) {
        if (token == "-") {
            if (holding) {
                ++notes.back().length;
            }
        } else if (token == ".") {
            holding = false;
        } else {
            const int midi = ParseNoteName(token);
            if (midi < 0) {
                BadScore(token);
            }
            notes.push_back({step, 1, midi});
            holding = true;
        }
        ++step;
    }
    return step - firstStep;
}

struct Chord {
    int root;  // midi, octave 2
    bool minor;
};

std::vector<Chord> ParseChords(const char* text) {
    std::istringstream in(text);
    std::string token;
    std::vector<Chord> chords;
    while (in >> token) {
        // The root's name with octave 2, so C is midi 36.
        const bool minor = token.size() > 1 && token.back() == 'm';
        const int root = ParseNoteName(token.substr(0, token.size() - (minor ? 1 : 0)) + "2");
        if (root < 0) {
            BadScore(token);
        }
        chords.push_back({root, minor});
    }
    return chords;
}

double MidiToHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// ---------------------------------------------------------------------------
// Voices. Each one adds itself into the buffer at a sample offset.
// ---------------------------------------------------------------------------

// Band-limited pulse wave, mean removed so duty changes do not shift DC.
struct Pulse {
    double phase = 0.0;
    double Next(double dt, double duty) {
        double v = phase < duty ? 1.0 : -1.0;
        v += PolyBlep(phase, dt);
        double fall = phase - duty;
        if (fall < 0.0) {
            fall += 1.0;
        }
        v -= PolyBlep(fall, dt);
        phase += dt;
        if (phase >= 1.0) {
            phase -= 1.0;
        }
        return v - (2.0 * duty - 1.0);
    }
};

// Linear attack, exponential decay to a sustain level, linear release.
double Envelope(double t, double held, double attack, double decay, double sustain,
                double release) {
    double level;
    const double at = std::fmin(t, held);
    if (at < attack) {
        level = at / attack;
    } else {
        level = sustain + (1.0 - sustain) * std::exp(-(at - attack) / decay);
    }
    if (t > held) {
        level *= std::fmax(0.0, 1.0 - (t - held) / release);
    }
    return level;
}

void AddLead(std::vector<double>& out, const Note& note, double duty, double gain) {
    const double held = note.length * BGM_STEP / double(BGM_RATE) - 0.012;
    const double release = 0.040;
    const int count = int((held + release) * BGM_RATE);
    const size_t start = size_t(note.step) * BGM_STEP;
    Pulse osc;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / BGM_RATE;
        // Vibrato fades in on long notes only.
        const double depth = 0.12 * std::fmin(1.0, std::fmax(0.0, (t - 0.18) / 0.2));
        const double midi = note.midi + depth * std::sin(2.0 * BGM_PI * 5.5 * t);
        const double env = Envelope(t, held, 0.003, 0.09, 0.65, release);
        out[start + i] += gain * env * osc.Next(MidiToHz(midi) / BGM_RATE, duty);
    }
}

void AddTriangle(std::vector<double>& out, size_t start, int midi, double seconds, double gain) {
    const double dt = MidiToHz(midi) / BGM_RATE;
    const double release = 0.012;
    const int count = int((seconds + release) * BGM_RATE);
    double phase = 0.0;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / BGM_RATE;
        const double tri = 4.0 * std::fabs(phase - 0.5) - 1.0;
        phase += dt;
        if (phase >= 1.0) {
            phase -= 1.0;
        }
        out[start + i] += gain * Envelope(t, seconds, 0.002, 0.2, 0.85, release) * tri;
    }
}

void AddPulseBlip(std::vector<double>& out, size_t start, int midi, double seconds, double duty,
                  double gain) {
    const double dt = MidiToHz(midi) / BGM_RATE;
    const double release = 0.010;
    const int count = int((seconds + release) * BGM_RATE);
    Pulse osc;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / BGM_RATE;
        out[start + i] +=
            gain * Envelope(t, seconds, 0.002, 0.05, 0.5, release) * osc.Next(dt, duty);
    }
}

// The drums' noise: a 15-bit shift register like the old sound chips, each
// hit seeded the same way so the result never changes.
struct Noise {
    uint32_t reg = 1;
    bool shortMode = false;
    double phase = 0.0;
    double value = 1.0;
    double Next(double rateHz) {
        phase += rateHz / BGM_RATE;
        while (phase >= 1.0) {
            phase -= 1.0;
            const uint32_t bit = (reg ^ (reg >> (shortMode ? 6 : 1))) & 1u;
            reg = (reg >> 1) | (bit << 14);
            value = (reg & 1u) ? 1.0 : -1.0;
        }
        return value;
    }
};

void AddKick(std::vector<double>& out, size_t start, double gain) {
    const int count = int(0.16 * BGM_RATE);
    double phase = 0.0;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / BGM_RATE;
        const double freq = 48.0 + 110.0 * std::exp(-t / 0.018);
        phase += freq / BGM_RATE;
        const double env =
            std::fmin(1.0, t / 0.0008) * std::exp(-t / 0.05) * std::fmax(0.0, 1.0 - t / 0.16);
        out[start + i] += gain * env * std::sin(2.0 * BGM_PI * phase);
    }
}

void AddSnare(std::vector<double>& out, size_t start, double gain) {
    const int count = int(0.18 * BGM_RATE);
    Noise noise;
    double phase = 0.0;
    double low = 0.0;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / BGM_RATE;
        const double fade = std::fmax(0.0, 1.0 - t / 0.18);
        low += 0.5 * (noise.Next(22000.0) - low);
        phase += (190.0 - 40.0 * std::fmin(1.0, t / 0.03)) / BGM_RATE;
        const double tone = std::sin(2.0 * BGM_PI * phase) * std::exp(-t / 0.025);
        const double attack = std::fmin(1.0, t / 0.0005);
        out[start + i] += gain * attack * fade * (0.75 * low * std::exp(-t / 0.05) + 0.6 * tone);
    }
}

void AddHat(std::vector<double>& out, size_t start, double seconds, double gain) {
    const int count = int(seconds * BGM_RATE);
    Noise noise;
    noise.shortMode = true;
    double prev = 0.0;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / BGM_RATE;
        const double n = noise.Next(30000.0);
        const double high = n - prev;  // first difference: only the sizzle stays
        prev = n;
        const double env = std::fmin(1.0, t / 0.0005) * std::exp(-t / (seconds * 0.3)) *
                           std::fmax(0.0, 1.0 - t / seconds);
        out[start + i] += gain * env * 0.5 * high;
    }
}

// ---------------------------------------------------------------------------
// Arrangement
// ---------------------------------------------------------------------------

std::vector<double> Render() {
    std::vector<double> out(size_t(BGM_FRAMES) + BGM_TAIL, 0.0);
    const int barSteps = BGM_STEPS_PER_BAR;
    const double stepSeconds = double(BGM_STEP) / BGM_RATE;

    struct Section {
        const char* melody;
        double duty;
    };
    const Section sections[] = {
        {BGM_THEME_A, 0.25}, {BGM_THEME_B, 0.25}, {BGM_THEME_A, 0.5}, {BGM_BRIDGE, 0.25}};
    int step = 0;
    for (const Section& section : sections) {
        std::vector<Note> notes;
        const int length = ParseMelody(section.melody, step, notes);
        for (const Note& note : notes) {
            AddLead(out, note, section.duty, 0.26);
        }
        step += length;
    }
    if (step != BGM_FRAMES / BGM_STEP) {
        std::fprintf(stderr, "kestrel-bgmgen: the melody has %d steps\n", step);
        std::exit(1);
    }

    const std::vector<Chord> chords = ParseChords(BGM_CHORDS);
    if (int(chords.size()) != BGM_BARS) {
        std::fprintf(stderr, "kestrel-bgmgen: %zu chords\n", chords.size());
        std::exit(1);
    }
    for (int bar = 0; bar < BGM_BARS; ++bar) {
        const Chord chord = chords[bar];
        const size_t barStart = size_t(bar) * barSteps * BGM_STEP;
        // Octave-bouncing eighths; the fifth on the seventh eighth pushes forward.
        static const int bassPattern[8] = {0, 12, 0, 12, 0, 12, 7, 12};
        for (int e = 0; e < 8; ++e) {
            AddTriangle(out, barStart + size_t(e) * 2 * BGM_STEP, chord.root + bassPattern[e],
                        stepSeconds * 1.7, 0.42);
        }
        // The arpeggio joins after the first eight bars.
        if (bar >= 8) {
            const int third = chord.minor ? 3 : 4;
            const int tones[4] = {0, third, 7, 12};
            for (int s = 0; s < barSteps; ++s) {
                AddPulseBlip(out, barStart + size_t(s) * BGM_STEP, chord.root + 24 + tones[s % 4],
                             stepSeconds * 0.6, 0.125, 0.085);
            }
        }
        const bool fill = bar % 8 == 7;
        for (int s = 0; s < barSteps; ++s) {
            const size_t at = barStart + size_t(s) * BGM_STEP;
            const bool kick = s == 0 || s == 8 || (!fill && s == 10);
            const bool snare = s == 4 || s == 12 || (fill && (s == 10 || s >= 13));
            if (kick) {
                AddKick(out, at, 0.62);
            }
            if (snare) {
                AddSnare(out, at, (fill && s >= 13) ? 0.22 + 0.03 * (s - 13) : 0.30);
            }
            if (!snare && s % 2 == 0) {
                AddHat(out, at, s % 4 == 2 ? 0.09 : 0.04, s % 4 == 2 ? 0.16 : 0.10);
            }
        }
    }

    for (int i = 0; i < BGM_TAIL; ++i) {
        out[i] += out[size_t(BGM_FRAMES) + i];
    }
    out.resize(BGM_FRAMES);

    // A DC blocker, run over the loop twice so its state at the top is the
    // state it has at the end.
    double x1 = 0.0, y1 = 0.0;
    std::vector<double> filtered(BGM_FRAMES);
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < BGM_FRAMES; ++i) {
            const double y = out[i] - x1 + 0.9995 * y1;
            x1 = out[i];
            y1 = y;
            filtered[i] = y;
        }
    }
    double peak = 0.0;
    for (double v : filtered) {
        peak = std::fmax(peak, std::fabs(v));
    }
    for (double& v : filtered) {
        v *= BGM_PEAK / peak;
    }
    return filtered;
}

void PutU16(std::FILE* f, uint16_t v) {
    std::fputc(v & 0xFF, f);
    std::fputc(v >> 8, f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrel-bgmgen OUT.wav\n");
        return 2;
    }
    const std::vector<double> samples = Render();
    std::FILE* f = std::fopen(argv[1], "wb");
    if (f == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    const std::vector<uint8_t> header = PcmWaveHeader(1, BGM_RATE, 16, dataBytes);
    std::fwrite(header.data(), 1, header.size(), f);
    for (double v : samples) {
        const long s = std::lround(v * 32767.0);
        PutU16(f, uint16_t(int16_t(s < -32768 ? -32768 : (s > 32767 ? 32767 : s))));
    }
    const bool ok = !std::ferror(f);
    if (std::fclose(f) != 0 || !ok) {
        return 1;
    }
    std::printf("%d frames, %.3f s\n", BGM_FRAMES, double(BGM_FRAMES) / BGM_RATE);
    return 0;
}
