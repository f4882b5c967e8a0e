// The bitmap loader: the loading rules, the exact colour key and malformed
// bitmaps.
#include "game/gfx/texture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Bitmaps are built in memory, passed to the loader, and the resulting ARGB texels, sizes and
// error text are compared with what the same pixels should give. MakeBitmap lays out a 40-byte
// header, a palette and bottom-up rows, writing its little-endian fields through PutU32 and
// PutU16. The malformed and size cases then overwrite bytes of a finished bitmap by absolute
// offset, so those offsets hold only while MakeBitmap keeps its layout. One test loads embedded
// resources by name instead of a built bitmap.
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = uint8_t(v >> (8 * i));
    }
}
void PutU16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// A device-independent bitmap without file header; pixel(x, y) gives the
// palette index or 0xRRGGBB of the pixel with y from the top, or is null to
// leave every pixel 0.
std::vector<uint8_t> MakeBitmap(int32_t width, int32_t height, uint16_t bits,
                                const std::vector<uint32_t>& palette,
                                uint32_t (*pixel)(int32_t, int32_t)) {
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) /
    // 32 gives 4 words, so 16 bytes for 15 bytes of pixels. The cast comes first so the product is
    // formed in size_t.
    const size_t stride = (size_t(width) * bits + 31) / 32 * 4;
    const size_t paletteBytes = palette.size() * 4;
    // Zero filling matters: the compression field at offset 16 is not written below and must read
    // as 0, the packed pixels are ORed into the rows, and a null pixel function relies on every
    // index being 0 already.
    std::vector<uint8_t> b(40 + paletteBytes + stride * height, 0);
    PutU32(b, 0, 40);
    PutU32(b, 4, uint32_t(width));
    PutU32(b, 8, uint32_t(height));
    PutU16(b, 12, 1);
    PutU16(b, 14, bits);
    PutU32(b, 20, uint32_t(stride * height));
    PutU32(b, 32, uint32_t(palette.size()));
    for (size_t i = 0; i < palette.size(); ++i) {
        // A palette entry is stored blue, green, red and a fourth byte left at 0, so the low byte
        // of 0xRRGGBB goes first.
        b[40 + i * 4 + 0] = uint8_t(palette[i]);
        b[40 + i * 4 + 1] = uint8_t(palette[i] >> 8);
        b[40 + i * 4 + 2] = uint8_t(palette[i] >> 16);
    }
    for (int32_t y = 0; pixel != nullptr && y < height; ++y) {
        // The positive height in the header means the bottom row is stored first. With height 3, y
        // = 0 is written to stored row 2 and y = 2 to stored row 0.
        uint8_t* row = b.data() + 40 + paletteBytes + size_t(height - 1 - y) * stride;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t value = pixel(x, y);
            if (bits == 24) {
                row[x * 3 + 0] = uint8_t(value);
                row[x * 3 + 1] = uint8_t(value >> 8);
                row[x * 3 + 2] = uint8_t(value >> 16);
            } else {
                // The leftmost pixel takes the highest bits of its byte. At 4 bits, x = 0 shifts
                // by 4 and x = 1 by 0; at 1 bit, x = 10 lands in byte 1 with a shift of 5. The
                // value must fit in the depth, or its extra bits run into the pixel to the left.
                const int32_t bit = x * bits;
                row[bit / 8] |= uint8_t(value << (8 - bits - bit % 8));
            }
        }
    }
    return b;
}

uint32_t Stripes(int32_t x, int32_t) {
    return uint32_t(x % 2);
}
// Every channel changes by a different amount with x, and y moves only red, so swapped channels or
// flipped rows give different values. The largest value used, at (4, 2), is 0x24080C, which stays
// within 24 bits.
uint32_t Gradient24(int32_t x, int32_t y) {
    return uint32_t(x * 0x010203 + y * 0x100000);
}

// Rows are as long as the rounded texture width, not the image width. Nothing checks the range, so
// x and y must lie inside the texture.
uint32_t At(const Texture& t, int32_t x, int32_t y) {
    return t.texels[size_t(y) * t.width + x];
}

