// A second decoder of the bitmap rules, written apart from the loader, and
// the comparison of the two.
#include <bit>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "game/gfx/texture.h"
#include "tests/fuzz/checks.h"

namespace {

// Both limits are inclusive. Should they differ from what the loader enforces, Compare reports a
// bitmap that one side takes and the other rejects.
constexpr int64_t SIDE_LIMIT = 4096;
constexpr int64_t TEXTURE_BYTE_LIMIT = 64 * 1024 * 1024;

// The image as the rules describe it: rows from the top, colours 0xRRGGBB.
struct Image {
    int64_t width = 0;
    int64_t height = 0;
    // Row-major, width * height entries: the pixel at (x, y) is colours[y * width + x].
    std::vector<uint32_t> colours;
};

// Little-endian field of n bytes at offset; the caller has checked the size.
uint32_t Field(const uint8_t* data, size_t offset, int n) {
    uint32_t value = 0;
    // Starts at the last byte, the most significant one, so bytes 34 12 give 0x1234. With n = 3
    // the top byte of the result stays zero.
    for (int i = n - 1; i >= 0; --i) {
        value = value << 8 | data[offset + size_t(i)];
    }
    return value;
}

// Bit k of a row, counted from the most significant bit of its first byte.
unsigned RowBit(const uint8_t* row, int64_t k) {
    // Bit 0 is bit 7 of byte 0, and bit 9 is bit 6 of byte 1.
    return (row[k / 8] >> (7 - k % 8)) & 1u;
}

// The decoded image, or nothing when the rules reject the bitmap.
std::optional<Image> Decode(const uint8_t* data, size_t size) {
    // The size test comes first, so this and the later header reads stay within the 40 bytes.
    if (size < 40 || Field(data, 0, 4) != 40) {
        return std::nullopt;
    }
    const int64_t width = int32_t(Field(data, 4, 4));
    const int64_t storedHeight = int32_t(Field(data, 8, 4));
    // Negated in 64 bits, so a stored height of -2147483648 becomes 2147483648 and fails the side
    // limit instead of overflowing.
    const int64_t height = storedHeight < 0 ? -storedHeight : storedHeight;
    const uint32_t depth = Field(data, 14, 2);
    if (width < 1 || height < 1 || width > SIDE_LIMIT || height > SIDE_LIMIT) {
        return std::nullopt;
    }
    // Measures the texture rather than the image: sides round up to powers of two at 4 bytes a
    // texel, so 1025 by 3 counts as 2048 by 4, or 32768 bytes.
    if (int64_t(std::bit_ceil(uint64_t(width)) * std::bit_ceil(uint64_t(height)) * 4) >
        TEXTURE_BYTE_LIMIT) {
        return std::nullopt;
    }
    if (Field(data, 12, 2) != 1 || Field(data, 16, 4) != 0) {
        return std::nullopt;
    }
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24) {
        return std::nullopt;
    }
    // Palette entries are blue, green, red and a spare byte.
    std::vector<uint32_t> palette;
    if (depth != 24) {
        const uint64_t most = uint64_t(1) << depth;
        const uint64_t used = Field(data, 32, 4);
        // A count of zero means a full palette, 16 entries at depth 4. Counts are held in 64 bits,
        // so the byte sum below cannot wrap even for the largest 32-bit count.
        const uint64_t entries = used == 0 ? most : used;
        if (entries > most || 40 + entries * 4 > size) {
            return std::nullopt;
        }
        for (uint64_t i = 0; i < entries; ++i) {
            // Three bytes read little-endian turn blue, green, red into 0xRRGGBB; the step of 4
            // passes over the spare byte.
            palette.push_back(Field(data, size_t(40 + i * 4), 3));
        }
    }
    // At depth 24 the palette is empty, so pixels start at byte 40 whatever count the header
    // holds.
    const uint64_t pixelStart = 40 + palette.size() * 4;
    const uint64_t rowBits = uint64_t(width) * depth;
    // Rows are padded to whole 4-byte units: 5 pixels at depth 24 are 120 bits, (120 + 31) / 32 =
    // 4 units, 16 bytes.
    const uint64_t rowBytes = (rowBits + 31) / 32 * 4;
    // Past this test the pixel loops need no bounds checks on data. Bytes left over after the last
    // row are accepted.
    if (pixelStart + rowBytes * uint64_t(height) > size) {
        return std::nullopt;
    }

    Image image;
    image.width = width;
    image.height = height;
    image.colours.resize(size_t(width * height));
    for (int64_t y = 0; y < height; ++y) {
        // Positive heights store the bottom row first.
        const int64_t stored = storedHeight > 0 ? height - 1 - y : y;
        const uint8_t* row = data + pixelStart + uint64_t(stored) * rowBytes;
        for (int64_t x = 0; x < width; ++x) {
            uint32_t colour;
            if (depth == 24) {
                colour = Field(row, size_t(x * 3), 3);
            } else {
                uint32_t index = 0;
                // Gathers the index from its high bit down. At depth 4, pixel 1 of a row starting
                // with byte 0x2A takes bits 4 to 7 and gets index 10.
                for (uint32_t b = 0; b < depth; ++b) {
                    index = index << 1 | RowBit(row, x * depth + b);
                }
                // A palette may hold fewer than 2^depth entries, so a single pixel pointing past
                // it rejects the whole bitmap. Padding bits are not looked at.
                if (index >= palette.size()) {
                    return std::nullopt;
                }
                colour = palette[index];
            }
            image.colours[size_t(y * width + x)] = colour;
        }
    }
    return image;
}

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

