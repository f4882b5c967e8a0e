// The movement probe: drives a game with seeded random keys and hashes
// everything the core does that anyone can observe. Every key poll with its
// answer, the whole record after each frame, each frame's landing sounds and
// every composed back buffer go into their own FNV-1a hash. Two cores that
// give the same four hashes poll, move, sound and draw alike.
//
// The keys are held for stretches of 1 to 30 or 1 to 300 frames, so that
// runs and full jumps happen, and one poll in 16 answers the opposite of the
// held key, as a key that changes between two polls of one frame would.
//
// The driver is a template so that the same probe can run against any build
// of the core: it needs a Game-like `game` with `player`, `keys` and
// `landingSounds`, `Step()` for a frame with no picture and `Draw()` for a
// frame that is composed, returning its 640x480 back buffer.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint64_t PROBE_SEED = 20261222;

struct ProbeHashes {
    uint64_t polls = 0;
    uint64_t records = 0;
    uint64_t sounds = 0;
    uint64_t buffers = 0;
    int64_t pollCount = 0;
    int64_t drawnFrames = 0;
    int64_t landingSounds = 0;
    float lowestY = 1e9f;  // the highest point reached, as the smallest y
    bool operator==(const ProbeHashes&) const = default;
};

// What the probe gave over PROBE_FRAMES frames, one in PROBE_DRAW_EVERY
// composed, under the game's tuning, whether built in or read back from its
// file. After a change of the movement on purpose, MovementProbe's failure
// prints the new block to paste here.
constexpr ProbeHashes PROBE_RECORDED = {
    .polls = 0xaacd0532ac7bbfd5ull,
    .records = 0x4cadea07a85f7ce2ull,
    .sounds = 0x50e432697165dc65ull,
    .buffers = 0x302c4c1dd8fb0816ull,
    .pollCount = 1223547,
    .drawnFrames = 6239,
    .landingSounds = 6502,
    .lowestY = 25.0f,
};
constexpr int64_t PROBE_FRAMES = 200000;
constexpr int64_t PROBE_DRAW_EVERY = 33;

struct Fnv1a {
    uint64_t value = 14695981039346656037ull;
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            value = (value ^ p[i]) * 1099511628211ull;
        }
    }
    template <class T>
    void Add(const T& v) {
        Bytes(&v, sizeof v);
    }
    // Whole 64-bit words at a time, for the back buffers.
    void Words(const uint64_t* words, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            value = (value ^ words[i]) * 1099511628211ull;
        }
    }
};

struct SplitMix64 {
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint32_t Below(uint32_t n) { return uint32_t(Next() % n); }
};

// The keyboard the probe plays on: a set of held keys that changes now and
// then, answering each poll and hashing it.
struct ProbeKeyboard {
    static constexpr int32_t KEYS[] = {0x25, 0x26, 0x27, 0x28, 'H', 'J', 'K', 'L', 'X'};
    SplitMix64 random{PROBE_SEED};
    uint32_t heldMask = 0;
    int32_t remaining = 0;  // frames before the held keys change
    Fnv1a hash;
    int64_t polls = 0;

    // A direction (none, left, right, up or down) by its arrow, its letter or
    // both; the jump key half the time; now and then one more key at random.
    void NextFrame() {
        if (--remaining > 0) {
            return;
        }
        heldMask = 0;
        const uint32_t direction = random.Below(5);
        if (direction > 0) {
            const uint32_t arrow = direction - 1;  // KEYS[0..3]: left, up, right, down
            const uint32_t letter = arrow == 0   ? 4
                                    : arrow == 1 ? 6
                                    : arrow == 2 ? 7
                                                 : 5;  // H K L J
            const uint32_t how = random.Below(3);
            if (how != 1)
                heldMask |= 1u << arrow;
            if (how != 0)
                heldMask |= 1u << letter;
        }
        if (random.Below(2) == 0)
            heldMask |= 1u << 8;
        if (random.Below(8) == 0)
            heldMask |= 1u << random.Below(9);
        remaining = 1 + int32_t(random.Below(random.Below(2) == 0 ? 30 : 300));
    }

    bool Held(int32_t virtualKey) {
        bool held = false;
        for (size_t i = 0; i < sizeof KEYS / sizeof KEYS[0]; ++i) {
            if (KEYS[i] == virtualKey) {
                held = (heldMask >> i & 1u) != 0;
            }
        }
        if (random.Below(16) == 0) {
            held = !held;
        }
        hash.Add(virtualKey);
        hash.Add(held);
        ++polls;
        return held;
    }

    static bool Read(void* context, int32_t virtualKey) {
        return static_cast<ProbeKeyboard*>(context)->Held(virtualKey);
    }
};

template <class Player>
void HashRecord(Fnv1a& hash, const Player& p) {
    const int32_t fields[] = {p.cellX,     p.cellY,     p.cellW,    p.cellH,        p.jumpLatch,
                              p.jumpPhase, p.jumpStart, p.hopReset, p.state,        p.prevState,
                              p.facing,    p.counter,   p.running,  p.fullRiseDone, p.hopIndex};
    hash.Add(fields);
    hash.Add(p.x);
    hash.Add(p.y);
}

// Runs frames frames. A frame is composed every drawEvery frames, and every
// frame in which the character is high (y < 110), where it may overlap the
// overlay's text.
template <class Rig>
ProbeHashes RunProbe(Rig& rig, int64_t frames, int64_t drawEvery) {
    ProbeKeyboard keyboard;
    rig.game.keys.held = ProbeKeyboard::Read;
    rig.game.keys.context = &keyboard;
    ProbeHashes out;
    Fnv1a records, sounds, buffers;
    for (int64_t frame = 0; frame < frames; ++frame) {
        keyboard.NextFrame();
        const int64_t soundsBefore = rig.game.landingSounds;
        if (frame % drawEvery == 0 || rig.game.player.y < 110.0f) {
            const uint32_t* buffer = rig.Draw();
            buffers.Words(reinterpret_cast<const uint64_t*>(buffer), size_t(640) * 480 / 2);
            ++out.drawnFrames;
        } else {
            rig.Step();
        }
        HashRecord(records, rig.game.player);
        sounds.Add(frame);
        sounds.Add(rig.game.landingSounds - soundsBefore);
        if (rig.game.player.y < out.lowestY) {
            out.lowestY = rig.game.player.y;
        }
    }
    rig.game.keys = {};
    out.polls = keyboard.hash.value;
    out.records = records.value;
    out.sounds = sounds.value;
    out.buffers = buffers.value;
    out.pollCount = keyboard.polls;
    out.landingSounds = rig.game.landingSounds;
    return out;
}
