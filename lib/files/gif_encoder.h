// The GIF file below the animation's frame logic (gif_writer.cpp): the
// header, the looping extension, one image per frame and the trailer.
// Through giflib where it is found (gif_encoder_giflib.cpp), otherwise our
// own LZW coder (gif_encoder_lzw.cpp), which writes the same bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct GifEncoder;

struct GifRgb {
    uint8_t red, green, blue;
};

// The GIF89a header for width by height with no global colour map, and the
// application extension that makes viewers loop forever. Null with a reason
// on failure.
GifEncoder* OpenGifEncoder(std::FILE* file, int32_t width, int32_t height, std::string& error);

// One image at left, top of width by height 8-bit pixels, with its own map
// of 256 colours, shown for delay hundredths of a second, the earlier
// picture left in place beneath it, index transparent see-through.
bool PutGifImage(GifEncoder& encoder, int32_t left, int32_t top, int32_t width, int32_t height,
                 const GifRgb* colours, const uint8_t* pixels, int32_t delay, int32_t transparent,
                 std::string& error);

// Writes the trailer and frees the encoder; the file stays open, unflushed.
bool CloseGifEncoder(GifEncoder* encoder, std::string& error);

// Frees an encoder whose file is given up.
void FreeGifEncoder(GifEncoder* encoder);
