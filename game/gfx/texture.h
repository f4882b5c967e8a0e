// Textures made from embedded bitmaps, by the loading rules: one level, the
// image copied pixel for pixel into the top left of a power-of-two texture,
// transparent black everywhere else, an optional exact transparent colour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum TextureFormat : int32_t {
    TEXTURE_OPAQUE,  // X8R8G8B8: alpha is not stored, every texel reads opaque
    TEXTURE_ALPHA,   // A8R8G8B8
};

struct Texture {
    int32_t width = 0;  // texture size: the image's, raised to a power of two
    int32_t height = 0;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    bool opaque = false;           // every texel has alpha 255
    std::vector<uint32_t> texels;  // ARGB, width * height, row 0 at the top
};

// An (r, g, b) colour to make transparent, compared exactly.
struct ColourKey {
    uint8_t red, green, blue;
};

// The smallest power of two that is >= n (n itself when it already is one).
int32_t NextPowerOfTwo(int32_t n);

// Decodes a device-independent bitmap without file header (40-byte info
// header, palette for depths up to 8, rows bottom-up padded to 4 bytes,
// uncompressed; depths 1, 4, 8 and 24; at most 4096 pixels a side, and a
// texture of at most 64 MB). A malformed or oversized bitmap gives null and,
// when error is given, a one-line reason; nothing outside data is read.
std::unique_ptr<Texture> LoadTextureFromBitmap(const uint8_t* data, size_t size,
                                               TextureFormat format, std::optional<ColourKey> key,
                                               std::string* error = nullptr);

// The same, for a bitmap resource embedded in the executable; null when the
// resource is missing or malformed.
std::unique_ptr<Texture> LoadTextureFromResource(const char* name, TextureFormat format,
                                                 std::optional<ColourKey> key);