std::string Describe(TextureFormat format, std::optional<ColourKey> key) {
    std::string text = format == TEXTURE_OPAQUE ? "opaque format" : "alpha format";
    if (key) {
        text += ", key " + Hex(uint32_t(key->red) << 16 | uint32_t(key->green) << 8 | key->blue);
    }
    return text;
}

// The texel the rules give at (x, y) of a texture made from image.
uint32_t ExpectedTexel(const Image& image, int64_t x, int64_t y, TextureFormat format,
                       std::optional<ColourKey> key) {
    // Texels right of or below the image are padding: transparent in the alpha format, opaque
    // black in the other.
    const bool alpha = format == TEXTURE_ALPHA;
    if (x >= image.width || y >= image.height) {
        return alpha ? 0x00000000u : 0xFF000000u;
    }
    const uint32_t colour = image.colours[size_t(y * image.width + x)];
    // The key counts in the alpha format alone; an opaque load must ignore it. Image colours have
    // a zero top byte, so they compare directly with the packed key.
    if (alpha && key &&
        colour == (uint32_t(key->red) << 16 | uint32_t(key->green) << 8 | key->blue)) {
        return 0x00000000u;
    }
    return 0xFF000000u | colour;
}

std::string Compare(const uint8_t* data, size_t size, const std::optional<Image>& image,
                    TextureFormat format, std::optional<ColourKey> key, bool askReason) {
    const std::string how = " (" + Describe(format, key) + ")";
    std::string reason;
    // Without askReason the loader gets a null reason pointer, and must reach the same verdict and
    // texels.
    const auto texture =
        LoadTextureFromBitmap(data, size, format, key, askReason ? &reason : nullptr);
    if (texture == nullptr) {
        // A null texture is right just when Decode gave nothing too. The reason is checked after
        // that, and not at all if it was not asked for.
        if (image) {
            return "rejected a bitmap the rules allow: '" + reason + "'" + how;
        }
        if (askReason && (reason.empty() || reason.find_first_of("\r\n") != std::string::npos)) {
            return "a rejection's reason is not one line: '" + reason + "'" + how;
        }
        return "";
    }
    if (!image) {
        return "accepted a bitmap the rules reject" + how;
    }
    const int64_t width = int64_t(std::bit_ceil(uint64_t(image->width)));
    const int64_t height = int64_t(std::bit_ceil(uint64_t(image->height)));
    if (texture->imageWidth != image->width || texture->imageHeight != image->height ||
        texture->width != width || texture->height != height) {
        return "sizes " + std::to_string(texture->imageWidth) + "x" +
               std::to_string(texture->imageHeight) + " in " + std::to_string(texture->width) +
               "x" + std::to_string(texture->height) + ", expected " +
               std::to_string(image->width) + "x" + std::to_string(image->height) + " in " +
               std::to_string(width) + "x" + std::to_string(height) + how;
    }
    // Must come before the texel loop, which indexes texels by the expected size.
    if (texture->texels.size() != size_t(width * height)) {
        return "texel count " + std::to_string(texture->texels.size()) + how;
    }
    if (texture->opaque != (format == TEXTURE_OPAQUE)) {
        return "opaque flag wrong" + how;
    }
    // Covers the padded texture, not just the image, so wrong padding is reported as well.
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            const uint32_t got = texture->texels[size_t(y * width + x)];
            const uint32_t expected = ExpectedTexel(*image, x, y, format, key);
            if (got != expected) {
                return "texel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                       Hex(got) + ", expected " + Hex(expected) + how;
            }
        }
    }
    return "";
}

}  // namespace

std::string CheckBitmapInput(const uint8_t* data, size_t size) {
    // Decoded once, as the rules' verdict depends on neither format nor key; the loads below are
    // all held to this result.
    const std::optional<Image> image = Decode(data, size);
    // A key that some texel has when there is an image, an arbitrary one
    // otherwise.
    const uint32_t keyColour = image ? image->colours[0] : 0xA0FFF0u;
    const ColourKey key{uint8_t(keyColour >> 16), uint8_t(keyColour >> 8), uint8_t(keyColour)};
    struct Load {
        TextureFormat format;
        std::optional<ColourKey> key;
        bool askReason;
    };
    // The last load pairs the opaque format with a key and a null reason, to show that the key
    // changes nothing there. The first failure ends the check.
    for (const Load& load :
         {Load{TEXTURE_OPAQUE, std::nullopt, true}, Load{TEXTURE_ALPHA, std::nullopt, true},
          Load{TEXTURE_ALPHA, key, true}, Load{TEXTURE_OPAQUE, key, false}}) {
        std::string failure = Compare(data, size, image, load.format, load.key, load.askReason);
        if (!failure.empty()) {
            return failure;
        }
    }
    return "";
}
