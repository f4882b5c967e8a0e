/*
 * Makes the stage's enlarged picture, gives path drawing a canvas over it, and writes finished
 * pixels out as a PNG. StagePicture returns its own copy of the pixels, BigCanvas points into that
 * copy, and WritePicture takes the same vector once the marks are on it. ParseFramesAndPath splits
 * the argument holding the frame numbers and the file's path.
 */
#include "lib/pictures/stage_picture.h"

#include <cerrno>
#include <cstring>

#include "game/frame/frame_sequence.h"
#include "game/gfx/stage_draw.h"
#include "lib/files/png_writer.h"
#include "lib/keys/key_script.h"

bool WritePicture(const OutputFile& file, const std::vector<uint32_t>& pixels, int32_t w, int32_t h,
                  std::string& error) {
    errno = 0;  // a reason only from this picture's own calls
    std::FILE* out = OpenOutput(file);
    const bool written = out != nullptr && WritePng(out, pixels.data(), w, h);
    const int reason = errno;
    // Closes even after a failed write, and counts a failed close as failure, since buffered bytes
    // may reach the disk only then.
    const bool closed = out != nullptr && std::fclose(out) == 0;
    if (!written || !closed) {
        error = CannotWrite(file.path, reason != 0 ? std::strerror(reason) : "");
        return false;
    }
    return true;
}

std::vector<uint32_t> StagePicture(Display& display, const std::vector<Player>& ghosts,
                                   uint32_t ghostColour) {
    SpriteBatch& batch = *display.spriteBatch;
    ClearBackBuffer(batch, COLOUR_CLEAR);
    BeginBatch(batch);
    DrawMap(&batch, display.texMapChip.get());
    for (const Player& p : ghosts) {
        DrawCell(&batch, display.texKestrel.get(), ghostColour, p.cellX, p.cellY, p.cellW, p.cellH,
                 p.x, p.y);
    }
    // Drawn after the ghosts, so the borders cover those that reach past the playfield.
    DrawBorders(&batch, display.texBlack.get());
    EndBatch(batch);
    const int32_t w = BACK_BUFFER_WIDTH * PICTURE_SCALE, h = BACK_BUFFER_HEIGHT * PICTURE_SCALE;
    std::vector<uint32_t> big(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            // Integer division repeats each source pixel as a square: at scale 2, (5, 3) reads (2,
            // 1).
            big[size_t(y) * size_t(w) + size_t(x)] =
                batch.backBuffer[size_t(y / PICTURE_SCALE) * BACK_BUFFER_WIDTH +
                                 size_t(x / PICTURE_SCALE)];
        }
    }
    return big;
}

PathCanvas BigCanvas(std::vector<uint32_t>& pixels) {
    PathCanvas canvas;
    // Borrowed, not copied: the vector must outlive the canvas, keep its size and be as large as
    // StagePicture makes it.
    canvas.pixels = pixels.data();
    canvas.width = BACK_BUFFER_WIDTH * PICTURE_SCALE;
    canvas.height = BACK_BUFFER_HEIGHT * PICTURE_SCALE;
    canvas.originX = float(PLAYFIELD_SCREEN_X * PICTURE_SCALE);
    canvas.originY = 0.0f;
    canvas.scale = float(PICTURE_SCALE);
    return canvas;
}

// Only the first colons split, so the path may hold more: with one frame, "12:a:b.png" gives 12
// and "a:b.png". out needs room for that many frames, and may be partly filled when false is
// returned.
bool ParseFramesAndPath(const std::string& value, int frames, int64_t* out, std::string& path) {
    size_t at = 0;
    for (int i = 0; i < frames; ++i) {
        const size_t colon = value.find(':', at);
        if (colon == std::string::npos || !ParseFrameNumber(value.substr(at, colon - at), out[i])) {
            return false;
        }
        at = colon + 1;
    }
    path = value.substr(at);
    return !path.empty();
}
