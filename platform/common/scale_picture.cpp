/*
 * Scales a picture of packed rows into a target whose rows are pitch pixels apart, writing only
 * where the placement and the target overlap. ScalePicture clips first, then picks one of three
 * ways: block copies for an exact whole scale, two-way blending for a sharp one, and nearest
 * pixels for the rest. The three helpers rely on that clip being non-empty and inside both
 * rectangles, and do no bounds checks of their own. Source positions are counted from the
 * placement's edge, not the clip's, so a cut-off picture keeps its alignment.
 */
#include "platform/common/scale_picture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/common/placement.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// count source pixels, each written scale times in a row.
void ScaleBlocks(const uint32_t* source, int32_t count, int32_t scale, uint32_t* target) {
    // Shared by the vector loops and the last loop: the vector loops take four pixels at a time
    // and leave i at the first pixel not yet written.
    int32_t i = 0;
    switch (scale) {
        case 1:
            std::memcpy(target, source, size_t(count) * sizeof(uint32_t));
            return;
#if defined(__SSE2__)
        case 2:
            for (; i + 4 <= count; i += 4) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
                auto* out = reinterpret_cast<__m128i*>(target + 2 * i);
                // Pixels a b c d become a a b b, then c c d d.
                _mm_storeu_si128(out, _mm_unpacklo_epi32(v, v));
                _mm_storeu_si128(out + 1, _mm_unpackhi_epi32(v, v));
            }
            break;
        case 3:
            for (; i + 4 <= count; i += 4) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
                auto* out = reinterpret_cast<__m128i*>(target + 3 * i);
                // _MM_SHUFFLE names the highest lane first, so the three stores write a a a b, b b
                // c c and c d d d.
                _mm_storeu_si128(out, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 0, 0)));
                _mm_storeu_si128(out + 1, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 1, 1)));
                _mm_storeu_si128(out + 2, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 2)));
            }
            break;
        case 4:
            for (; i + 4 <= count; i += 4) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
                auto* out = reinterpret_cast<__m128i*>(target + 4 * i);
                _mm_storeu_si128(out, _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 0, 0, 0)));
                _mm_storeu_si128(out + 1, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 1, 1, 1)));
                _mm_storeu_si128(out + 2, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 2, 2)));
                _mm_storeu_si128(out + 3, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3)));
            }
            break;
#endif
        default:
            break;
    }
    // Finishes the up to three pixels left over, or does the whole row for scales without a vector
    // loop.
    for (; i < count; ++i) {
        std::fill_n(target + size_t(i) * size_t(scale), scale, source[i]);
    }
}

// count target pixels of one row, the first of them skip pixels into the
// block of source[0]: target[i] = source[(skip + i) / scale].
void ScaleRow(const uint32_t* source, int32_t scale, int32_t skip, int32_t count,
              uint32_t* target) {
    if (skip > 0) {
        // The clip may start inside a block. Scale 4, skip 3 and count 10 write 1 pixel here, then
        // 2 full blocks and a rest of 1. The min covers a row that also ends inside this first
        // block.
        const int32_t first = std::min(count, scale - skip);
        std::fill_n(target, first, *source++);
        target += first;
        count -= first;
    }
    const int32_t blocks = count / scale;
    ScaleBlocks(source, blocks, scale, target);
    const int32_t rest = count - blocks * scale;
    // When the row ends on a block's edge, source[blocks] may lie past the picture, so it must not
    // be read.
    if (rest > 0) {
        std::fill_n(target + size_t(blocks) * size_t(scale), rest, source[blocks]);
    }
}

// Scales each source row across once and copies the result down for its other target rows. The
// placement must be exactly scale times the picture both ways.
void ScaleWhole(const uint32_t* picture, int32_t width, int32_t scale, const PixelRect& place,
                const PixelRect& clip, const PixelTarget& target) {
    const int32_t left = clip.x - place.x;  // target pixels into the placement
    // A placement at x -50 clipped to 0 has left 50; at scale 3 that is source column 16, with 2
    // pixels of its block skipped.
    const int32_t firstColumn = left / scale;
    const int32_t skip = left % scale;
    const size_t rowBytes = size_t(clip.width) * sizeof(uint32_t);
    int32_t y = clip.y;
    const int32_t bottom = clip.y + clip.height;
    while (y < bottom) {
        const int32_t sourceRow = (y - place.y) / scale;
        // The target rows left in this source row's block, cut at the clip's bottom. With place.y
        // -5, scale 3 and y 0 the source row is 1 and only 1 row of it remains.
        const int32_t rowsOfIt = std::min(bottom, place.y + (sourceRow + 1) * scale) - y;
        uint32_t* first = target.pixels + size_t(y) * size_t(target.pitch) + size_t(clip.x);
        ScaleRow(picture + size_t(sourceRow) * size_t(width) + size_t(firstColumn), scale, skip,
                 clip.width, first);
        for (int32_t copy = 1; copy < rowsOfIt; ++copy) {
            std::memcpy(first + size_t(copy) * size_t(target.pitch), first, rowBytes);
        }
        y += rowsOfIt;
    }
}