TEST(TextureLoad, CopiesPixelsIntoAPowerOfTwoTexture) {
    // Neither side is a power of two and each stored row has one byte of padding, so the copy must
    // keep three widths apart: 15 bytes of pixels, 16 bytes of stride and 8 texels.
    const auto bitmap = MakeBitmap(5, 3, 24, {}, Gradient24);
    const auto texture =
        LoadTextureFromBitmap(bitmap.data(), bitmap.size(), TEXTURE_ALPHA, std::nullopt);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 8);
    EXPECT_EQ(texture->height, 4);
    EXPECT_EQ(texture->imageWidth, 5);
    EXPECT_EQ(texture->imageHeight, 3);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 5; ++x) {
            EXPECT_EQ(At(*texture, x, y), 0xFF000000u | Gradient24(x, y)) << x << "," << y;
        }
    }
    // Outside the image: transparent black in the alpha format...
    EXPECT_EQ(At(*texture, 5, 0), 0x00000000u);
    // Row 3 is the row added by rounding the height from 3 to 4, while the point before it lies in
    // the columns added on the right.
    EXPECT_EQ(At(*texture, 0, 3), 0x00000000u);
    // ...and opaque black in the opaque one, which stores no alpha.
    const auto opaque =
        LoadTextureFromBitmap(bitmap.data(), bitmap.size(), TEXTURE_OPAQUE, std::nullopt);
    ASSERT_NE(opaque, nullptr);
    EXPECT_EQ(At(*opaque, 7, 3), 0xFF000000u);
    EXPECT_TRUE(opaque->opaque);
}

