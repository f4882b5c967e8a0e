// The sprite batch's blend in vector lanes: four pixels at a time with
// SSE2, eight with AVX2. The drawing rules, the alpha blend among them, are
// in game/gfx/sprite_batch.cpp (Prepare and BlendOne); this is the same
// arithmetic without a branch per texel, held to the plain blend texel by
// texel by the tests. Only game/gfx/sprite_batch.cpp includes it: each form is
// a Lanes for its one plain-row loop, with Copy and Blend that do what they
// can of a row and return how many pixels they did.
#pragma once

#include <cstdint>

#include "game/gfx/sprite_batch.h"
#include "game/gfx/texture.h"

#if defined(__SSE2__)
#include <immintrin.h>

// Mul255 in each 16-bit lane: with t = x * y + 128, the high half of t * 257
// is the rounded x * y / 255 for all x and y up to 255.
[[gnu::always_inline]] inline __m128i Mul255Lanes(__m128i x, __m128i y) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(128));
    return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}

// Two pixels of the blend, one channel to a 16-bit lane: the texels
// modulated (their alpha lane becomes the blend alpha), scaled by that
// alpha, plus what is underneath scaled by its complement. alpha receives
// the blend alpha in every lane of its pixel.
[[gnu::always_inline]] inline __m128i BlendLanes(__m128i texels, __m128i old, __m128i colour,
                                                 __m128i& alpha) {
    const __m128i modulated = Mul255Lanes(texels, colour);
    alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(modulated, 0xFF), 0xFF);
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
    return _mm_add_epi16(Mul255Lanes(modulated, alpha), Mul255Lanes(old, keep));
}

// The blend of count texels, four at a time: the arithmetic of Prepare and
// BlendOne without a branch per texel. Returns how many it did; the rest
// are left to the caller.
[[gnu::always_inline]] inline int64_t BlendFours(uint32_t* target, const uint32_t* texels,
                                                 int64_t count, uint32_t colour,
                                                 bool opaqueTexture) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i colourLanes = _mm_unpacklo_epi8(_mm_set1_epi32(int32_t(colour)), zero);
    const __m128i opaque = _mm_set1_epi32(int32_t(ALPHA_MASK));
    const __m128i storedAlpha = opaqueTexture ? opaque : zero;
    const bool copyOpaque = colour == COLOUR_OPAQUE_WHITE;
    int64_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i four = _mm_or_si128(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i)), storedAlpha);
        // Four transparent texels, as between glyph strokes: nothing to do.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(four, opaque), zero)) == 0xFFFF) {
            continue;
        }
        // Four opaque texels under opaque white land as they are.
        if (copyOpaque &&
            _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(four, opaque), opaque)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), four);
            continue;
        }
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + i));
        __m128i lowAlpha, highAlpha;
        const __m128i low = BlendLanes(_mm_unpacklo_epi8(four, zero), _mm_unpacklo_epi8(old, zero),
                                       colourLanes, lowAlpha);
        const __m128i high = BlendLanes(_mm_unpackhi_epi8(four, zero), _mm_unpackhi_epi8(old, zero),
                                        colourLanes, highAlpha);
        const __m128i blended = _mm_or_si128(_mm_packus_epi16(low, high), opaque);
        // Where the blend alpha is 0 the pixel stays as it was, alpha too.
        const __m128i unchanged =
            _mm_packs_epi16(_mm_cmpeq_epi16(lowAlpha, zero), _mm_cmpeq_epi16(highAlpha, zero));
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(target + i),
            _mm_or_si128(_mm_and_si128(unchanged, old), _mm_andnot_si128(unchanged, blended)));
    }
    return i;
}

// The fours as the lanes of the sprite batch's plain rows: they blend, and
// leave copies to the batch's own fixed-size moves.
struct FourLanes {
    [[gnu::always_inline]] int64_t Copy(uint32_t*, const uint32_t*, int64_t) { return 0; }
    [[gnu::always_inline]] int64_t Blend(uint32_t* target, const uint32_t* texels, int64_t count,
                                         const BatchedDraw& draw) {
        return BlendFours(target, texels, count, draw.colour, draw.texture->opaque);
    }
};

#if defined(__x86_64__)
// The same eight at a time, for CPUs with AVX2. Unpacking and packing work
// within each 128-bit half, so the pixels come out in their own order.
#define KESTREL_AVX2 [[gnu::target("avx2"), gnu::always_inline]] inline

KESTREL_AVX2 __m256i Mul255Lanes(__m256i x, __m256i y) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, y), _mm256_set1_epi16(128));
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}

KESTREL_AVX2 __m256i BlendLanes(__m256i texels, __m256i old, __m256i colour, __m256i& alpha) {
    const __m256i modulated = Mul255Lanes(texels, colour);
    alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(modulated, 0xFF), 0xFF);
    const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(255), alpha);
    return _mm256_add_epi16(Mul255Lanes(modulated, alpha), Mul255Lanes(old, keep));
}

// What a draw colour makes of the eight-at-a-time blend, set up once for a
// run of draws in that colour.
struct EightsColour {
    uint32_t colour;
    bool opaqueTexture;
    bool copyOpaque;
    // A colour that is white but for its alpha, like the overlay's, only
    // scales alpha; over texels that are each transparent or opaque, as in
    // keyed sheets, the eight then share one blend alpha: the colour's.
    bool alphaOnly;
    __m256i colourLanes, storedAlpha, colourAlpha, colourKeep;
};

