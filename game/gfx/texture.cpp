/*
 * Decodes an uncompressed bitmap in memory into ARGB texels, top row first, inside a texture
 * padded to powers of two. The header, the sides, the palette and the length of the pixel data are
 * checked in that order, each step relying on the ones before, and the texture is allocated only
 * once they pass. A bad palette index can still end the load during the pixel loop. Loading by
 * resource name finds the bytes and takes the same path.
 */
#include "game/gfx/texture.h"

#include <cstring>

#include "game/res/resources.h"

namespace {

constexpr uint32_t BITMAP_INFO_HEADER_SIZE = 40;
// Our own bitmaps are at most 1024 a side; the limits keep a hostile header
// from costing more than a texture of a sane size.
constexpr int64_t MAX_BITMAP_SIDE = 4096;
constexpr int64_t MAX_TEXTURE_BYTES = int64_t(64) << 20;

// Puts the bytes together lowest first, so neither the host's byte order nor the alignment of p
// matters. The caller must have checked that four bytes are there.
uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t ReadU16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

std::unique_ptr<Texture> Reject(std::string* error, const char* reason) {
    if (error != nullptr) {
        *error = reason;
    }
    return nullptr;
}

uint32_t Argb(uint8_t r, uint8_t g, uint8_t b) {
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

}  // namespace

// Gives 1 for n of 1 or less, and 1024 for 640. n must not exceed 2^30, or the shift overflows;
// the loader checks its side limit first.
int32_t NextPowerOfTwo(int32_t n) {
    int32_t power = 1;
    while (power < n) {
        power <<= 1;
    }
    return power;
}

std::unique_ptr<Texture> LoadTextureFromBitmap(const uint8_t* data, size_t size,
                                               TextureFormat format, std::optional<ColourKey> key,
                                               std::string* error) {
    // Must come first: the header reads below use fixed offsets, all within these 40 bytes.
    if (data == nullptr || size < BITMAP_INFO_HEADER_SIZE) {
        return Reject(error, "shorter than a bitmap header");
    }
    if (ReadU32(data) != BITMAP_INFO_HEADER_SIZE) {
        return Reject(error, "unsupported header size");
    }
    const int64_t width = int32_t(ReadU32(data + 4));
    // Widened to 64 bits so that negating even the lowest 32-bit height cannot overflow. A
    // negative height means the rows are stored top-down.
    const int64_t signedHeight = int32_t(ReadU32(data + 8));
    const uint16_t planes = ReadU16(data + 12);
    const uint16_t bits = ReadU16(data + 14);
    const uint32_t compression = ReadU32(data + 16);
    const uint32_t coloursUsed = ReadU32(data + 32);
    const bool bottomUp = signedHeight > 0;
    const int64_t height = bottomUp ? signedHeight : -signedHeight;
    if (width <= 0 || height <= 0) {
        return Reject(error, "unsupported size");
    }
    if (width > MAX_BITMAP_SIDE || height > MAX_BITMAP_SIDE) {
        return Reject(error, "larger than 4096 pixels a side");
    }
    // Checked on its own: at 4096 a side the texture is exactly the limit, so
    // this only bites if the side limit is ever raised.
    if (int64_t(NextPowerOfTwo(int32_t(width))) * NextPowerOfTwo(int32_t(height)) * 4 >
        MAX_TEXTURE_BYTES) {
        return Reject(error, "texture larger than 64 MB");
    }
    if (planes != 1) {
        return Reject(error, "unsupported plane count");
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) {
        return Reject(error, "unsupported depth");
    }
    if (compression != 0) {
        return Reject(error, "unsupported compression");
    }
    size_t offset = BITMAP_INFO_HEADER_SIZE;
    uint32_t palette[256] = {};
    uint32_t paletteSize = 0;
    if (bits <= 8) {
        const uint32_t maxColours = 1u << bits;
        // A count of 0 means the full palette for the depth, such as 16 colours at 4 bits. The
        // check that follows also keeps the count within the 256 entries of palette.
        paletteSize = coloursUsed == 0 ? maxColours : coloursUsed;
        if (paletteSize > maxColours) {
            return Reject(error, "palette larger than the depth allows");
        }
        if (size - offset < size_t(paletteSize) * 4) {
            return Reject(error, "palette cut short");
        }
        for (uint32_t i = 0; i < paletteSize; ++i) {
            const uint8_t* entry = data + offset + i * 4;  // blue, green, red, reserved
            palette[i] = Argb(entry[2], entry[1], entry[0]);
        }
        offset += size_t(paletteSize) * 4;
    }
    // Rows are padded to whole 32-bit words: 5 pixels at 24 bits are 120 bits, which round up to
    // 16 bytes.
    const int64_t stride = (width * bits + 31) / 32 * 4;
    if (int64_t(size - offset) < stride * height) {
        return Reject(error, "pixel data shorter than its rows need");
    }

    auto texture = std::make_unique<Texture>();
    texture->imageWidth = int32_t(width);
    texture->imageHeight = int32_t(height);
    texture->width = NextPowerOfTwo(int32_t(width));
    texture->height = NextPowerOfTwo(int32_t(height));
    texture->opaque = format == TEXTURE_OPAQUE;
    // Outside the image the texture is transparent black; the opaque format
    // stores no alpha, so there it reads as opaque black.
    const uint32_t outside = texture->opaque ? 0xFF000000u : 0x00000000u;
    texture->texels.assign(size_t(texture->width) * size_t(texture->height), outside);

    const uint32_t keyColour = key ? Argb(key->red, key->green, key->blue) : 0;
    for (int64_t row = 0; row < height; ++row) {
        // In a bottom-up bitmap of 3 rows, texture row 0 comes from stored row 2.
        const uint8_t* source = data + offset + (bottomUp ? height - 1 - row : row) * stride;
        uint32_t* target = texture->texels.data() + row * texture->width;
        for (int64_t column = 0; column < width; ++column) {
            uint32_t colour;
            if (bits == 24) {
                const uint8_t* p = source + column * 3;
                colour = Argb(p[2], p[1], p[0]);
            } else {
                // The leftmost pixel sits in a byte's highest bits: at 4 bits, column 3 starts at
                // bit 12, so byte 1 is shifted by 0 and its low half is the index.
                const int64_t bit = column * bits;
                const uint32_t index =
                    (source[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                if (index >= paletteSize) {
                    return Reject(error, "pixel outside the palette");
                }
                colour = palette[index];
            }
            // The key has full alpha, as decoded colours do, so whole values can be compared. The
            // opaque format ignores the key.
            if (key && format == TEXTURE_ALPHA && colour == keyColour) {
                colour = 0x00000000u;
            }
            target[column] = colour;
        }
    }
    return texture;
}

std::unique_ptr<Texture> LoadTextureFromResource(const char* name, TextureFormat format,
                                                 std::optional<ColourKey> key) {
    const ResourceData resource = FindEmbeddedResource(RESOURCE_BITMAP, name);
    return LoadTextureFromBitmap(resource.data, resource.size, format, key);
}