// Nearest pixel scaling by any ratio, up or down, with the two axes independent.
void ScaleAny(const uint32_t* picture, int32_t width, int32_t height, const PixelRect& place,
              const PixelRect& clip, const PixelTarget& target) {
    // The columns are the same in every row, so their divisions are done once.
    std::vector<int32_t> columns(size_t(clip.width));
    for (int32_t i = 0; i < clip.width; ++i) {
        // The offset is below place.width, so the result stays below width: offset 199 of 200 from
        // a 320 picture reads column 318.
        columns[size_t(i)] = int32_t(int64_t(clip.x + i - place.x) * width / place.width);
    }
    int32_t previousRow = -1;
    const uint32_t* previous = nullptr;
    for (int32_t y = clip.y; y < clip.y + clip.height; ++y) {
        const int32_t sourceRow = int32_t(int64_t(y - place.y) * height / place.height);
        uint32_t* out = target.pixels + size_t(y) * size_t(target.pitch) + size_t(clip.x);
        // When enlarging, neighbouring target rows often share a source row, and the row just
        // written is copied from the target. The -1 at the start makes the first row take the
        // other branch.
        if (sourceRow == previousRow) {
            std::memcpy(out, previous, size_t(clip.width) * sizeof(uint32_t));
        } else {
            const uint32_t* in = picture + size_t(sourceRow) * size_t(width);
            for (int32_t i = 0; i < clip.width; ++i) {
                out[i] = in[columns[size_t(i)]];
            }
        }
        previousRow = sourceRow;
        previous = out;
    }
}

// Along one axis of a sharp scaling: target pixel i (from place's edge)
// blends source pixels first and second, second weighing weight / 256.
struct SharpTap {
    int32_t first, second;
    uint32_t weight;
};

// The taps of count target pixels from offset on, of an axis where size
// source pixels, each prescale pixels wide, are smoothed down to placed.
std::vector<SharpTap> SharpTaps(int32_t size, int32_t prescale, int32_t placed, int32_t offset,
                                int32_t count) {
    std::vector<SharpTap> taps(static_cast<size_t>(count));
    const int64_t wide = int64_t(size) * prescale;  // the prescaled axis
    for (int32_t i = 0; i < count; ++i) {
        // The target pixel's centre in prescaled pixels, less half a pixel:
        // between the centres of prescaled pixels at and after it, in 1/256.
        const int64_t at =
            ((2 * int64_t(offset + i) + 1) * wide * 256) / (2 * int64_t(placed)) - 128;
        // The outermost centres can fall beyond the first or last prescaled pixel; clamping makes
        // them take the edge pixel alone.
        const int64_t clamped = std::clamp<int64_t>(at, 0, (wide - 1) * 256);
        const int64_t left = clamped / 256;
        const int64_t right = std::min(left + 1, wide - 1);
        // Two source pixels at prescale 2 placed 3 wide give at 42, 384 and 725. The outer taps
        // have first equal to second, so they stay pure; the middle one is pixels 0 and 1 at
        // weight 128, an even mix.
        taps[size_t(i)] = SharpTap{int32_t(left / prescale), int32_t(right / prescale),
                                   uint32_t(clamped - left * 256)};
    }
    return taps;
}