KESTREL_AVX2 void SetUpEights(EightsColour& c, uint32_t colour, bool opaqueTexture) {
    c.colour = colour;
    c.opaqueTexture = opaqueTexture;
    c.copyOpaque = colour == COLOUR_OPAQUE_WHITE;
    c.alphaOnly = (colour & 0x00FFFFFFu) == 0x00FFFFFFu;
    c.colourLanes =
        _mm256_unpacklo_epi8(_mm256_set1_epi32(int32_t(colour)), _mm256_setzero_si256());
    c.storedAlpha = _mm256_set1_epi32(opaqueTexture ? int32_t(ALPHA_MASK) : 0);
    c.colourAlpha = _mm256_set1_epi16(int16_t(colour >> 24));
    c.colourKeep = _mm256_set1_epi16(int16_t(255 - (colour >> 24)));
}

KESTREL_AVX2 int64_t BlendEights(uint32_t* target, const uint32_t* texels, int64_t count,
                                 const EightsColour& c) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opaque = _mm256_set1_epi32(int32_t(ALPHA_MASK));
    const __m256i allLanes = _mm256_set1_epi32(-1);
    const __m256i colourLanes = c.colourLanes;
    const __m256i storedAlpha = c.storedAlpha;
    const __m256i colourAlpha = c.colourAlpha;
    const __m256i colourKeep = c.colourKeep;
    const bool copyOpaque = c.copyOpaque;
    const bool alphaOnly = c.alphaOnly;
    int64_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i eight = _mm256_or_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + i)), storedAlpha);
        if (_mm256_testz_si256(eight, opaque)) {
            continue;
        }
        if (copyOpaque && _mm256_testc_si256(eight, opaque)) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i), eight);
            continue;
        }
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(target + i));
        const __m256i alphaBits = _mm256_and_si256(eight, opaque);
        const __m256i transparent = _mm256_cmpeq_epi32(alphaBits, zero);
        if (alphaOnly &&
            _mm256_testc_si256(_mm256_or_si256(transparent, _mm256_cmpeq_epi32(alphaBits, opaque)),
                               allLanes)) {
            const __m256i low =
                _mm256_add_epi16(Mul255Lanes(_mm256_unpacklo_epi8(eight, zero), colourAlpha),
                                 Mul255Lanes(_mm256_unpacklo_epi8(old, zero), colourKeep));
            const __m256i high =
                _mm256_add_epi16(Mul255Lanes(_mm256_unpackhi_epi8(eight, zero), colourAlpha),
                                 Mul255Lanes(_mm256_unpackhi_epi8(old, zero), colourKeep));
            const __m256i blended = _mm256_or_si256(_mm256_packus_epi16(low, high), opaque);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i),
                                _mm256_blendv_epi8(blended, old, transparent));
            continue;
        }
        __m256i lowAlpha, highAlpha;
        const __m256i low = BlendLanes(_mm256_unpacklo_epi8(eight, zero),
                                       _mm256_unpacklo_epi8(old, zero), colourLanes, lowAlpha);
        const __m256i high = BlendLanes(_mm256_unpackhi_epi8(eight, zero),
                                        _mm256_unpackhi_epi8(old, zero), colourLanes, highAlpha);
        const __m256i blended = _mm256_or_si256(_mm256_packus_epi16(low, high), opaque);
        const __m256i unchanged = _mm256_packs_epi16(_mm256_cmpeq_epi16(lowAlpha, zero),
                                                     _mm256_cmpeq_epi16(highAlpha, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i),
                            _mm256_blendv_epi8(blended, old, unchanged));
    }
    return count - i >= 4
               ? i + BlendFours(target + i, texels + i, count - i, c.colour, c.opaqueTexture)
               : i;
}

// Copies count pixels, eight at a time in 32-byte moves, and returns how
// many it copied: all but the last count % 8.
KESTREL_AVX2 int64_t CopyEights(uint32_t* target, const uint32_t* source, int64_t count) {
    int64_t i = 0;
    for (; i + 8 <= count; i += 8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i)));
    }
    return i;
}

// The eights as the lanes of the sprite batch's plain rows, set up for the
// colour of the row's first draw and again whenever the colour changes.
struct EightLanes {
    EightsColour c;
    KESTREL_AVX2 explicit EightLanes(const BatchedDraw& first) {
        SetUpEights(c, first.colour, first.texture->opaque);
    }
    [[gnu::target("avx2")]] inline int64_t Copy(uint32_t* target, const uint32_t* source,
                                                int64_t count) {
        return CopyEights(target, source, count);
    }
    [[gnu::target("avx2")]] inline int64_t Blend(uint32_t* target, const uint32_t* texels,
                                                 int64_t count, const BatchedDraw& draw) {
        if (draw.colour != c.colour || draw.texture->opaque != c.opaqueTexture) {
            SetUpEights(c, draw.colour, draw.texture->opaque);
        }
        return BlendEights(target, texels, count, c);
    }
};

#undef KESTREL_AVX2

#endif
#endif
