// kestrel-rules-bench: what the rules cost per frame, with nothing drawn:
// one game stepped on seeded random keys (held for stretches, so runs, full
// jumps and climbs happen), a copy of a game stepped from a fixed record as
// a search does, and the reach of a jump from standing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "game/player/game.h"
#include "lib/sim/reach.h"

namespace {

constexpr int32_t KEYS[] = {0x25, 0x26, 0x27, 0x28, 'X'};  // left up right down jump

// Keys held per frame, decided before the clock starts.
struct KeyTape {
    std::vector<uint32_t> frames;
    size_t at = 0;
    uint32_t current = 0;
    explicit KeyTape(size_t count) {
        uint64_t s = 20261224;
        auto next = [&s] {
            s = s * 6364136223846793005ull + 1442695040888963407ull;
            return uint32_t(s >> 33);
        };
        uint32_t held = 0;
        int32_t remaining = 0;
        for (size_t i = 0; i < count; ++i) {
            if (--remaining <= 0) {
                const uint32_t direction = next() % 5;  // none, or one of the four
                held = (direction > 0 ? 1u << (direction - 1) : 0u) | (next() % 2 != 0 ? 16u : 0u);
                remaining = 1 + int32_t(next() % (next() % 2 == 0 ? 30 : 120));
            }
            frames.push_back(held);
        }
    }
    static bool Held(void* context, int32_t key) {
        const uint32_t mask = static_cast<KeyTape*>(context)->current;
        for (int32_t i = 0; i < 5; ++i) {
            if (KEYS[i] == key) {
                return (mask >> i & 1u) != 0;
            }
        }
        return false;
    }
};

// 4096 frames from the start, the same every iteration.
void BM_RulesFrame(benchmark::State& state) {
    KeyTape tape(4096);
    for (auto _ : state) {
        Game game;
        game.keys = {KeyTape::Held, &tape};
        for (const uint32_t keys : tape.frames) {
            tape.current = keys;
            UpdatePlayer(game);
        }
        benchmark::DoNotOptimize(game.player);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(tape.frames.size()));
}
BENCHMARK(BM_RulesFrame)->Unit(benchmark::kMicrosecond);

// A search's step: a fresh game from a stored record, one frame.
void BM_RulesFrameFromCopy(benchmark::State& state) {
    KeyTape tape(1 << 16);
    Game walk;
    walk.keys = {KeyTape::Held, &tape};
    std::vector<Player> records;
    for (size_t i = 0; i < 4096; ++i) {
        tape.current = tape.frames[i];
        UpdatePlayer(walk);
        records.push_back(walk.player);
    }
    size_t at = 0;
    for (auto _ : state) {
        Game game;
        game.player = records[at];
        game.keys = {KeyTape::Held, &tape};
        tape.current = tape.frames[(at * 7) & (tape.frames.size() - 1)];
        at = (at + 1) & (records.size() - 1);
        UpdatePlayer(game);
        benchmark::DoNotOptimize(game.player);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RulesFrameFromCopy);

void BM_ReachFromStanding(benchmark::State& state) {
    const Player start;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComputeReach(start).size());
    }
}
BENCHMARK(BM_ReachFromStanding)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
