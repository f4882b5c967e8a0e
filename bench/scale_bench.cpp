// kestrel-scale-bench: what writing the game's 640 by 480 frame into a
// window's pixels costs at the scale each screen gets, against the plain
// ways of doing the same and against memcpy of as many bytes; and what
// finding the changed part of a frame costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/frame/frame_sequence.h"
#include "platform/common/changed_part.h"
#include "platform/common/placement.h"
#include "platform/common/scale_picture.h"

namespace {

constexpr int32_t W = 640;
constexpr int32_t H = 480;

// The screens, by height; range(0) indexes them.
constexpr int32_t SCREENS[][2] = {{1280, 720}, {1920, 1080}, {2560, 1440}, {3840, 2160}};

struct Rig {
    std::vector<uint32_t> frame;
    std::vector<uint32_t> window;
    int32_t width, height;
    PixelRect place;
    int32_t scale;

    explicit Rig(int64_t screen)
        : frame(size_t(W) * H),
          window(size_t(SCREENS[screen][0]) * size_t(SCREENS[screen][1])),
          width(SCREENS[screen][0]),
          height(SCREENS[screen][1]),
          place(PlacePicture(width, height, W, H,
                             PixelRect{VISIBLE_LEFT, VISIBLE_TOP, VISIBLE_WIDTH, VISIBLE_HEIGHT})),
          scale(WholeScaleOf(place, W, H)) {
        for (size_t i = 0; i < frame.size(); ++i) {
            frame[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        }
    }

    void Label(benchmark::State& state) const {
        state.SetLabel(std::to_string(width) + "x" + std::to_string(height) + " at " +
                       std::to_string(scale) + "x");
        const PixelRect clip = ClipToTarget(place, width, height);
        state.SetBytesProcessed(int64_t(state.iterations()) * clip.width * clip.height * 4);
    }
};

void BM_ScalePicture(benchmark::State& state) {
    Rig rig(state.range(0));
    const PixelTarget target{rig.window.data(), rig.width, rig.height, rig.width};
    for (auto _ : state) {
        ScalePicture(rig.frame.data(), W, H, rig.place, target);
        benchmark::ClobberMemory();
    }
    rig.Label(state);
}
BENCHMARK(BM_ScalePicture)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The lab's canvas scaled sharp (not a whole scale) to fill the common full
// screens, in the layout each gets (programs/lab/layout.h): 848 by 480 on 16:9, 768
// by 480 on 16:10, 648 by 480 on 4:3. What its frame costs on the window's
// own pixels.
constexpr int32_t LAB_SCREENS[][3] = {{1280, 720, 848},  {1920, 1080, 848}, {1280, 800, 768},
                                      {1920, 1200, 768}, {1024, 768, 648},  {1600, 1200, 648}};

void BM_ScaleLabCanvasSharp(benchmark::State& state) {
    const int32_t width = LAB_SCREENS[state.range(0)][0];
    const int32_t height = LAB_SCREENS[state.range(0)][1];
    const int32_t labWidth = LAB_SCREENS[state.range(0)][2];
    constexpr int32_t LAB_H = 480;
    std::vector<uint32_t> canvas(size_t(labWidth) * LAB_H);
    for (size_t i = 0; i < canvas.size(); ++i) {
        canvas[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    }
    std::vector<uint32_t> window(size_t(width) * size_t(height));
    const PixelRect place = PlacePicture(width, height, labWidth, LAB_H,
                                         PixelRect{0, 0, labWidth, LAB_H}, PICTURE_SCALE_SHARP);
    const PixelTarget target{window.data(), width, height, width};
    for (auto _ : state) {
        ScalePicture(canvas.data(), labWidth, LAB_H, place, target, true);
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height) + ", " +
                   std::to_string(labWidth) + "x480 sharp from " +
                   std::to_string(SharpPrescale(place, labWidth, LAB_H)) + "x");
}
BENCHMARK(BM_ScaleLabCanvasSharp)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// Every target pixel looked up on its own: the obvious loop.
void BM_PerPixelLookup(benchmark::State& state) {
    Rig rig(state.range(0));
    const PixelRect clip = ClipToTarget(rig.place, rig.width, rig.height);
    for (auto _ : state) {
        for (int32_t y = clip.y; y < clip.y + clip.height; ++y) {
            const uint32_t* row = rig.frame.data() + size_t((y - rig.place.y) / rig.scale) * W;
            uint32_t* out = rig.window.data() + size_t(y) * size_t(rig.width);
            for (int32_t x = clip.x; x < clip.x + clip.width; ++x) {
                out[x] = row[(x - rig.place.x) / rig.scale];
            }
        }
        benchmark::ClobberMemory();
    }
    rig.Label(state);
}
BENCHMARK(BM_PerPixelLookup)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// Rows written pixel by pixel with plain loops (no SSE2), then copied down.
void BM_PlainRows(benchmark::State& state) {
    Rig rig(state.range(0));
    const PixelRect clip = ClipToTarget(rig.place, rig.width, rig.height);
    const int32_t firstColumn = (clip.x - rig.place.x) / rig.scale;
    for (auto _ : state) {
        int32_t y = clip.y;
        while (y < clip.y + clip.height) {
            const int32_t sourceRow = (y - rig.place.y) / rig.scale;
            const int32_t rows =
                std::min(clip.y + clip.height, rig.place.y + (sourceRow + 1) * rig.scale) - y;
            const uint32_t* in = rig.frame.data() + size_t(sourceRow) * W + size_t(firstColumn);
            uint32_t* out = rig.window.data() + size_t(y) * size_t(rig.width) + size_t(clip.x);
            for (int32_t i = 0; i < clip.width / rig.scale; ++i) {
                for (int32_t k = 0; k < rig.scale; ++k) {
                    out[i * rig.scale + k] = in[i];
                }
            }
            for (int32_t r = 1; r < rows; ++r) {
                std::memcpy(out + size_t(r) * size_t(rig.width), out, size_t(clip.width) * 4);
            }
            y += rows;
        }
        benchmark::ClobberMemory();
    }
    rig.Label(state);
}
BENCHMARK(BM_PlainRows)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// memcpy of as many bytes as the scaled frame has on the screen: the floor.
void BM_MemcpyOfTheSameBytes(benchmark::State& state) {
    Rig rig(state.range(0));
    const PixelRect clip = ClipToTarget(rig.place, rig.width, rig.height);
    std::vector<uint32_t> source(size_t(clip.width) * size_t(clip.height), 0x01020304u);
    for (auto _ : state) {
        std::memcpy(rig.window.data(), source.data(), source.size() * 4);
        benchmark::ClobberMemory();
    }
    rig.Label(state);
}
BENCHMARK(BM_MemcpyOfTheSameBytes)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// A frame compared with the last one: unchanged (every row compared) and
// changed in every row (each one scanned from both ends and copied).
void BM_TakeChangedPart(benchmark::State& state) {
    Rig rig(0);
    KeptPicture kept;
    TakeChangedPart(&kept, rig.frame.data(), W, H);
    std::vector<uint32_t> changed = rig.frame;
    for (int32_t y = 0; y < H; ++y) {
        changed[size_t(y) * W] ^= 1;
        changed[size_t(y) * W + W - 1] ^= 1;
    }
    bool flip = false;
    for (auto _ : state) {
        const uint32_t* next =
            state.range(0) == 0 ? rig.frame.data() : (flip ? rig.frame.data() : changed.data());
        flip = !flip;
        benchmark::DoNotOptimize(TakeChangedPart(&kept, next, W, H));
    }
    state.SetLabel(state.range(0) == 0 ? "unchanged" : "every row changed");
}
BENCHMARK(BM_TakeChangedPart)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
