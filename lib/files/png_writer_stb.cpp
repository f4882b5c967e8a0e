// The PNG writer where libpng has no build (Windows): stb's header-only
// encoder. The pixels are those libpng writes; the compressed bytes are
// stb's own.
#include <cstdio>
#include <vector>

#include "lib/files/png_writer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace {

// The encoder's callback returns nothing, so a failed write is remembered here for WritePng to see
// afterwards.
struct Sink {
    std::FILE* file;
    bool failed;
};

// Once a write has failed, later blocks are dropped, so nothing is appended after a gap.
void WriteToFile(void* context, void* data, int size) {
    auto* sink = static_cast<Sink*>(context);
    if (!sink->failed && std::fwrite(data, 1, size_t(size), sink->file) != size_t(size)) {
        sink->failed = true;
    }
}

}  // namespace

bool WritePng(std::FILE* file, const uint32_t* argb, int32_t width, int32_t height) {
    if (file == nullptr || argb == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    // The encoder takes the whole picture at once, so all rows are converted first. The factors
    // are widened before multiplying, as their product can exceed 32 bits.
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        rgb[i * 3 + 0] = static_cast<unsigned char>(argb[i] >> 16);
        rgb[i * 3 + 1] = static_cast<unsigned char>(argb[i] >> 8);
        rgb[i * 3 + 2] = static_cast<unsigned char>(argb[i]);
    }
    Sink sink{file, false};
    const bool encoded =
        stbi_write_png_to_func(WriteToFile, &sink, width, height, 3, rgb.data(), width * 3) != 0;
    // A successful encoding says nothing about the disk, so the sink and the stream are checked as
    // well.
    return encoded && !sink.failed && std::fflush(file) == 0 && std::ferror(file) == 0;
}
