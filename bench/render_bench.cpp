// kestrel-bench: our sprite batch against SDL2's software renderer composing
// the same frame from the same textures and draws, and against the floor of
// one memcpy of a 640x480 ARGB frame. The contenders run interleaved, in
// blocks of frames, so a busy machine slows them alike; figures are medians
// of the blocks.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/frame/frame_sequence.h"
#include "game/gfx/display.h"
#include "game/gfx/sprite_batch.h"
#include "game/player/game.h"

namespace {

constexpr int BLOCK_FRAMES = 100;
constexpr int ROUNDS = 41;
constexpr int GROWTH_ROUNDS = 15;

// The game with its display; no keys are held, so the character stands.
struct OurRig {
    Game game;
    Display display;
    OurRig() {
        LoadTextures(display);
        CreateSpriteBatch(display);
    }
};

// Replays a draw list into our batch: the clear, then the draws.
void ReplayOurs(SpriteBatch& batch, const std::vector<SpriteDrawCall>& calls) {
    ClearBackBuffer(batch, COLOUR_CLEAR);
    BeginBatch(batch);
    for (const SpriteDrawCall& call : calls) {
        DrawSprite(&batch, call.texture, call.source, call.x, call.y, call.colour);
    }
    EndBatch(batch);
}

// SDL's software renderer on a 640x480 ARGB8888 surface, with one SDL
// texture per Texture holding the same texels. Textures of the opaque format
// are drawn without blending, SDL's fastest way to the pixels our rules give
// them; the others are alpha-blended.
struct SdlRig {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::map<const Texture*, SDL_Texture*> textures;

    SdlRig() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT, 32,
                                                 SDL_PIXELFORMAT_ARGB8888);
        renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (renderer == nullptr) {
            std::fprintf(stderr, "kestrel-bench: no SDL software renderer: %s\n", SDL_GetError());
            std::exit(1);
        }
    }
    ~SdlRig() {
        for (auto& [texture, sdlTexture] : textures) {
            SDL_DestroyTexture(sdlTexture);
        }
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    SdlRig(const SdlRig&) = delete;
    SdlRig& operator=(const SdlRig&) = delete;

    SDL_Texture* Upload(const Texture* texture) {
        auto found = textures.find(texture);
        if (found != textures.end()) {
            return found->second;
        }
        SDL_Texture* sdlTexture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                              texture->width, texture->height);
        if (sdlTexture == nullptr ||
            SDL_UpdateTexture(sdlTexture, nullptr, texture->texels.data(),
                              texture->width * int(sizeof(uint32_t))) != 0 ||
            SDL_SetTextureBlendMode(
                sdlTexture, texture->opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND) != 0) {
            std::fprintf(stderr, "kestrel-bench: cannot make an SDL texture: %s\n", SDL_GetError());
            std::exit(1);
        }
        textures[texture] = sdlTexture;
        return sdlTexture;
    }

    // Uploads every texture of the list before any timing.
    void Prepare(const std::vector<SpriteDrawCall>& calls) {
        for (const SpriteDrawCall& call : calls) {
            Upload(call.texture);
        }
    }

    void Replay(const std::vector<SpriteDrawCall>& calls) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (const SpriteDrawCall& call : calls) {
            SDL_Texture* texture = textures.at(call.texture);
            const SDL_Rect source = {call.source.left, call.source.top,
                                     call.source.right - call.source.left,
                                     call.source.bottom - call.source.top};
            const SDL_Rect target = {int(std::floor(call.x)), int(std::floor(call.y)), source.w,
                                     source.h};
            SDL_SetTextureColorMod(texture, Uint8(call.colour >> 16), Uint8(call.colour >> 8),
                                   Uint8(call.colour));
            SDL_SetTextureAlphaMod(texture, Uint8(call.colour >> 24));
            SDL_RenderCopy(renderer, texture, &source, &target);
        }
        SDL_RenderFlush(renderer);
    }
};

// One frame's draws as the game issues them.
std::vector<SpriteDrawCall> RecordFrame(OurRig& rig) {
    std::vector<SpriteDrawCall> calls;
    rig.display.spriteBatch->recorder = &calls;
    RenderFrame(rig.game, rig.display);
    rig.display.spriteBatch->recorder = nullptr;
    return calls;
}

// The frame with its overlay glyphs drawn `times` times over, in place.
std::vector<SpriteDrawCall> WithGlyphsRepeated(const std::vector<SpriteDrawCall>& frame,
                                               const Texture* glyphs, int times) {
    std::vector<SpriteDrawCall> overlay;
    for (const SpriteDrawCall& call : frame) {
        if (call.texture == glyphs) {
            overlay.push_back(call);
        }
    }
    std::vector<SpriteDrawCall> out;
    bool placed = false;
    for (const SpriteDrawCall& call : frame) {
        if (call.texture != glyphs) {
            out.push_back(call);
        } else if (!placed) {
            for (int i = 0; i < times; ++i) {
                out.insert(out.end(), overlay.begin(), overlay.end());
            }
            placed = true;
        }
    }
    return out;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Microseconds per frame over one block of `frames` frames of work.
double TimeBlock(int frames, const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        work();
        benchmark::ClobberMemory();
    }
    const auto stop = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(stop - start).count() / frames;
}