TEST(TextureLoad, PaletteDepthsDecodeLeftToRight) {
    const std::vector<uint32_t> palette = {0x000000, 0xFFFFFF};
    // Eleven pixels need two bytes, so the last three come from the second byte and the order is
    // checked across a byte boundary.
    const auto oneBit = MakeBitmap(11, 2, 1, palette, Stripes);
    const auto t1 =
        LoadTextureFromBitmap(oneBit.data(), oneBit.size(), TEXTURE_OPAQUE, std::nullopt);
    ASSERT_NE(t1, nullptr);
    for (int32_t x = 0; x < 11; ++x) {
        EXPECT_EQ(At(*t1, x, 1), x % 2 ? 0xFFFFFFFFu : 0xFF000000u) << x;
    }
    std::vector<uint32_t> big(256);
    for (uint32_t i = 0; i < 256; ++i) {
        // Entry i is the grey whose three channels are all i, so a texel shows which index was
        // decoded. Pixel (2, 1) has index 2 * 10 + 1 = 21 and must come out as 0xFF151515.
        big[i] = i * 0x010101;
    }
    const auto eight =
        MakeBitmap(3, 3, 8, big, [](int32_t x, int32_t y) { return uint32_t(x * 10 + y); });
    const auto t8 = LoadTextureFromBitmap(eight.data(), eight.size(), TEXTURE_OPAQUE, std::nullopt);
    ASSERT_NE(t8, nullptr);
    EXPECT_EQ(At(*t8, 2, 1), 0xFF000000u | 21u * 0x010101u);
    // Three colours are fewer than the 16 that 4 bits can address, which is accepted as long as
    // the pixels use only those three. Pixel 2 sits in the high half of the second byte.
    const auto four = MakeBitmap(3, 1, 4, {0x0000FF, 0x00FF00, 0xFF0000},
                                 [](int32_t x, int32_t) { return uint32_t(x); });
    const auto t4 = LoadTextureFromBitmap(four.data(), four.size(), TEXTURE_OPAQUE, std::nullopt);
    ASSERT_NE(t4, nullptr);
    EXPECT_EQ(At(*t4, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(At(*t4, 2, 0), 0xFFFF0000u);
}

TEST(ColourKey, OnlyTheExactColourBecomesTransparent) {
    const auto bitmap = MakeBitmap(4, 1, 24, {}, [](int32_t x, int32_t) {
        // The first colour is the key 160, 255, 240 itself. The next two miss it by one step in
        // blue and in red, so a match with any tolerance would make them transparent too.
        const uint32_t colours[] = {0xA0FFF0, 0xA0FFF1, 0xA1FFF0, 0x00EBDB};
        return colours[x];
    });
    const auto keyed = LoadTextureFromBitmap(bitmap.data(), bitmap.size(), TEXTURE_ALPHA,
                                             ColourKey{160, 255, 240});
    ASSERT_NE(keyed, nullptr);
    // The whole texel is cleared, colour as well as alpha.
    EXPECT_EQ(At(*keyed, 0, 0), 0x00000000u);
    EXPECT_EQ(At(*keyed, 1, 0), 0xFFA0FFF1u);
    EXPECT_EQ(At(*keyed, 2, 0), 0xFFA1FFF0u);
    EXPECT_EQ(At(*keyed, 3, 0), 0xFF00EBDBu);
    // Without a key the same colour stays opaque.
    const auto plain =
        LoadTextureFromBitmap(bitmap.data(), bitmap.size(), TEXTURE_OPAQUE, std::nullopt);
    EXPECT_EQ(At(*plain, 0, 0), 0xFFA0FFF0u);
}

TEST(ColourKey, EmbeddedSheetsFollowTheirKeys) {
    const auto kestrel =
        LoadTextureFromResource("BMP_KESTREL", TEXTURE_ALPHA, ColourKey{160, 255, 240});
    const auto glyphs = LoadTextureFromResource("BMP_TEXT", TEXTURE_ALPHA, ColourKey{0, 235, 219});
    const auto mapChip = LoadTextureFromResource("BMP_MAPCHIP", TEXTURE_OPAQUE, std::nullopt);
    const auto black = LoadTextureFromResource("BMP_BLACK", TEXTURE_OPAQUE, std::nullopt);
    ASSERT_NE(kestrel, nullptr);
    ASSERT_NE(glyphs, nullptr);
    ASSERT_NE(mapChip, nullptr);
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(kestrel->width, 1024);
    EXPECT_EQ(kestrel->height, 1024);
    EXPECT_EQ(glyphs->width, 256);
    EXPECT_EQ(glyphs->height, 256);
    EXPECT_EQ(mapChip->width, 512);
    EXPECT_EQ(mapChip->height, 64);
    EXPECT_EQ(black->width, 512);
    EXPECT_EQ(black->height, 512);
    EXPECT_EQ(At(*kestrel, 0, 0), 0x00000000u);    // background corner of cell (0, 0)
    EXPECT_EQ(At(*glyphs, 240, 32), 0x00000000u);  // the blank cell
    EXPECT_EQ(At(*mapChip, 0, 32), 0xFF00EBDBu);   // the sky tile, opaque
    EXPECT_EQ(At(*black, 511, 479), 0xFF000000u);
}

TEST(TextureLoad, MissingResourceIsNull) {
    EXPECT_EQ(LoadTextureFromResource("BMP_NOSUCH", TEXTURE_OPAQUE, std::nullopt), nullptr);
}

// One way to break a valid bitmap. damage edits the bytes in place and is a plain function
// pointer, so the lambdas in the table cannot capture anything. name becomes part of the test's
// name.
struct Malformed {
    const char* name;
    void (*damage)(std::vector<uint8_t>&);
};

class MalformedBitmap : public testing::TestWithParam<Malformed> {};

TEST_P(MalformedBitmap, LoadsAsNullWithAReason) {
    // The undamaged bitmap is 88 bytes: a 40-byte header, 4 palette entries in 16 bytes, and 4
    // rows of 8 bytes, each holding 6 pixels and 2 bytes of padding.
    auto bitmap = MakeBitmap(6, 4, 8, std::vector<uint32_t>(4, 0x102030),
                             [](int32_t x, int32_t y) { return uint32_t((x + y) % 4); });
    GetParam().damage(bitmap);
    std::string error;
    // A copy of exactly the damaged size, so a read past it is caught by the
    // sanitizers.
    std::vector<uint8_t> exact(bitmap);
    EXPECT_EQ(
        LoadTextureFromBitmap(exact.data(), exact.size(), TEXTURE_OPAQUE, std::nullopt, &error),
        nullptr);
    EXPECT_FALSE(error.empty());
}

// The offsets edited are 0 header size, 4 width, 8 height, 12 planes, 14 bits per pixel, 16
// compression and 32 palette count. A count of 257 is more than 8 bits can index; 200 is a legal
// count, but needs 800 bytes where the bitmap has 88. Byte 40 + 16 is the first pixel of the
// stored rows, and its index 9 is past the 4 entries.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedBitmap,
    testing::Values(
        Malformed{"Empty", [](std::vector<uint8_t>& b) { b.clear(); }},
        Malformed{"ShortHeader", [](std::vector<uint8_t>& b) { b.resize(39); }},
        Malformed{"CoreHeader", [](std::vector<uint8_t>& b) { PutU32(b, 0, 12); }},
        Malformed{"V5Header", [](std::vector<uint8_t>& b) { PutU32(b, 0, 124); }},
        Malformed{"Depth16", [](std::vector<uint8_t>& b) { PutU16(b, 14, 16); }},
        Malformed{"Depth0", [](std::vector<uint8_t>& b) { PutU16(b, 14, 0); }},
        Malformed{"RleCompression", [](std::vector<uint8_t>& b) { PutU32(b, 16, 1); }},
        Malformed{"ZeroWidth", [](std::vector<uint8_t>& b) { PutU32(b, 4, 0); }},
        Malformed{"NegativeWidth", [](std::vector<uint8_t>& b) { PutU32(b, 4, uint32_t(-6)); }},
        Malformed{"HugeWidth", [](std::vector<uint8_t>& b) { PutU32(b, 4, 0x7FFFFFFF); }},
        Malformed{"OverflowingSize",
                  [](std::vector<uint8_t>& b) {
                      // Each side is 2^30, so at 8 bits the rows take 2^60 bytes. Computed in 32
                      // bits that wraps to 0 and would seem to fit the data.
                      PutU32(b, 4, 0x40000000);
                      PutU32(b, 8, 0x40000000);
                  }},
        Malformed{"MostNegativeHeight", [](std::vector<uint8_t>& b) { PutU32(b, 8, 0x80000000u); }},
        Malformed{"PaletteTooLarge", [](std::vector<uint8_t>& b) { PutU32(b, 32, 257); }},
        Malformed{"PaletteCutShort", [](std::vector<uint8_t>& b) { PutU32(b, 32, 200); }},
        Malformed{"RowsCutShort", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
        Malformed{"IndexOutsidePalette", [](std::vector<uint8_t>& b) { b[40 + 16] = 9; }},
        Malformed{"TwoPlanes", [](std::vector<uint8_t>& b) { PutU16(b, 12, 2); }}),
    [](const testing::TestParamInfo<Malformed>& info) { return info.param.name; });

// Sizes at and past the limits, with every row present so that only the size
// can be the reason for a rejection.
struct SizeCase {
    const char* name;
    int32_t width;
    int32_t height;  // negative: rows stored top-down
    bool accepted;
};

class BitmapSize : public testing::TestWithParam<SizeCase> {};

TEST_P(BitmapSize, AcceptedUpTo4096ASide) {
    const SizeCase& c = GetParam();
    // MakeBitmap sizes its buffer from the height, so it needs the positive row count. The signed
    // height is put into the header afterwards.
    const int32_t rows = c.height < 0 ? -c.height : c.height;
    // One bit per pixel keeps the input small, 2 MB for 4096 by 4096. Index 0 is white here, so an
    // image left at zero differs from the black that fills the rest of an opaque texture.
    auto bitmap = MakeBitmap(c.width, rows, 1, {0xFFFFFF, 0x000000}, nullptr);
    PutU32(bitmap, 8, uint32_t(c.height));
    std::string error;
    const auto texture =
        LoadTextureFromBitmap(bitmap.data(), bitmap.size(), TEXTURE_OPAQUE, std::nullopt, &error);
    if (!c.accepted) {
        EXPECT_EQ(texture, nullptr);
        // A rejection must name the limit and stay on one line.
        EXPECT_NE(error.find("4096"), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        return;
    }
    ASSERT_NE(texture, nullptr) << error;
    EXPECT_EQ(texture->width, NextPowerOfTwo(c.width));
    EXPECT_EQ(texture->height, NextPowerOfTwo(rows));
    EXPECT_EQ(texture->texels.size(), size_t(texture->width) * size_t(texture->height));
    // The far corner of the image is white only if the copy reached its last row and column.
    EXPECT_EQ(At(*texture, c.width - 1, rows - 1), 0xFFFFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BitmapSize,
    testing::Values(SizeCase{"Widest", 4096, 1, true}, SizeCase{"Tallest", 1, 4096, true},
                    // The texture is then exactly 64 MB.
                    SizeCase{"LargestTexture", 4096, 4096, true},
                    SizeCase{"TooWide", 4097, 1, false}, SizeCase{"TooTall", 1, 4097, false},
                    SizeCase{"TooTallTopDown", 1, -4097, false},
                    SizeCase{"TooWideTopDown", 4097, -2, false},
                    // A 32 MB input that once took 1 GB.
                    SizeCase{"Huge", 16384, 16384, false}),
    [](const testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

TEST(TextureLoad, NextPowerOfTwo) {
    // Powers of two map to themselves, 1 included; the other sizes go up to the next one.
    for (auto [n, p] : {std::pair{1, 1},
                        {2, 2},
                        {3, 4},
                        {320, 512},
                        {480, 512},
                        {512, 512},
                        {768, 1024},
                        {900, 1024},
                        {192, 256}}) {
        EXPECT_EQ(NextPowerOfTwo(n), p) << n;
    }
}

}  // namespace
