/*
 * Produces a looping animated GIF through giflib, into a FILE that the caller owns. OpenGifEncoder
 * writes the header and the loop extension, PutGifImage then appends images in call order, and
 * CloseGifEncoder or FreeGifEncoder ends the encoder's life. The bytes come back from giflib
 * through WriteToFile, which keeps the first write error in the encoder, so that the failing call
 * can report the system's reason instead of giflib's general code.
 */
#include <gif_lib.h>

#include <cerrno>
#include <cstring>

#include "lib/files/gif_encoder.h"

struct GifEncoder {
    GifFileType* gif = nullptr;
    std::FILE* file = nullptr;
    // Stays set once a write has failed, so later PutGifImage and CloseGifEncoder calls fail too.
    bool writeFailed = false;
    int writeError = 0;  // errno of the first write that failed
};

namespace {

// giflib calls this for its output and takes a count below length as a failed write.
int WriteToFile(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* encoder = static_cast<GifEncoder*>(gif->UserData);
    errno = 0;
    const size_t written = std::fwrite(bytes, 1, size_t(length), encoder->file);
    if (written != size_t(length) && !encoder->writeFailed) {
        encoder->writeFailed = true;
        // A short fwrite need not set errno; EIO then stands in, so that the reason is never the
        // text for error 0.
        encoder->writeError = errno != 0 ? errno : EIO;
    }
    return int(written);
}

// The reason for a failure, in the system's words where a write failed,
// as the PNG writer's callers give it.
std::string GifError(const GifEncoder& encoder, int code) {
    if (encoder.writeFailed || code == E_GIF_ERR_WRITE_FAILED) {
        return std::strerror(encoder.writeFailed ? encoder.writeError : EIO);
    }
    const char* text = GifErrorString(code);
    return text != nullptr ? text : "GIF error";
}

}  // namespace

GifEncoder* OpenGifEncoder(std::FILE* file, int32_t width, int32_t height, std::string& error) {
    auto* encoder = new GifEncoder;
    encoder->file = file;
    int code = 0;
    encoder->gif = EGifOpen(encoder, WriteToFile, &code);
    if (encoder->gif == nullptr) {
        error = GifError(*encoder, code);
        delete encoder;
        return nullptr;
    }
    // The signature goes out with the screen descriptor, so the version must be chosen before it.
    EGifSetGifVersion(encoder->gif, true);
    const GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // Sub-block 1, then a 16-bit loop count, low byte first, where 0 means no end.
    const GifByteType loop[] = {1, 0, 0};
    if (EGifPutScreenDesc(encoder->gif, width, height, 8, 0, nullptr) == GIF_ERROR ||
        EGifPutExtensionLeader(encoder->gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(encoder->gif, sizeof(netscape), netscape) == GIF_ERROR ||
        EGifPutExtensionBlock(encoder->gif, sizeof(loop), loop) == GIF_ERROR ||
        EGifPutExtensionTrailer(encoder->gif) == GIF_ERROR) {
        error = GifError(*encoder, encoder->gif->Error);
        FreeGifEncoder(encoder);
        return nullptr;
    }
    return encoder;
}

bool PutGifImage(GifEncoder& encoder, int32_t left, int32_t top, int32_t width, int32_t height,
                 const GifRgb* colours, const uint8_t* pixels, int32_t delay, int32_t transparent,
                 std::string& error) {
    GraphicsControlBlock control = {};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = delay;
    control.TransparentColor = transparent;
    GifByteType extension[4];
    const size_t extensionLength = EGifGCBToExtension(&control, extension);
    GifColorType map256[256];
    for (int32_t i = 0; i < 256; ++i) {
        map256[i] = {colours[i].red, colours[i].green, colours[i].blue};
    }
    // giflib copies the colours here and again in EGifPutImageDesc, so the map is freed below on
    // success and failure alike; GifFreeMapObject accepts null.
    ColorMapObject* map = GifMakeMapObject(256, map256);
    bool ok = map != nullptr &&
              EGifPutExtension(encoder.gif, GRAPHICS_EXT_FUNC_CODE, int(extensionLength),
                               extension) != GIF_ERROR &&
              EGifPutImageDesc(encoder.gif, left, top, width, height, false, map) != GIF_ERROR;
    for (int32_t y = 0; ok && y < height; ++y) {
        ok = EGifPutLine(encoder.gif, const_cast<GifByteType*>(pixels + size_t(y) * size_t(width)),
                         width) != GIF_ERROR;
    }
    GifFreeMapObject(map);
    // writeFailed is checked as well, since a giflib call can report success although one of its
    // writes failed.
    if (!ok || encoder.writeFailed) {
        error = GifError(encoder, encoder.gif->Error);
        return false;
    }
    return true;
}

bool CloseGifEncoder(GifEncoder* encoder, std::string& error) {
    int code = 0;
    // This writes the trailer and frees gif, so the error comes back through code; gif->Error is
    // gone by then.
    const bool closed = EGifCloseFile(encoder->gif, &code) != GIF_ERROR;
    encoder->gif = nullptr;
    const bool ok = closed && !encoder->writeFailed;
    if (!ok) {
        error = GifError(*encoder, code);
    }
    delete encoder;
    return ok;
}

void FreeGifEncoder(GifEncoder* encoder) {
    if (encoder != nullptr && encoder->gif != nullptr) {
        int code = 0;
        // giflib frees its state by closing, which also writes the trailer, so the FILE must still
        // be open here.
        EGifCloseFile(encoder->gif, &code);
    }
    delete encoder;
}
