/*
 * Encodes ARGB pixels as an RGB PNG through libpng, one row at a time, so only a single converted
 * row is held beside the source. An error inside libpng calls PngError, which jumps back into
 * WritePng, where the structures are freed and false is returned. The stream stays open and
 * belongs to the caller.
 */
#include "lib/files/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace {

// libpng's own handlers print to stderr; the callers report failures in
// their own words, so errors only unwind and warnings are dropped.
void PngError(png_structp png, png_const_charp) {
    // libpng does not allow an error handler to return, so control goes to the setjmp in WritePng.
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

}  // namespace

bool WritePng(std::FILE* file, const uint32_t* argb, int32_t width, int32_t height) {
    if (file == nullptr || argb == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // Catches both failed creations, because info is also null when png is.
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Made before setjmp, so a jump back does not leave its scope and its memory is still released
    // on return.
    std::vector<png_byte> row(size_t(width) * 3);
    // Zero on the direct call; non-zero when PngError jumps here from one of the libpng calls
    // below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* source = argb + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x) {
            // The casts keep the low byte: 0xFF102030 is stored as 0x10, 0x20, 0x30.
            row[size_t(x) * 3 + 0] = png_byte(source[x] >> 16);
            row[size_t(x) * 3 + 1] = png_byte(source[x] >> 8);
            row[size_t(x) * 3 + 2] = png_byte(source[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Bytes may still sit in the stream's buffer, so a full disk can show up only at this flush.
    return std::fflush(file) == 0 && std::ferror(file) == 0;
}