// Mixes all four 8-bit channels of a pixel, two to a multiplication. Weight must be below 256, and
// 0 gives a unchanged.
uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
    if (weight == 0 || a == b) {
        return a;
    }
    const uint32_t keep = 256 - weight;
    // Each channel has 16 bits of room and the weighted sum is at most 255 * 256 = 65280, so
    // nothing carries into its neighbour.
    const uint32_t rb =
        (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
    // These channels are shifted down first, so the products' high bytes already sit in their
    // final places and need no shift back.
    const uint32_t ag =
        ((((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight)) & 0xFF00FF00u;
    return rb | ag;
}

// Blends across into row buffers, then blends two of those buffers for each target row. The
// picture is never built at its prescaled size; the taps carry that step in their indices and
// weights.
void ScaleSharp(const uint32_t* picture, int32_t width, int32_t height, const PixelRect& place,
                const PixelRect& clip, const PixelTarget& target) {
    const int32_t prescale = SharpPrescale(place, width, height);
    const std::vector<SharpTap> columns =
        SharpTaps(width, prescale, place.width, clip.x - place.x, clip.width);
    const std::vector<SharpTap> rows =
        SharpTaps(height, prescale, place.height, clip.y - place.y, clip.height);
    // A source row smoothed across, kept while the next target row needs it.
    std::vector<uint32_t> upper(size_t(clip.width)), lower(size_t(clip.width));
    // The source rows the two buffers hold, -1 for none; they must change together with the
    // buffers.
    int32_t upperRow = -1, lowerRow = -1;
    auto across = [&](int32_t row, std::vector<uint32_t>& out) {
        const uint32_t* in = picture + size_t(row) * size_t(width);
        for (int32_t i = 0; i < clip.width; ++i) {
            const SharpTap& tap = columns[size_t(i)];
            out[size_t(i)] = Blend(in[tap.first], in[tap.second], tap.weight);
        }
    };
    for (int32_t j = 0; j < clip.height; ++j) {
        const SharpTap& tap = rows[size_t(j)];
        // Going down, the old lower row usually becomes the next upper one, so swapping saves
        // smoothing it again.
        if (tap.first != upperRow) {
            if (tap.first == lowerRow) {
                std::swap(upper, lower);
                std::swap(upperRow, lowerRow);
            } else {
                across(tap.first, upper);
                upperRow = tap.first;
            }
        }
        uint32_t* out = target.pixels + size_t(clip.y + j) * size_t(target.pitch) + size_t(clip.x);
        // Only one source row counts here, so lower is neither filled nor read.
        if (tap.weight == 0 || tap.second == tap.first) {
            std::memcpy(out, upper.data(), size_t(clip.width) * sizeof(uint32_t));
            continue;
        }
        if (tap.second != lowerRow) {
            across(tap.second, lower);
            lowerRow = tap.second;
        }
        for (int32_t i = 0; i < clip.width; ++i) {
            out[i] = Blend(upper[size_t(i)], lower[size_t(i)], tap.weight);
        }
    }
}

}  // namespace

PixelRect ClipToTarget(const PixelRect& place, int32_t targetWidth, int32_t targetHeight) {
    // The edges are 64-bit so that adding a size to an origin cannot overflow.
    const int64_t left = std::max<int64_t>(place.x, 0);
    const int64_t top = std::max<int64_t>(place.y, 0);
    const int64_t right = std::min<int64_t>(int64_t(place.x) + place.width, targetWidth);
    const int64_t bottom = std::min<int64_t>(int64_t(place.y) + place.height, targetHeight);
    // An empty overlap comes back as all zeros, which ScalePicture tests by size.
    if (place.width <= 0 || place.height <= 0 || right <= left || bottom <= top) {
        return PixelRect{};
    }
    return PixelRect{int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top)};
}

int32_t WholeScaleOf(const PixelRect& place, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) {
        return 0;
    }
    // Both axes must be the same exact multiple: for 320 by 240, a placement of 960 by 720 gives
    // 3, while 960 by 700 gives 0.
    const int32_t scale = place.width / width;
    return scale >= 1 && place.width == scale * width && place.height == scale * height ? scale : 0;
}

void ScalePicture(const uint32_t* picture, int32_t width, int32_t height, const PixelRect& place,
                  const PixelTarget& target, bool sharp) {
    if (picture == nullptr || target.pixels == nullptr || width <= 0 || height <= 0) {
        return;
    }
    const PixelRect clip = ClipToTarget(place, target.width, target.height);
    if (clip.width == 0 || clip.height == 0) {
        return;
    }
    // Taken from the full placement, since the clipped size need not be a multiple of the
    // picture's.
    const int32_t scale = WholeScaleOf(place, width, height);
    // Comes before sharp because at a whole scale each sharp tap would weigh 0, so the cheaper
    // block copy gives the same pixels.
    if (scale > 0) {
        ScaleWhole(picture, width, scale, place, clip, target);
    } else if (sharp) {
        ScaleSharp(picture, width, height, place, clip, target);
    } else {
        ScaleAny(picture, width, height, place, clip, target);
    }
}