struct Figures {
    double ours = 0, sdl = 0, copy = 0;
};
Figures frameFigures;
double samePixels = 0;
std::map<int, Figures> growthFigures;

// Our RenderFrame, SDL composing the same draws, and one frame's memcpy,
// in alternating blocks.
void BM_SideBySide(benchmark::State& state) {
    OurRig rig;
    const std::vector<SpriteDrawCall> calls = RecordFrame(rig);
    SdlRig sdl;
    sdl.Prepare(calls);
    std::vector<uint32_t> from(size_t(BACK_BUFFER_WIDTH) * BACK_BUFFER_HEIGHT, 0xFF102030u);
    std::vector<uint32_t> to(from.size());
    std::vector<double> ours, theirs, copies;
    for (auto _ : state) {
        ours.push_back(TimeBlock(BLOCK_FRAMES, [&] { RenderFrame(rig.game, rig.display); }));
        theirs.push_back(TimeBlock(BLOCK_FRAMES, [&] { sdl.Replay(calls); }));
        copies.push_back(TimeBlock(BLOCK_FRAMES, [&] {
            std::memcpy(to.data(), from.data(), to.size() * sizeof(uint32_t));
            benchmark::DoNotOptimize(to.data());
        }));
    }
    frameFigures = {Median(ours), Median(theirs), Median(copies)};
    // Both composed from the same draws: how much of SDL's picture is ours.
    SpriteBatch& batch = *rig.display.spriteBatch;
    ReplayOurs(batch, calls);
    sdl.Replay(calls);
    size_t same = 0;
    for (int32_t y = 0; y < BACK_BUFFER_HEIGHT; ++y) {
        const auto* sdlRow = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(sdl.surface->pixels) + size_t(y) * sdl.surface->pitch);
        for (int32_t x = 0; x < BACK_BUFFER_WIDTH; ++x) {
            same += (sdlRow[x] & 0xFFFFFFu) ==
                    (batch.backBuffer[size_t(y) * BACK_BUFFER_WIDTH + x] & 0xFFFFFFu);
        }
    }
    samePixels = double(same) / double(batch.backBuffer.size());
    state.counters["draws"] = double(calls.size());
    state.counters["ours_us"] = frameFigures.ours;
    state.counters["sdl_us"] = frameFigures.sdl;
    state.counters["memcpy_us"] = frameFigures.copy;
    state.counters["ours/memcpy"] = frameFigures.ours / frameFigures.copy;
    state.counters["sdl/ours"] = frameFigures.sdl / frameFigures.ours;
}
BENCHMARK(BM_SideBySide)->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);

// Both renderers replaying the frame with its glyphs drawn 1, 10 and 100
// times; all six in turn in every round, so a change in the machine's load
// falls on all of them.
void BM_GlyphGrowth(benchmark::State& state) {
    OurRig rig;
    const std::vector<SpriteDrawCall> frame = RecordFrame(rig);
    const int repeats[] = {1, 10, 100};
    std::map<int, std::vector<SpriteDrawCall>> lists;
    SdlRig sdl;
    for (int times : repeats) {
        lists[times] = WithGlyphsRepeated(frame, rig.display.texGlyphs.get(), times);
        sdl.Prepare(lists[times]);
    }
    SpriteBatch& batch = *rig.display.spriteBatch;
    std::map<int, std::vector<double>> ours, theirs;
    for (auto _ : state) {
        for (int times : repeats) {
            const std::vector<SpriteDrawCall>& calls = lists[times];
            const int frames = std::max(1, BLOCK_FRAMES / times);
            ours[times].push_back(TimeBlock(frames, [&] { ReplayOurs(batch, calls); }));
            theirs[times].push_back(TimeBlock(frames, [&] { sdl.Replay(calls); }));
        }
    }
    for (int times : repeats) {
        growthFigures[times] = {Median(ours[times]), Median(theirs[times]), 0};
        state.counters["ours_us_" + std::to_string(times) + "x"] = growthFigures[times].ours;
        state.counters["sdl_us_" + std::to_string(times) + "x"] = growthFigures[times].sdl;
    }
}
BENCHMARK(BM_GlyphGrowth)->Iterations(GROWTH_ROUNDS)->Unit(benchmark::kMillisecond);

void PrintSummary() {
    if (frameFigures.ours > 0) {
        std::printf(
            "\nframe: ours %.1f us, SDL software renderer %.1f us, memcpy %.1f us (medians)\n"
            "  ours/memcpy = %.2f (at most 3)   SDL/ours = %.2f (at least 7)\n",
            frameFigures.ours, frameFigures.sdl, frameFigures.copy,
            frameFigures.ours / frameFigures.copy, frameFigures.sdl / frameFigures.ours);
        std::printf("  SDL's frame equals ours in %.1f %% of the pixels (blends round apart)\n",
                    100 * samePixels);
    }
    const auto base = growthFigures.find(1);
    if (base == growthFigures.end()) {
        return;
    }
    std::printf(
        "\nglyphs  ours us  SDL us  ours growth  SDL growth  (growth: time / time at 1x)\n");
    for (const auto& [times, figures] : growthFigures) {
        std::printf("%4dx  %8.1f %8.1f %10.2f %11.2f\n", times, figures.ours, figures.sdl,
                    figures.ours / base->second.ours, figures.sdl / base->second.sdl);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
